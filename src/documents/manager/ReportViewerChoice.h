#pragma once

#include <QString>

// Which viewer shows a received report, by its output form.
enum class TReportViewer {
    TradeSession0, // "Перевод по результатам торговой сессии" in its modes 0, 1 and 2
    TradeSession1,
    TradeSession2,
    IS4A1,         // securities balances on trust managers' accounts
    HtmlPreview,   // "repxml.xml" through its stylesheet
    FileWalk       // the PDF files, then the first report-engine file
};

// The viewer of the output form; useReportViews admits the dedicated views,
// hasRepXml says whether the archive held "repxml.xml".
TReportViewer ChooseReportViewer(const QString& outForm, bool useReportViews, bool hasRepXml);

#pragma once

#include "import/XMLReportImporter.h"

#include <QDate>
#include <QString>

// The depository's XML reports in its own layout, NFX35 and NFX36: a header
// element names the type, number, date, sender and receiver. Each is stored
// as a received report with its reports row; the report carries no order.
class TNFXReportImporter : public TXMLReportImporter
{
public:
    // The header's report date, "yyyy-mm-dd" or "dd.mm.yyyy"; a null date for
    // an empty text. Any other text raises Exception naming it.
    static QDate ReportDate(const QString& Text);

    // Only the types NFX35 and NFX36, written exactly so.
    bool IsMyReport(TXMLDocHelper& Report) override;
    // Earlier copies (same number, type, sender and receiver) archived, the
    // report document with its file and its reports row.
    int ImportReport(TXMLDocHelper& Report, TFileList& Files) override;
    void ImportReportBody(TXMLDocHelper&, TFileList&, int) override {}
    void UpdateRelatedOrders(TXMLDocHelper&, TFileList&, int) override {}
};

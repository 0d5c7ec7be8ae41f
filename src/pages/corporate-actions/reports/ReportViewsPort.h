#pragma once

#include "documents/ports/ReportViews.h"

// The report views as the document manager opens them: report print forms
// through the report dispatch, the grid viewer of statements and trading
// sessions, the trust managers' holdings, meeting bulletins, tax
// disclosure notices, registrar reports and pictures.
class TReportViewsPort : public IReportViews
{
public:
    void ShowReportFile(const QString& reportFile, const QString& title, const QString& exportWarning, bool preview,
                        QObject* host, bool cr11, bool layout2006) override;
    void ExportReportFile(const QString& reportFile, const QString& outputFile, const QString& title, bool cr11,
                          bool layout2006) override;
    void OpenCA014Report(int docId) override;
    void OpenGS642Report(int docId) override;
    void OpenIS4A1Report(int docId, const QString& folder) override;
    void ShowTradeSessionReport(int docId, const QString& folder, int mode) override;
    void ShowGraphicDoc(const QString& fileName) override;
    void ShowReestrReport(int docId) override;
};

// Installs the report views behind the document model's port.
void InstallReportViewsPort();

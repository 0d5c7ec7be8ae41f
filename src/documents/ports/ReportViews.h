#pragma once

#include <QString>

class QObject;

// The report views and the report engine of the corporate-action and report
// subsystem, as the document manager opens them. That subsystem installs
// them at start; until then every call fails naming what is missing.
class IReportViews
{
public:
    virtual ~IReportViews() = default;

    // The report engine's file shown in the host control (filling it), in a
    // modal viewer window when there is no host, or printed when preview is
    // false. cr11 chooses the newer engine; layout2006 the layout of reports
    // of 2006 and later.
    virtual void ShowReportFile(const QString& reportFile, const QString& title, const QString& exportWarning,
                                bool preview, QObject* host, bool cr11, bool layout2006) = 0;
    // The report's data exported to the output file.
    virtual void ExportReportFile(const QString& reportFile, const QString& outputFile, const QString& title,
                                  bool cr11, bool layout2006) = 0;
    // The modal view of a meeting bulletin (TfrmReportCA014View).
    virtual void OpenCA014Report(int docId) = 0;
    // The modal view of a tax disclosure notice (TfrmReportGS642View).
    virtual void OpenGS642Report(int docId) = 0;
    // The view of securities balances on trust managers' accounts (TfrmReportViewIS4A1).
    virtual void OpenIS4A1Report(int docId, const QString& folder) = 0;
    // "Перевод по результатам торговой сессии" in mode 0, 1 or 2.
    virtual void ShowTradeSessionReport(int docId, const QString& folder, int mode) = 0;
    // "Просмотр графического документа".
    virtual void ShowGraphicDoc(const QString& fileName) = 0;
    // The registrar report form of the document, modal.
    virtual void ShowReestrReport(int docId) = 0;
};

IReportViews& ReportViews();
// Installs the views (null: none) and returns the ones installed before.
IReportViews* SetReportViews(IReportViews* views);

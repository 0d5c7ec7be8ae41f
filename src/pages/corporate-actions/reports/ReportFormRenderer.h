#pragma once

#include <QString>

class QWidget;

// What the report dispatch asks of a report's print form. The print forms of
// received reports read the DBF tables beside them; the program shows those
// tables in their place (TReportTablesRenderer). Tests install a recording one.
struct TReportFormRequest
{
    QString reportFile;  // the print form; its folder holds the report's tables
    QString title;
    QString exportNote;  // shown before an export of the older generation
    int generation = 6;  // 6 or 11 (ReportViewRules)
    bool groupTree = false;
    bool verifyDatabase = false;
};

class IReportFormRenderer
{
public:
    virtual ~IReportFormRenderer() = default;
    // Whether print forms of the generation can be shown here.
    virtual bool IsAvailable(int generation) const = 0;
    // Shows the report modally.
    virtual void ShowModal(const TReportFormRequest& request) = 0;
    // The report prepared in a window the caller docks into its own control
    // (not shown; the caller owns it).
    virtual QWidget* PrepareEmbedded(const TReportFormRequest& request) = 0;
    // Prints the report without preview.
    virtual void Print(const TReportFormRequest& request) = 0;
    // Exports the report's data to the XML file.
    virtual void ExportXml(const TReportFormRequest& request, const QString& targetFile) = 0;
};

// The installed renderer; the program's tables renderer when none is.
IReportFormRenderer& ReportFormRenderer();
// Installs the renderer (null: the program's) and returns the one installed before.
IReportFormRenderer* SetReportFormRenderer(IReportFormRenderer* renderer);

#pragma once

#include "documents/codes/ZeltTypesExt.h"
#include "editing/window/BaseOrderView.h"

#include <memory>

class TFiltereddxDBGrid;
class TKVBQuery;

// Whether orders of the kind are exchanged as ISO messages, whose reports
// are also linked to them as related documents.
bool IsIsoOrderKind(TDocTypeExt kind);
// The statement of the reports of an order of the kind (parameter
// :OrderDocID the order's id), with the report's own number and date.
QString ReportListSQL(TDocTypeExt kind);

// The page "Отчеты" (editor identifier "reports"): the depository's reports
// received for the order, read once when the window opens; a double click
// opens or prints the report. The page has no body of its own and changes
// nothing. Templates get no such page.
class TReportFrame : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    explicit TReportFrame(QWidget* parent = nullptr);
    ~TReportFrame() override;

    // False for a template, True for any other document.
    static bool VisibleForThisDoc(int DocID);

    TFiltereddxDBGrid* grdReportList() const { return FGrid; }
    TKVBQuery& qryReports() const { return *FQuery; }

    // Reads the reports of the order.
    void OpenBodyOrder(int ADocID) override;
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    bool IsModified() override;

    // The current row's report is opened when the workstation opens reports
    // as tables (setting "OpenReportOnGrid"), otherwise printed with preview.
    void grdReportListDblClick();

protected:
    // The document manager's view and print of the report here.
    virtual void ViewReportDoc(int reportDocId);
    virtual void PreviewReportDoc(int reportDocId);

private:
    std::unique_ptr<TKVBQuery> FQuery;
    TFiltereddxDBGrid* FGrid = nullptr;
};

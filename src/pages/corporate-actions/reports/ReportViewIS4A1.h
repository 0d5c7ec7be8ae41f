#pragma once

#include "editing/forms/BaseDialog.h"

#include <QString>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class TDbfTable;
class TFiltereddxDBGrid;

// The trust managers' holdings (report IS4A1): the report's table of holdings
// "GHKH_REPORT.dbf" grouped by registration number above, its aggregate
// "GHKH_REPORT_AGR.dbf" below; a table the archive lacks leaves its grid
// empty. Each grid exports to a spreadsheet under its own heading.
class TfrmReportViewIS4A1 : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TfrmReportViewIS4A1(const QString& folder, QWidget* parent = nullptr);
    ~TfrmReportViewIS4A1() override;

    // The view of the report folder, modal (the document is not used).
    static void OpenReport(int docId, const QString& folder);

    // "Остатки" and "Агрегир. данные": the upper or lower grid to a spreadsheet.
    void ExportHoldings();
    void ExportAggregate();
    // "Показать отчет": the print form "ghkh_report.rpt" of the folder.
    void ShowReport();

    TDbfTable* Table1() const { return FTable1.get(); }
    TDbfTable* Table2() const { return FTable2.get(); }

    QToolBar* tbMain = nullptr;
    QAction* acExcel = nullptr;
    QMenu* pmExcel = nullptr;
    QAction* miHoldings = nullptr;
    QAction* miAggregate = nullptr;
    QAction* acShowReport = nullptr;
    TFiltereddxDBGrid* grdHoldings = nullptr;
    QLabel* lbAggregate = nullptr;
    TFiltereddxDBGrid* grdAggregate = nullptr;

protected:
    void InitializeForm() override;

private:
    QString FFilesPath;
    std::unique_ptr<TDbfTable> FTable1;
    std::unique_ptr<TDbfTable> FTable2;
};

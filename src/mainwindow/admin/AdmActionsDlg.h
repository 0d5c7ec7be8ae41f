#pragma once

#include "editing/forms/BaseDialog.h"
#include "mainwindow/admin/AdmActionsQuery.h"

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class TDataSetModel;
class TDateRangeFrame;
class TKVBQuery;

// "Журнал административных действий": the search panel (" Параметры поиска")
// over the administrator journal, its result sorted by the server, exported to a
// spreadsheet or XML file and printed through the stored stylesheet. What it
// decides lives in AdmActionsQuery.h; the window binds it.
class TfrmAdmActionsDlg : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TfrmAdmActionsDlg(QWidget* parent = nullptr);
    ~TfrmAdmActionsDlg() override;

    // The filter as the controls hold it.
    TAdmActionsFilter Filter() const;
    // Runs the query of the filter and the sort; an error is shown, the filter stays.
    void RunQuery();
    // Both dates today, every type checked, texts empty, no result chosen.
    void ResetFilter();
    // "Сбросить": ResetFilter, then RunQuery.
    void ResetAndRun();
    // A click on the header of the grid's column.
    void SortByColumn(int column);
    // "Выгрузить в Excel" / "Выгрузить в XML" / "Печать".
    void ExportToExcel();
    void ExportToXml();
    void Print();

    // The result (null before the first run).
    TKVBQuery* Result() const { return FResult.get(); }
    const TAdmActionsSort& Sort() const { return FSort; }
    // The number of queries run so far.
    int QueryRuns() const { return FQueryRuns; }

    TDateRangeFrame* frDateRange = nullptr;
    QLineEdit* edUserName = nullptr;
    QLineEdit* edObject = nullptr;
    QLineEdit* edDescription = nullptr;
    QLineEdit* edNewValue = nullptr;
    QLineEdit* edOldValue = nullptr;
    QLineEdit* edCompName = nullptr;
    QLineEdit* edIPAddress = nullptr;
    QComboBox* cbResult = nullptr;
    QTreeWidget* clbActionTypes = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnExcel = nullptr;
    QPushButton* btnXml = nullptr;
    QPushButton* btnPrint = nullptr;
    QTableView* grdActions = nullptr;

protected:
    void done(int r) override;

private:
    // Shows the type list's checks.
    void ShowTypeChecks();
    void TypeItemChanged(QTreeWidgetItem* item);
    // The file name from the save dialog; empty when cancelled.
    QString AskFileName(const QString& defaultExt, const QString& filter) const;
    // Runs the step; an error is shown as the application shows one.
    void Guarded(const std::function<void()>& step);
    void RestoreLayout();
    void StoreLayout();

    TAdmActionTypeList FTypes;
    TAdmActionsSort FSort;
    std::unique_ptr<TKVBQuery> FResult;
    TDataSetModel* FModel = nullptr;
    QByteArray FHeaderState;
    bool FShowingChecks = false;
    int FQueryRuns = 0;
};

// Opens the journal window modally.
void ShowAdmActionsDlg(QWidget* parent = nullptr);

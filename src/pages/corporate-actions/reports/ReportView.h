#pragma once

#include "editing/forms/BaseDialog.h"
#include "pages/corporate-actions/reports/ReportViewRules.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QMenu;
class QModelIndex;
class QStyleOptionViewItem;
class QToolBar;
class QToolButton;
class TDbfTable;
class TFiltereddxDBGrid;
class TFltPanel;

// The grid viewer of received statements (IS401: holdings of a depo account;
// IS411: its operations) and of the transfers by the results of a trading
// session (MS140). The rows of the mode's source table, with the fields the
// mode adds, are written into the view table "rep.dbf" of the report folder
// and shown in a filtered grid that sorts and groups them; the rows can be
// exported to a spreadsheet or a DBF file, and the report's print form shown.
// The view table is deleted when the view closes, also after an error.
class TfrmReportView : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TfrmReportView(QWidget* parent = nullptr);
    ~TfrmReportView() override;

    // The view of the report document's folder in the mode, modal.
    static void ShowTradeSessionReport(int docId, const QString& folder, TReportType mode);

    void SetDocId(int docId) { FDocId = docId; }
    // The report folder (a path delimiter is added).
    void SetPathName(const QString& folder);
    const QString& PathName() const { return FPathName; }
    TReportType ReportType() const { return FReportType; }

    // Builds the view of the mode and shows it modally; "rep.dbf" is deleted
    // afterwards, also when building fails (the error then passes on).
    void ShowGrigReport(TReportType mode);
    // Builds the view without showing it (the first steps of ShowGrigReport).
    void BuildView(TReportType mode);
    // Deletes the view table (closing the dataset first).
    void DropViewTable();

    // MS140: the view table refilled from the current report, or from every
    // MS140 report of its trading day while "Показывать по всем торговым
    // сессиям за день" is checked.
    void LoadSessionReports();
    // The mode's columns, captions and commands.
    void SetupColumns(TReportType mode);
    // The grid back to the mode's defaults; with ask, after "Установить
    // настройки по умолчанию ?" was answered Yes.
    void SetDefaults(bool ask);
    void LoadViewSettings();
    void SaveViewSettings();

    // The IS411 colour of a line of the grid (invalid: none).
    QColor LineColour(int line) const;
    // How a cell of the grid is drawn: its line's colour; selected, bold in
    // the window's text colour on its line's colour (a group's head: the
    // grid's group colour).
    void StyleCell(QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Sets a colour: 0 positive, 1 negative, 2 rest (white kept as RGB(254, 255, 255)).
    void SetColour(int which, const QColor& colour);
    const TReportColours& Colours() const { return FColours; }
    // Asks the colour of a menu item (tests give it).
    std::function<QColor(const QColor& current)> ChooseColour;

    // "Выгрузить в Excel", "Выгрузить в Dbf", "Показать отчет".
    void ExportToExcel();
    void ExportReportToDbf();
    void ShowReport();
    // MS140: the print form of the current row's report.
    void ShowRowReport();

    TDbfTable* DataSet() const { return FDataSet.get(); }

    QToolBar* tbMain = nullptr;
    QToolBar* tbSession = nullptr;
    QAction* acExcel = nullptr;
    QAction* acDbf = nullptr;
    QAction* acShowReport = nullptr;
    QAction* acColours = nullptr;
    QAction* acDefaults = nullptr;
    QMenu* pmColours = nullptr;
    QAction* miPositive = nullptr;
    QAction* miNegative = nullptr;
    QAction* miRest = nullptr;
    QCheckBox* cbAllSessions = nullptr;
    TFiltereddxDBGrid* grdReport = nullptr;
    TFltPanel* pnlFilters = nullptr;

protected:
    void done(int r) override;

private:
    void BuildCaption();
    void OpenViewTable();
    void BindGrid();
    void PickColour(int which);
    void RepaintColourItem(int which);
    // IS401: groups by a security end in a footer with the sum of their holdings.
    void UpdateGroupSummary();
    QString SettingsName() const;
    QString FieldText(int line, const char* field) const;

    std::unique_ptr<TDbfTable> FDataSet;
    QString FPathName;
    TReportColours FColours;
    TReportType FReportType = rtIS401;
    int FDocId = 0;
    QString FTradeSystem;
    QString FDepository;
    QDate FTradeDate;
    bool FSettingsSaved = false;
};

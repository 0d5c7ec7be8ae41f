#pragma once

#include "editing/controls/GridFilter.h"
#include "editing/controls/GridRules.h"

#include <QColor>
#include <QSet>
#include <QTableView>

#include <functional>

class QAbstractItemModel;
class QAction;
class QMenu;
class TDataSet;
class TDataSetModel;
class TField;
class TFltPanel;
class TGridRowsModel;

// The data-bound grid of the lists: a table over a dataset with a local menu
// of filter commands (a field's filter, the current value, all filters,
// clearing), the spreadsheet export, the dataset's structure (with Shift and
// Ctrl), column settings and a column finder. The headers of filtered
// columns are drawn in FilterHighlightColor; cells can show their text as a
// tooltip; the wheel moves the current row by one; the layout is kept in the
// profile folder's layout file.
// A click on a column's header sorts the rows by it (ascending, descending,
// then the query's order again) and marks the header; a header dragged onto
// the group panel above the headers groups the rows by its column (a group's
// head line before its rows; a click on a head folds the group). The view's
// lines are those of RowsModel(); DataSetRow maps a line to its dataset row.
class TFiltereddxDBGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TFiltereddxDBGrid(QWidget* parent = nullptr);
    ~TFiltereddxDBGrid() override;

    TDataSetModel* DataSetModel() const { return m_model; }
    // The lines the view shows (model()): the dataset's rows sorted and grouped.
    TGridRowsModel* RowsModel() const { return m_rows; }
    // The dataset row of a line of the view (-1 for a group's head or none).
    int DataSetRow(const QModelIndex& index) const;
    int DataSetRow(int line) const;
    // The view's line of a dataset row (-1 when it is folded away or none).
    int LineOfDataSetRow(int row) const;
    TDataSet* DataSet() const;
    // Binds the dataset (none: unbinds); the conditions start empty.
    void SetDataSet(TDataSet* dataSet);
    // Shows the rows of a model of the window's own (a list that reads its
    // rows by its own means) in place of the dataset's; nullptr: the
    // dataset's again. Its columns sort and group as a dataset's do; they show
    // no field (ColumnField answers nullptr), so the filter commands pass them by.
    void SetSourceModel(QAbstractItemModel* model);
    // The model under the lines: the window's own, else the dataset's.
    QAbstractItemModel* SourceModel() const;
    // Whether the rows can be sorted and grouped by the column.
    bool OrderableColumn(int column) const;
    // Whether the rows can be grouped by the column: orderable, and its field
    // not set apart by SetFieldGroupable.
    bool GroupableColumn(int column) const;
    // Sets a field apart whose values are each row's own (an amount): no
    // group is made of them, neither from the group panel nor from a layout
    // or a window's ordering. Kept by name, so it holds across bindings.
    void SetFieldGroupable(const QString& fieldName, bool groupable);

    bool AllowFilter() const { return m_allowFilter; }
    void SetAllowFilter(bool on) { m_allowFilter = on; }
    bool ShowFilterMenu() const { return m_showFilterMenu; }
    void SetShowFilterMenu(bool on) { m_showFilterMenu = on; }
    TShowTooltip ShowTooltips() const { return m_showTooltips; }
    void SetShowTooltips(TShowTooltip mode) { m_showTooltips = mode; }
    // Header clicks sort the rows (off: a window sorts by its own means).
    bool AllowSort() const { return m_allowSort; }
    void SetAllowSort(bool on);
    // The group panel above the headers (off: no grouping by dragging).
    bool ShowGroupPanel() const { return m_showGroupPanel; }
    void SetShowGroupPanel(bool on);
    QWidget* GroupPanel() const;

    // The sort column and the group columns of the rows (model columns).
    TGridOrdering Ordering() const;
    void SetOrdering(const TGridOrdering& ordering);
    // What a click on the column's header does (see OrderingAfterHeaderClick).
    void HeaderClicked(int column);
    // Groups the rows by the column, at the position among the group columns
    // (-1: innermost); a column grouped by already moves there.
    void GroupByColumn(int column, int position = -1);
    void UngroupColumn(int column);
    void ClearGrouping();
    // The colour a group's head line is drawn in.
    QColor GroupColor() const;
    QColor FilterHighlightColor() const { return m_highlight; }
    void SetFilterHighlightColor(const QColor& color);
    // The layout file (empty: the profile folder's layout file) and section
    // (empty: DefaultIniSection for the call).
    const QString& IniFileName() const { return m_iniFileName; }
    void SetIniFileName(const QString& name) { m_iniFileName = name; }
    const QString& IniSectionName() const { return m_iniSectionName; }
    void SetIniSectionName(const QString& name) { m_iniSectionName = name; }
    // True when the file held a layout for the grid.
    bool LoadFromIniFile(const QString& fileName = QString());
    void SaveToIniFile(const QString& fileName = QString()) const;

    // Asked before a filter command (allow false stops it) and told after it.
    std::function<void(QObject* sender, TFilterAction action, bool& allow)> BeforeFilter;
    std::function<void(QObject* sender, TFilterAction action)> AfterFilter;
    // May change a tooltip's text and whether it shows.
    std::function<void(TFiltereddxDBGrid& grid, int row, int column, QString& text, bool& show)> OnGetTooltip;
    // May change the colour a column's caption is drawn in (model column).
    std::function<void(int column, QColor& colour)> OnGetHeaderTextColor;

    // The expression filter.
    TGridFilter& Filter() { return m_filter; }
    const TGridFilter& Filter() const { return m_filter; }
    const QStringList& UserExpressions() const { return m_filter.UserExpressions(); }
    void SetUserExpressions(const QStringList& lines) { m_filter.SetUserExpressions(lines); viewport()->update(); }
    QString ParseUserExpressions(const QStringList& lines) const;
    bool ApplyFilter(bool directMode = false, const QString& directFilter = QString());
    bool SetFieldFilter(const QString& fieldName, const QString& condition);
    const QString& FilterExpression() const { return m_filter.FilterExpression(); }
    const QString& DirectFilterText() const { return m_filter.DirectFilterText(); }
    bool CaseSensitive() const { return m_filter.CaseSensitive(); }
    void SetCaseSensitive(bool on) { m_filter.SetCaseSensitive(on); }

    // The caption of the first column showing the field; empty when none.
    QString GetFieldCaption(const QString& fieldName) const;
    // The field a column shows (model column), nullptr for none.
    TField* ColumnField(int column) const;
    // The column last right-clicked (-1: none yet).
    int ClickColumn() const { return m_clickColumn; }
    void SetClickColumn(int column) { m_clickColumn = column; }
    // Every row of the open dataset as text (empty without one).
    QString SaveToTextString() const;
    // Writes every row into a new spreadsheet file in the temporary folder and
    // answers its name; the file is removed when the program ends.
    QString ExportToXls() const;
    // Writes every row into the spreadsheet file of that name.
    void ExportToXlsFile(const QString& fileName) const;

    // Gives the custom text of a group row: the column grouped by and the
    // group's value; a text beginning with the character code 8 stands for
    // the whole row (see GroupRowText of GridRules).
    std::function<void(TFiltereddxDBGrid& grid, int column, const QVariant& value, QString& text)>
        OnGetCustomSummaryText;
    // The text of the group row of a column's value (valueText: how the
    // value reads; empty: as the dataset's field shows it).
    QString GroupRowText(int column, const QVariant& value, const QString& valueText = QString());

    // The menu as it would open now (items enabled by the rules).
    QMenu* FilterPopupMenu() const { return m_menu; }
    // A menu of the window's own: the grid's items are appended to it (while
    // ShowFilterMenu is on) and it opens in place of the grid's menu.
    QMenu* PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu* menu);
    void UpdateMenu(bool shiftAndCtrl);
    QAction* miFilter = nullptr;
    QAction* miFilterOnCurrent = nullptr;
    QAction* miFilterEx = nullptr;
    QAction* miClearFilter = nullptr;
    QAction* miExcel = nullptr;
    QAction* miStructure = nullptr;
    QAction* miColumnsCustomizing = nullptr;
    QAction* miFindColumn = nullptr;

    // The menu commands.
    void FilterOnColumn();
    void FilterOnCurrent();
    void AllFilters(QObject* sender = nullptr);
    void ClearFilter();
    void ExportAndOpen();
    void ShowStructure();
    void CustomizeColumns();
    void FindColumn();

    // The filter panel bound to the grid (set by the panel).
    TFltPanel* FltPanel() const { return m_panel; }
    void SetFltPanel(TFltPanel* panel) { m_panel = panel; }

signals:
    // The columns' widths, order or visibility changed.
    void LayoutChanged();
    // The dataset was bound, opened or closed: its fields may differ.
    void DataLinkChanged();
    // The sort or the grouping changed.
    void OrderingChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Runs an action between BeforeFilter and AfterFilter.
    void RunAction(QObject* sender, TFilterAction action, const std::function<bool()>& body);
    void PopUpAt(const QPoint& globalPos, int column);
    void FollowDataSet();
    // Makes the dataset's current row the view's current line.
    void ShowCurrentRow();
    void ShowSortMark();
    // The column shows a field set apart by SetFieldGroupable.
    bool Ungroupable(int column) const;

    TDataSetModel* m_model;
    TGridRowsModel* m_rows;
    TGridFilter m_filter;
    bool m_allowFilter = true;
    bool m_showFilterMenu = true;
    TShowTooltip m_showTooltips = stNever;
    bool m_allowSort = true;
    bool m_showGroupPanel = true;
    QColor m_highlight = QColor(128, 0, 0);
    QString m_iniFileName;
    QString m_iniSectionName;
    int m_clickColumn = -1;
    // The fields (upper case) the rows are not grouped by.
    QSet<QString> m_ungroupableFields;
    QMenu* m_menu;
    QMenu* m_popupMenu = nullptr;
    TFltPanel* m_panel = nullptr;
};

// The dataset model a view's model shows: the model itself, or the one under
// a grid's lines; nullptr for other models.
const TDataSetModel* DataSetModelOf(const QAbstractItemModel* model);

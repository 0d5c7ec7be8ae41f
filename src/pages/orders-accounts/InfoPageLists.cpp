/*
 * Prepares read-only lists in two stages. SetUpReadOnlyList joins a grid to its query once, and
 * OpenReadOnlyList can then run repeatedly to reload the data, choose the columns, fit their
 * widths and show whether there are rows.
 */
#include "pages/orders-accounts/InfoPageLists.h"

#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "editing/controls/FilteredGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QPalette>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

void ShowListColumns(TDataSet& dataSet, std::initializer_list<TListColumn> columns)
{
    // All fields are hidden first, so a field not named in the list stays hidden. A named field
    // missing from the result is skipped, and the order of the list does not move columns.
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        dataSet.Fields(i).SetVisible(false);
    for (const TListColumn& column : columns) {
        if (TField* field = dataSet.FindField(QString::fromLatin1(column.Field))) {
            field->SetVisible(true);
            field->SetDisplayLabel(QString::fromUtf8(column.Caption));
        }
    }
}

void FitListColumns(QTableView& grid)
{
    // A long message would push the other columns out of sight.
    const int widest = grid.fontMetrics().averageCharWidth() * 40;
    for (int column = 0; column < grid.horizontalHeader()->count(); ++column) {
        grid.resizeColumnToContents(column);
        grid.setColumnWidth(column, std::min(grid.columnWidth(column), widest));
    }
}

void PaintListFilled(QAbstractItemView& grid, bool hasRows)
{
    // Starting from the application's palette rather than the grid's own removes the grey of an
    // earlier empty result.
    QPalette palette = QApplication::palette(&grid);
    if (!hasRows) {
        const QColor buttonFace = palette.color(QPalette::Active, QPalette::Button);
        palette.setColor(QPalette::Base, buttonFace);
        palette.setColor(QPalette::AlternateBase, buttonFace);
        palette.setColor(QPalette::Text, Qt::gray);
    }
    grid.setPalette(palette);
}

void ShowListFilled(QAbstractItemView& grid, bool hasRows)
{
    grid.setEnabled(hasRows);
    PaintListFilled(grid, hasRows);
}

void OpenReadOnlyList(TKVBQuery& query, QTableView& grid, std::initializer_list<TListColumn> columns,
                      const std::function<void(TKVBQuery&)>& prepare, bool disableWhenEmpty)
{
    // Each DisableControls needs its EnableControls, on failure too, or the grid would stay cut
    // off from the query.
    query.DisableControls();
    try {
        // The query is closed before its connection changes, and prepare runs between that change
        // and Open.
        query.Close();
        query.SetConnection(ThreadDU().prior());
        prepare(query);
        query.Open();
        ShowListColumns(query, columns);
    } catch (...) {
        query.EnableControls();
        throw;
    }
    query.EnableControls();
    // Widths are measured from the contents, so this waits until the controls are enabled again.
    FitListColumns(grid);
    if (disableWhenEmpty)
        ShowListFilled(grid, !query.IsEmpty());
    else
        PaintListFilled(grid, !query.IsEmpty());
}

void SetUpReadOnlyList(TFiltereddxDBGrid& grid, const QString& name, TKVBQuery& query, QWidget* panel)
{
    query.SetReadOnly(true);
    grid.setObjectName(name);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    // The last column fills the remaining space, so the limit in FitListColumns does not hold for
    // it.
    grid.horizontalHeader()->setStretchLastSection(true);
    grid.SetDataSet(&query);
    if (panel) {
        // The panel must not have a layout yet, as Qt does not replace one. Adding the grid makes
        // it a child of the panel, which then owns it; without a panel the caller places the grid.
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&grid);
    }
}

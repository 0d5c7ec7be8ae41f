/*
 * Gives plug-in directories their common column handling and read-only flag. AddColumn records a
 * column and works out its pixel width from the grid's size at that moment; ShowColumns later
 * applies the recorded list to the grid, once a dataset is active there.
 */
#include "directories/items/Plugin.h"

#include "core/data/DataSet.h"
#include "core/data/DataSetModel.h"
#include "editing/controls/FilteredGrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

TDirectory::TDirectory(const QSqlDatabase& connection) : FConnection(connection) {}

TDirectory::~TDirectory() = default;

bool TDirectory::SetReadOnly(bool flag)
{
    FReadOnly = flag;
    return FReadOnly;
}

int DirectoryColumnWidth(int usableWidth, int widthPercent)
{
    if (widthPercent <= 0)
        return 0;
    // Adding 99 before the division rounds up: 30 percent of 333 is 9990, and (9990 + 99) / 100
    // gives 100. A negative usable width counts as 0.
    return (std::max(0, usableWidth) * widthPercent + 99) / 100;
}

const TDirectoryColumn& TDirectory::AddColumn(TFiltereddxDBGrid* grid, const QString& fieldName,
                                              const QString& caption, quint8 widthPercent)
{
    TDirectoryColumn column{fieldName, caption, 0};
    if (widthPercent != 0 && grid) {
        const int clientWidth = grid->width() - 2 * grid->frameWidth();
        const int indicator = grid->verticalHeader()->isHidden() ? 0 : grid->verticalHeader()->width();
        // The scroll bar's width comes from the style, so its room is kept even while no bar is
        // showing.
        const int scrollBar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
        column.width = DirectoryColumnWidth(clientWidth - indicator - scrollBar, widthPercent);
        // The widths are set by hand from here on.
        grid->horizontalHeader()->setStretchLastSection(false);
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    }
    if (grid)
        grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    FColumns.push_back(column);
    // The reference is good only until the next AddColumn, which may move the vector's elements.
    return FColumns.back();
}

void TDirectory::ShowColumns(TFiltereddxDBGrid* grid) const
{
    TDataSet* data = grid ? grid->DataSet() : nullptr;
    if (!data || !data->Active())
        return;
    const TDataSetModel* model = grid->DataSetModel();
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < header->count(); ++c)
        grid->setColumnHidden(c, true);
    int visual = 0;
    for (const TDirectoryColumn& column : FColumns) {
        const int index = model->ColumnOfField(column.fieldName);
        if (index < 0)
            continue;
        if (TField* field = data->FindField(column.fieldName))
            field->SetDisplayLabel(column.caption);
        // Hiding and sizing take the logical index, moving takes visual positions. The target
        // position advances only for fields the model has, so an unknown field leaves no gap.
        header->moveSection(header->visualIndex(index), visual++);
        grid->setColumnHidden(index, false);
        grid->setColumnWidth(index, column.width);
    }
}

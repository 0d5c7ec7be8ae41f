/*
 * Shows computed text in chosen grid columns: one delegate per named field asks the caller's
 * function for the text while a cell is being drawn. The object is a child of its grid and the
 * delegates are its children, so they go together. Columns are looked up by field name on every
 * Apply, which runs after Add and on DataLinkChanged, because a field may then stand in another
 * column.
 */
#include "ownerlists/editor/RowTextColumns.h"

#include "core/data/DataSetModel.h"
#include "editing/controls/FilteredGrid.h"

#include <QStyledItemDelegate>

#include <utility>

namespace {

class TRowTextDelegate final : public QStyledItemDelegate
{
public:
    TRowTextDelegate(TRowTextColumns::TTextOf textOf, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_textOf(std::move(textOf))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Set after the base call, which fills the text from the model and would overwrite it.
        option->text = m_textOf(index);
        option->state &= ~QStyle::State_HasFocus;
    }

private:
    TRowTextColumns::TTextOf m_textOf;
};

} // namespace

TRowTextColumns::TRowTextColumns(TFiltereddxDBGrid& grid)
    : QObject(&grid)
    , m_grid(grid)
{
    connect(&grid, &TFiltereddxDBGrid::DataLinkChanged, this, [this] { Apply(); });
}

void TRowTextColumns::Add(const QString& fieldName, TTextOf textOf)
{
    m_columns.emplace_back(fieldName, new TRowTextDelegate(std::move(textOf), this));
    Apply();
}

void TRowTextColumns::Apply()
{
    const TDataSetModel* model = m_grid.DataSetModel();
    if (!model)
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        // A column of no named field gets null, which drops a delegate left there by an earlier
        // column order.
        QAbstractItemDelegate* delegate = nullptr;
        for (const auto& [field, columnDelegate] : m_columns)
            if (model->ColumnOfField(field) == c)
                delegate = static_cast<QAbstractItemDelegate*>(columnDelegate);
        m_grid.setItemDelegateForColumn(c, delegate);
    }
}

QString TRowTextColumns::LineText(const TFiltereddxDBGrid& grid, const QModelIndex& index, const QString& fieldName)
{
    const TDataSetModel* model = grid.DataSetModel();
    const int column = model ? model->ColumnOfField(fieldName) : -1;
    return column < 0 ? QString() : index.sibling(index.row(), column).data().toString().trimmed();
}

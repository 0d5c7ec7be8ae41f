/*
 * Draws cells by a translated text and puts such a delegate on the one grid column that shows a
 * given field. The model's value stays the code; only the displayed text goes through m_nameOf.
 */
#include "editing/controls/CodeNameDelegate.h"

#include "core/data/DataSetModel.h"
#include "editing/controls/FilteredGrid.h"

#include <utility>

TCodeNameDelegate::TCodeNameDelegate(TNameOf nameOf, QObject* parent)
    : QStyledItemDelegate(parent), m_nameOf(std::move(nameOf))
{
}

QString TCodeNameDelegate::displayText(const QVariant& value, const QLocale&) const
{
    return m_nameOf(value.toString());
}

void TCodeNameDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The base call fills in the state, so the focus flag can only be removed after it.
    option->state &= ~QStyle::State_HasFocus;
}

void SetFieldColumnDelegate(TFiltereddxDBGrid& grid, const QString& fieldName, QAbstractItemDelegate* delegate)
{
    const TDataSetModel* model = grid.DataSetModel();
    // A null delegate returns a column to the view's own, which clears an earlier assignment if
    // the field has moved.
    for (int c = 0; model && c < model->columnCount(); ++c)
        grid.setItemDelegateForColumn(c, c == model->ColumnOfField(fieldName) ? delegate : nullptr);
}

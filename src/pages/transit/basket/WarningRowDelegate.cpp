/*
 * Restyles grid cells as Qt prepares them for painting. Selection and focus take precedence over
 * the warning colours, and the mark is read from the grid's dataset on each call, so nothing is
 * cached here.
 */
#include "pages/transit/basket/WarningRowDelegate.h"

#include "core/data/DataSet.h"
#include "editing/controls/FilteredGrid.h"

#include <QApplication>
#include <QPalette>

TWarningRowDelegate::TWarningRowDelegate(TFiltereddxDBGrid& grid, std::function<bool()> paintWarnings, QObject* parent)
    : QStyledItemDelegate(parent), FGrid(grid), FPaintWarnings(std::move(paintWarnings))
{
}

bool TWarningRowDelegate::Warned(const QModelIndex& index) const
{
    const TDataSet* rows = FGrid.DataSet();
    if (!rows || !rows->Active())
        return false;
    const TField* mark = rows->FindField(QStringLiteral("is_warning"));
    // A negative row means no dataset row stands behind the index; such a cell is not warned.
    const int row = FGrid.DataSetRow(index);
    if (!mark || row < 0)
        return false;
    // Compared as trimmed text: " 1 " counts, "01" does not.
    return rows->DisplayTextAt(row, mark->Index()).trimmed() == QLatin1String("1");
}

void TWarningRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base fills the option first; called later, it would overwrite the colours set below.
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
        option->font.setBold(true);
        const QPalette palette = QApplication::palette();
        option->palette.setColor(QPalette::HighlightedText, palette.color(QPalette::WindowText));
        option->palette.setColor(QPalette::Highlight, palette.color(QPalette::Window));
        option->palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
        option->backgroundBrush = palette.color(QPalette::Window);
        return;
    }
    // The function is tested before the call, because calling an empty std::function throws.
    if (FPaintWarnings && FPaintWarnings() && Warned(index)) {
        option->backgroundBrush = QColor(Qt::red);
        option->palette.setColor(QPalette::Text, QColor(Qt::yellow));
    }
}

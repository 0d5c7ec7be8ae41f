#pragma once

#include <QStyledItemDelegate>

#include <functional>

class TFiltereddxDBGrid;

// The painting of the basket calculation's grids: a selected or focused cell
// bold in the window-text colour on the window colour; once painting is on,
// a row whose is_warning is 1 in yellow on red.
class TWarningRowDelegate : public QStyledItemDelegate
{
public:
    TWarningRowDelegate(TFiltereddxDBGrid& grid, std::function<bool()> paintWarnings, QObject* parent = nullptr);

    // Whether the grid's row of the index is a warned one.
    bool Warned(const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    TFiltereddxDBGrid& FGrid;
    std::function<bool()> FPaintWarnings;
};

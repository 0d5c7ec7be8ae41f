#pragma once

#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemDelegate;
class TFiltereddxDBGrid;

// Shows the code of a cell by the name a function gives it, without the
// focus frame, as a list's other columns.
class TCodeNameDelegate final : public QStyledItemDelegate
{
public:
    using TNameOf = std::function<QString(const QString& code)>;

    TCodeNameDelegate(TNameOf nameOf, QObject* parent);

    QString displayText(const QVariant& value, const QLocale& locale) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    TNameOf m_nameOf;
};

// Puts delegate on the grid's column of the field and the grid's own drawing
// on every other column; called again whenever the grid takes its columns anew.
void SetFieldColumnDelegate(TFiltereddxDBGrid& grid, const QString& fieldName, QAbstractItemDelegate* delegate);

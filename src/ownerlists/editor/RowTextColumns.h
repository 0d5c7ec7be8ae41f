#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QModelIndex;
class TFiltereddxDBGrid;

// Columns of a list's grid whose texts are computed from the line rather
// than read from their field: each named field's column shows the text the
// function gives for the line (its siblings read through LineText). Kept on
// the grid whenever it takes its columns anew.
class TRowTextColumns : public QObject
{
public:
    using TTextOf = std::function<QString(const QModelIndex& index)>;

    explicit TRowTextColumns(TFiltereddxDBGrid& grid);

    void Add(const QString& fieldName, TTextOf textOf);
    // Puts the delegates on the columns now (the grid's other columns draw themselves).
    void Apply();

    // The display text of the field's cell on the index's line; empty without such a column.
    static QString LineText(const TFiltereddxDBGrid& grid, const QModelIndex& index, const QString& fieldName);

private:
    TFiltereddxDBGrid& m_grid;
    std::vector<std::pair<QString, QObject*>> m_columns;
};

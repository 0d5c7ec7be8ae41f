/*
 * Owns the rows as a tree and lists them parent before children; rows are held by pointer, so
 * their addresses survive adding and moving.
 */
#include "xml/schemaeditor/VGrid.h"

int TVGridRow::IndexOf(const TVGridRow* row) const
{
    for (int i = 0; i < Count(); ++i)
        if (FRows[i].get() == row)
            return i;
    return -1;
}

void TVGridRow::MoveRow(int from, int to)
{
    if (from == to)
        return;
    std::unique_ptr<TVGridRow> row = std::move(FRows[from]);
    FRows.erase(FRows.begin() + from);
    // The index counts after the removal: moving 0 to 2 in A, B, C gives B, C, A.
    FRows.insert(FRows.begin() + to, std::move(row));
}

TVGridRow* TVGridRow::Add(TRowKind kind)
{
    FRows.push_back(std::make_unique<TVGridRow>(kind, this));
    return FRows.back().get();
}

namespace {
void Collect(TVGridRow* row, QList<TVGridRow*>& rows)
{
    for (int i = 0; i < row->Count(); ++i) {
        rows << row->RowAt(i);
        Collect(row->RowAt(i), rows);
    }
}
} // namespace

QList<TVGridRow*> TVGrid::AllRows()
{
    QList<TVGridRow*> rows;
    Collect(&FRoot, rows);
    return rows;
}

#pragma once

#include "xml/schemaeditor/VGridEditors.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// A repeated element: one row showing the number of records, opening a table
// of its own (a multi-record grid over the nested dataset) whose rows are
// made from the record mapping like the main grid's.
class TDataSetEditor : public TVGridEditor
{
public:
    TDataSetEditor(TDataMapping& mapping, TVGridDetails* details);
    ~TDataSetEditor() override;

    void SetupRow() override;
    // "Таблица [Записей: N]".
    QString RowText() const;
    TVGrid* Table() const { return FTable.get(); }

    // The editor of the repeated element whose records hold the mapping; nullptr when none.
    static TDataSetEditor* OwnerOf(const TDataMapping& mapping);
    // The current record's styles are taken again and applied (a choice in the table changed).
    void RecordStylesChanged();

private:
    std::unique_ptr<TVGrid> FTable;
};

#pragma once

#include "xml/schemaeditor/VGridEditors.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TMemDataSet;

// The buttons of a table's record navigator.
enum class TNavButton { First, Prior, Next, Last, Append, Delete, Edit, Post };

struct TNavButtonInfo
{
    TNavButton Button;
    QString Hint;
};

// A repeated element: one row showing the number of records, opening a table
// of its own (a multi-record grid over the nested dataset) whose rows are
// made from the record mapping like the main grid's. Because the table's rows
// serve every record, the editor keeps per record the style of every row and
// applies the current record's styles to the row editors.
class TDataSetEditor : public TVGridEditor
{
public:
    TDataSetEditor(TDataMapping& mapping, TVGridDetails* details);
    ~TDataSetEditor() override;

    void SetupRow() override;
    // "Таблица [Записей: N]".
    QString RowText() const;
    TVGrid* Table() const { return FTable.get(); }
    TMemDataSet* DataSet() const;

    // Appending, deleting and inserting records, unless the frame is read-only.
    bool CanChangeRecords() const;
    // First, Prior, Next and Last always; Append, Delete, Edit and Post unless read-only.
    QList<TNavButtonInfo> NavigatorButtons() const;
    // "[RecordIndex] из [RecordCount]" filled in, or "[RecordCount] + 1" while a record is appended.
    QString NavigatorInfo() const;

    // Opens the pop-up: refused (false) while the row is disabled; takes a
    // detached table back; never opens an empty table.
    bool OpenTable();
    // Closing the pop-up posts the record being edited or inserted.
    void CloseTable();
    // Moves the table into a window of its own; refused (false) while the row is disabled.
    bool DetachGrid();
    // Closing the window posts the record being edited and takes the table back.
    void CloseDetached();
    bool Detached() const { return FDetached; }
    // The caption of the detached window.
    QString WindowCaption() const;
    // What the pop-up shows while its table is away: "Таблица \"%s\" недоступна для ввода".
    QString OuterPanelText() const;
    // A nested table on a deselected alternative of its record is hidden.
    bool TableHidden() const { return FTableHidden; }

    // The per-record style cache.
    int CacheCount() const { return int(FCache.size()); }
    // The style stored for the mapping's row in the record; None when none.
    TRowStyle CachedStyle(int recordIndex, const TDataMapping& mapping) const;
    // The value-cell style of the row in the record (see the cache's rules).
    TRowStyle ValueStyle(const TVGridRow& row, int recordIndex);
    void BuildCache();
    void ClearCache() { FCache.clear(); }
    // The current record's styles are taken again and applied (a choice in the table changed).
    void RecordStylesChanged();

    // The editor of the repeated element whose records hold the mapping; nullptr when none.
    static TDataSetEditor* OwnerOf(const TDataMapping& mapping);

private:
    using TStyleMap = QHash<const TDataMapping*, TRowStyle>;

    int CurrentIndex() const;
    void KeepRecord();
    void FillCurrent();
    void ApplyCurrent();
    QList<TDataSetEditor*> NestedTables() const;

    std::unique_ptr<TVGrid> FTable;
    std::vector<TStyleMap> FCache;
    bool FDetached = false;
    bool FTableHidden = false;
};

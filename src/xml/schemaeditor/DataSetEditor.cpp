/*
 * Keeps a table's shared rows in step with its nested dataset while records are visited, added and
 * deleted. FCache runs parallel to the records, one map of row styles each, plus one for a record
 * being appended. SetupRow makes the table and hooks the mapping's events, which add, drop or
 * rebuild maps. FillCurrent reads the row editors' styles into the current record's map, and
 * ApplyCurrent turns that map into read-only and hidden flags, so filling comes first. Opening or
 * detaching makes sure a record exists; closing posts what is pending.
 */
#include "xml/schemaeditor/DataSetEditor.h"

#include "core/Exceptions.h"
#include "xml/schema/DataMapping.h"
#include "xml/schema/MemDataSet.h"
#include "xml/schemaeditor/XsdViewFrame.h"

namespace {

QString CaptionOf(const TDataMapping& mapping)
{
    return mapping.XsdNode() ? mapping.XsdNode()->Caption() : QString();
}

void PostPending(TMemDataSet* dataSet)
{
    if (dataSet->State() != TMemDataSetState::Browse)
        dataSet->Post();
}

} // namespace

TDataSetEditor::TDataSetEditor(TDataMapping& mapping, TVGridDetails* details) : TVGridEditor(mapping, details)
{
}

TDataSetEditor::~TDataSetEditor()
{
    // These handlers capture this, so they must be gone before the editor is; the base destructor
    // releases the tag and OnChange.
    FMapping.OnNewRecord = nullptr;
    FMapping.OnCancel = nullptr;
    FMapping.BeforeScroll = nullptr;
    FMapping.AfterScroll = nullptr;
    FMapping.OnDeleteRecord = nullptr;
}

TMemDataSet* TDataSetEditor::DataSet() const
{
    return FMapping.DataSet();
}

void TDataSetEditor::SetupRow()
{
    TVGridEditor::SetupRow();
    FRow->Properties.Kind = TEditKind::PopupTable;
    FRow->ImageIndex = 1;
    FRow->Caption = CaptionOf(FMapping);

    // The pop-up: the table over the nested dataset, its rows made from the record mapping.
    TMemDataSet* dataSet = DataSet();
    if (dataSet->State() == TMemDataSetState::Browse && !dataSet->IsEmpty())
        dataSet->Edit();
    FTable = std::make_unique<TVGrid>(View());
    // Makes the choice editors of this grid go through the style cache instead of hiding rows,
    // which all records share.
    FTable->IsPopup = true;
    FTable->MultiRecord = true;
    View()->FillGrid(*FTable, FMapping, true);
    BuildCache();
    FMapping.OnNewRecord = [this](TDataMapping&) {
        // The map comes first, since FillCurrent demands one map more than there are records while
        // inserting; the styles follow InitChoices because they depend on the choice fields.
        FCache.emplace_back();
        View()->InitChoices(*FTable, false);
        FillCurrent();
        ApplyCurrent();
    };
    FMapping.OnCancel = [this](TDataMapping&) {
        // Cancelling an edit leaves the counts equal, cancelling an append leaves one map too many
        // at the end: with 3 records and 4 maps the last is dropped. Any difference left after
        // that is an error.
        if (DataSet()->RecordCount() < CacheCount())
            FCache.pop_back();
        if (DataSet()->RecordCount() != CacheCount())
            throw EAssertionFailed(QStringLiteral("Кэш стилей не совпадает с числом записей"));
    };
    // The nested tables' styles belong to the record being left; AfterScroll rebuilds them for the
    // new one.
    FMapping.BeforeScroll = [this](TDataMapping&) {
        for (TDataSetEditor* nested : NestedTables())
            nested->ClearCache();
    };
    FMapping.OnDeleteRecord = [this](TDataMapping&, int recordIndex) {
        if (recordIndex >= 0 && recordIndex < CacheCount())
            FCache.erase(FCache.begin() + recordIndex);
    };
    View()->InitChoices(*FTable, true);
}

QString TDataSetEditor::RowText() const
{
    return QStringLiteral("Таблица [Записей: %1]").arg(DataSet()->RecordCount());
}

bool TDataSetEditor::CanChangeRecords() const
{
    return !View()->ReadOnly();
}

QList<TNavButtonInfo> TDataSetEditor::NavigatorButtons() const
{
    QList<TNavButtonInfo> buttons{{TNavButton::First, QStringLiteral("Первый")},
                                  {TNavButton::Prior, QStringLiteral("Предыдущий")},
                                  {TNavButton::Next, QStringLiteral("Следующий")},
                                  {TNavButton::Last, QStringLiteral("Последний")}};
    if (CanChangeRecords())
        buttons << TNavButtonInfo{TNavButton::Append, QStringLiteral("Добавить запись")}
                << TNavButtonInfo{TNavButton::Delete, QStringLiteral("Удалить запись")}
                << TNavButtonInfo{TNavButton::Edit, QStringLiteral("Редактировать запись")}
                << TNavButtonInfo{TNavButton::Post, QStringLiteral("Записать")};
    return buttons;
}

QString TDataSetEditor::NavigatorInfo() const
{
    const TMemDataSet* dataSet = DataSet();
    // RecordCount leaves out the record being appended, so 3 records give "3 + 1"; otherwise the
    // zero-based RecNo is shifted and the second record reads "2 из 3".
    if (dataSet->State() == TMemDataSetState::Insert)
        return QStringLiteral("%1 + 1").arg(dataSet->RecordCount());
    return QStringLiteral("%1 из %2").arg(dataSet->RecNo() + 1).arg(dataSet->RecordCount());
}

void TDataSetEditor::KeepRecord()
{
    TMemDataSet* dataSet = DataSet();
    if (!dataSet->IsEmpty())
        return;
    dataSet->Append();
    dataSet->Post();
    dataSet->Edit();
}

bool TDataSetEditor::OpenTable()
{
    if (IsDisabled())
        return false;
    if (FDetached)
        CloseDetached();
    KeepRecord();
    return true;
}

void TDataSetEditor::CloseTable()
{
    PostPending(DataSet());
}

bool TDataSetEditor::DetachGrid()
{
    if (IsDisabled())
        return false;
    FDetached = true;
    KeepRecord();
    return true;
}

void TDataSetEditor::CloseDetached()
{
    PostPending(DataSet());
    FDetached = false;
}

QString TDataSetEditor::WindowCaption() const
{
    return CaptionOf(FMapping);
}

QString TDataSetEditor::OuterPanelText() const
{
    return QStringLiteral("Таблица \"%1\" недоступна для ввода").arg(CaptionOf(FMapping));
}

TDataSetEditor* TDataSetEditor::OwnerOf(const TDataMapping& mapping)
{
    // Starts at the owner, so the mapping's own table is not considered. The nearest list decides:
    // without a table editor on it the result is nullptr.
    for (const TDataMapping* owner = mapping.Owner(); owner; owner = owner->Owner())
        if (owner->IsList())
            return dynamic_cast<TDataSetEditor*>(EditorOf(*owner));
    return nullptr;
}

// --- the per-record style cache ---

int TDataSetEditor::CurrentIndex() const
{
    // A record being appended has the index one past the records: the last map.
    return DataSet()->RecNo();
}

TRowStyle TDataSetEditor::CachedStyle(int recordIndex, const TDataMapping& mapping) const
{
    if (recordIndex < 0 || recordIndex >= CacheCount())
        return TRowStyle::None;
    return FCache[recordIndex].value(&mapping, TRowStyle::None);
}

// The current record's style is computed afresh and stored on the way; the others come from the
// cache, as the editors speak only for the current record. A record being appended is out of range
// here: after 3 records its index is 3, which gives None although it has a map.
TRowStyle TDataSetEditor::ValueStyle(const TVGridRow& row, int recordIndex)
{
    if (recordIndex < 0 || recordIndex >= DataSet()->RecordCount() || recordIndex >= CacheCount() || !row.Editor)
        return TRowStyle::None;
    const TDataMapping& mapping = row.Editor->Mapping();
    if (recordIndex == CurrentIndex()) {
        const TRowStyle style = row.Editor->RowStyle();
        FCache[recordIndex][&mapping] = style;
        return style;
    }
    return FCache[recordIndex].value(&mapping, TRowStyle::Standard);
}

void TDataSetEditor::BuildCache()
{
    FCache.clear();
    TMemDataSet* dataSet = DataSet();
    if (dataSet->IsEmpty())
        return;
    // Off during the walk, or each step would apply a cache still being built and rebuild every
    // nested table.
    FMapping.AfterScroll = nullptr;
    PostPending(dataSet);
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        // At record i this brings the cache to i + 1 maps, so FillCurrent finds the new one.
        FCache.emplace_back();
        FillCurrent();
    }
    dataSet->First();
    FMapping.AfterScroll = [this](TDataMapping&) {
        ApplyCurrent();
        for (TDataSetEditor* nested : NestedTables())
            nested->BuildCache();
    };
    ApplyCurrent();
}

void TDataSetEditor::FillCurrent()
{
    const int index = CurrentIndex();
    if (DataSet()->State() == TMemDataSetState::Insert && CacheCount() != DataSet()->RecordCount() + 1)
        throw EAssertionFailed(QStringLiteral("Для добавляемой записи нет своего кэша стилей"));
    if (index < 0 || index >= CacheCount())
        return;
    TStyleMap& map = FCache[index];
    for (TVGridRow* row : FTable->AllRows())
        if (row->Editor)
            map[&row->Editor->Mapping()] = row->Editor->RowStyle();
}

void TDataSetEditor::ApplyCurrent()
{
    const int index = CurrentIndex();
    if (index < 0)
        return;
    // A missing map is logged rather than raised, and the rows keep the flags they had before.
    if (index >= CacheCount()) {
        const TDataNode* node = FMapping.XsdNode();
        TDocMapping* doc = FMapping.Root();
        doc->AddLog(QStringLiteral("Индекс %1 превышает размер кэша %2 для элемента %3")
                        .arg(index)
                        .arg(CacheCount())
                        .arg(node ? node->XPath(true, doc->InfoTree()) : QString()));
        return;
    }
    const TStyleMap& map = FCache[index];
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        TVGridEditor* editor = EditorOf(*it.key());
        if (!editor || !editor->Row())
            continue;
        const TRowStyle style = it.value();
        if (editor->Row()->HasValueCell())
            editor->Row()->Properties.ReadOnly = style == TRowStyle::Disabled || style == TRowStyle::ReadOnly;
        if (auto* nested = dynamic_cast<TDataSetEditor*>(editor))
            nested->FTableHidden = style == TRowStyle::Disabled;
    }
}

void TDataSetEditor::RecordStylesChanged()
{
    FillCurrent();
    ApplyCurrent();
}

QList<TDataSetEditor*> TDataSetEditor::NestedTables() const
{
    QList<TDataSetEditor*> nested;
    // Goes one table deep, since a nested table's rows live in its own grid. A row without an
    // editor drops out, as dynamic_cast of nullptr gives nullptr.
    for (TVGridRow* row : FTable->AllRows())
        if (auto* table = dynamic_cast<TDataSetEditor*>(row->Editor))
            nested << table;
    return nested;
}

/*
 * Keeps the o84_tabs rows of one document in a single batch dataset and shows or deletes them one
 * tab type at a time. Edit and DeleteAll read the rows on first use, and changes stay pending
 * until Save writes them or Cancel drops them. The filter set by Edit stays on afterwards, so
 * DeleteAll and Save, which must reach the other rows too, switch it off first.
 */
#include "editing/window/OrderTabLines.h"

#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/controls/DataSource.h"
#include "editing/window/TabsList.h"

TOrderTabLines::TOrderTabLines()
    : FLines(std::make_unique<TKVBBatchQuery>())
    , FSource(std::make_unique<TDataSource>(FLines.get()))
{
    FLines->SetName(QStringLiteral("tblTabs"));
}

TOrderTabLines::~TOrderTabLines() = default;

void TOrderTabLines::Open(int docId, bool readOnly)
{
    // While the dataset is open, another docId or readOnly has no effect; Close has to come first.
    if (FLines->Active())
        return;
    // Only this document's lines: new keys come from the counter, not from the
    // other documents' lines.
    FLines->SetConnection(ThreadDU().prior());
    FLines->SetSQLText(QStringLiteral("select * from o84_tabs where doc_id = :doc_id order by tab_id"));
    FLines->ParamByName(QStringLiteral("doc_id")).Value = docId;
    FLines->SetLockType(readOnly ? ltReadOnly : ltBatchOptimistic);
    FLines->Open();
}

bool TOrderTabLines::Edit(int docId, TTabType tabType, bool readOnly)
{
    Open(docId, readOnly);
    FLines->SetFilter(QStringLiteral("doc_id=%1 and tab_type='%2'").arg(docId).arg(TabTypeCodes.Code(tabType)));
    FLines->SetFiltered(true);
    return ShowTabsList(docId, *FLines, tabType, readOnly);
}

void TOrderTabLines::DeleteAll(int docId, TTabType tabType)
{
    Open(docId, false);
    FLines->SetFiltered(false);
    const QString code = TabTypeCodes.Code(tabType);
    FLines->First();
    // Delete leaves the cursor on the following row, so calling Next after it would skip a line.
    while (!FLines->Eof()) {
        if (FLines->FieldByName(QStringLiteral("tab_type")).AsString() == code)
            FLines->Delete();
        else
            FLines->Next();
    }
}

void TOrderTabLines::Save()
{
    if (!FLines->Active())
        return;
    FLines->SetFiltered(false);
    FLines->UpdateBatch(arAll);
}

void TOrderTabLines::Cancel()
{
    if (FLines->Active())
        FLines->CancelBatch();
}

void TOrderTabLines::Close()
{
    if (FLines->Active())
        FLines->Close();
}

bool TOrderTabLines::HasUnsaved() const
{
    // Values typed into the current row and not yet posted are asked for separately from the
    // posted changes awaiting the batch.
    const TKVBBatchQuery& lines = *FLines;
    return lines.Active()
        && (((lines.State() == dsEdit || lines.State() == dsInsert) && lines.Modified()) || lines.HasPendingChanges());
}

/*
 * Runs a list over a container that joins a master data set with its detail. The base list is
 * bound to the master alone, while editing, deleting and the syntax check work through the
 * container. SetDataSet has to come first: without a container EditItem opens no editor, and
 * deletion falls back to the base. The list keeps only a pointer to the container and does not
 * delete it, so the container must outlive its use here.
 */
#include "editing/frames/CustomListSomeDS.h"

#include "core/Exceptions.h"
#include "core/data/DataSetContainer.h"
#include "core/data/KVBBatchQuery.h"
#include "coreui/ControlUtils.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/forms/DirectoryItemBaseSomeDS.h"

#include <QToolButton>

namespace {

// Binds an editor to the container; an editor of single rows gets the master.
void GiveContainer(TfrmDirectoryItemBase& editor, TDataSetContainer* container)
{
    if (auto* someDS = dynamic_cast<TfrmDirectoryItemBaseSomeDS*>(&editor))
        someDS->SetDataSet(container);
    else
        editor.SetDataSet(container ? container->qMaster() : nullptr);
}

} // namespace

TfrmCustomListSomeDS::TfrmCustomListSomeDS(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("frmCustomListSomeDS"));
}

TfrmCustomListSomeDS::~TfrmCustomListSomeDS() = default;

void TfrmCustomListSomeDS::SetDataSet(TDataSetContainer* DataSetContainer)
{
    FDataSetContainer = DataSetContainer;
    TfrmCustomList::SetDataSet(DataSetContainer ? DataSetContainer->qMaster() : nullptr);
}

void TfrmCustomListSomeDS::SetMaxEntries(int value)
{
    FMaxEntries = value;
    const TDataSet* master = FDataSetContainer ? FDataSetContainer->qMaster() : nullptr;
    // A limit of 3 counts as reached at 3 records. Zero or less means no limit, and a missing or
    // closed master is never full.
    const bool full = value > 0 && master && master->Active() && master->RecordCount() >= value;
    bt_Add->setEnabled(!full && !ReadOnly());
}

bool TfrmCustomListSomeDS::EditItem()
{
    bool result = false;
    if (EditDialogClass().IsSet() && FDataSetContainer) {
        TfrmDirectoryItemBase* editor = EditDialogClass().Create(this);
        TDataSetContainer& container = *FDataSetContainer;
        // The editor goes and the detail shows all its rows again however the edit ends.
        struct TRelease
        {
            TfrmDirectoryItemBase*& editor;
            TDataSetContainer& container;
            ~TRelease()
            {
                // The editor is deleted before the filter is lifted, so it is never bound to the
                // unfiltered detail.
                delete editor;
                container.SetDetailFiltred(false);
            }
        } release{editor, container};
        if (ReadOnly())
            SetControlListReadOnly({editor}, true, true, true);
        // The copy is taken before the detail is filtered and the editor bound, so it holds the
        // state from before the edit.
        const QVariant backup = container.Backup();
        container.SetDetailFiltred(true);
        GiveContainer(*editor, &container);
        UpdateEditDialog(editor);
        const bool confirmed = editor->EditItem(this);
        const bool modified = editor->Modified();
        // Only a cancelled edit that changed something is rolled back. Confirming without a change
        // answers false, just like cancelling.
        if (modified && !confirmed)
            container.Restore(backup);
        result = confirmed && modified;
    }
    // By now the block above has ended, so the editor is gone and the detail unfiltered. This also
    // runs when no editor was opened.
    AfterChange();
    return result;
}

void TfrmCustomListSomeDS::DeleteRecord()
{
    if (FDataSetContainer)
        FDataSetContainer->DeleteRow();
    else
        TfrmCustomList::DeleteRecord();
}

bool TfrmCustomListSomeDS::SyntaxCheck(TDataSetContainer* DataSetContainer)
{
    TKVBBatchQuery* master = DataSetContainer ? DataSetContainer->qMaster() : nullptr;
    if (master && master->Active())
        master->CheckBrowseMode();
    bool result = true;
    // The rows are walked only if the dialog class asks for it. The first function binds each
    // editor to the container, the second names the row by its key, or by an empty value when the
    // master lacks that field.
    if (master && master->Active() && EditDialogClass().IsSet() && EditDialogClass().NeedSyntaxCheck())
        result = CheckEachRow(
            *master, [DataSetContainer](TfrmDirectoryItemBase& editor) { GiveContainer(editor, DataSetContainer); },
            [this, master] {
                const TField* keyField = master->FindField(IDFieldName());
                return keyField ? keyField->Value() : QVariant();
            });
    // The count is checked even after a row has failed, so that both kinds of error reach the
    // list.
    const bool countsHold = CheckEntryCount(master, FMinEntries, FMinEtriesConstraintViolatedMsg,
                                            FMaxEntries, FMaxEtriesConstraintViolatedMsg);
    // A broken limit fails the check too: the answer agrees with the error list.
    return result && countsHold;
}

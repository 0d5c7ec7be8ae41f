/*
 * Keeps two datasets in step: the rights holders shown in the list and the document's address
 * lines, joined by rights_holder_id. The address dataset is handed to the row editor both when the
 * user opens it and when the check walks the rows. Deleting a holder removes its lines first, a
 * refused edit puts the lines back from a snapshot, and filling from a registered owner goes
 * through the same deletion before it appends. AddressDataSet may be null or closed: deleting and
 * filling then touch the holders alone.
 */
#include "pages/corporate-actions/meetings/ISORightsHoldersFrame.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/locks/CounterList.h"
#include "editing/controls/DataSource.h"
#include "pages/corporate-actions/meetings/ISORightsHolderForm.h"
#include "pages/corporate-actions/meetings/MeetingInstructionRules.h"
#include "unloaders/iso/ISOLookups.h"

#include <memory>

namespace {

const QString kHolderKey = QStringLiteral("rights_holder_id");

// A null editor, or one of another class, fails the cast and is left as it is.
void GiveAddresses(TfrmDirectoryItemBase* editor, TDataSet* addresses)
{
    if (auto* holder = dynamic_cast<TISORightsHolderForm*>(editor))
        holder->AddressDataset = addresses;
}

} // namespace

// Every line becomes a posted row of its own. The page reads the rows back by iso_address_id, so
// the keys are taken in the order of the text.
void AddAddressLines(TDataSet& addresses, int docId, int rightsHolderId, const QStringList& lines)
{
    for (const QString& line : lines) {
        addresses.Append();
        addresses.FieldByName(QStringLiteral("iso_address_id"))
            .SetAsInteger(GetCounterList()->GetNextID(QStringLiteral("iso_address_id")));
        addresses.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
        addresses.FieldByName(kHolderKey).SetAsInteger(rightsHolderId);
        addresses.FieldByName(QStringLiteral("address")).SetAsString(line);
        addresses.Post();
    }
}

void DeleteAddressLines(TDataSet* addresses, int rightsHolderId)
{
    if (!addresses || !addresses->Active())
        return;
    // Deleting leaves the lines filtered to the holder; whoever shows them filters them again.
    const QString filter = addresses->Filter();
    const bool filtered = addresses->Filtered();
    QStringList deleted;
    DeleteDetailDatasetRecords(addresses, kHolderKey, QString::number(rightsHolderId), deleted);
    // The filter is off while its text is put back, so the rows are not narrowed by a
    // half-restored state. The flag comes last and is on only if it was on before.
    addresses->SetFiltered(false);
    addresses->SetFilter(filter);
    addresses->SetFiltered(filtered);
}

TISORightsHoldersFrame::TISORightsHoldersFrame(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("ISORightsHoldersFrame"));
    SetLabelCaption(QStringLiteral("Держатель прав"));
    // Long captions: the list scrolls rather than cut them.
    SetColumnsFitCaptions(true);
    AddColumn(QStringLiteral("holder_bic"), QStringLiteral("BIC держателя прав"), ftString, 14);
    AddColumn(QStringLiteral("holder_ident"), QStringLiteral("Идентификатор держателя прав"), ftString, 20);
    AddColumn(QStringLiteral("org_issuer"), QStringLiteral("Организация, присвоившая код"), ftString, 16);
    AddColumn(QStringLiteral("holder_name"), QStringLiteral("Наименование держателя прав"), ftString, 28);
    AddColumn(QStringLiteral("country"), QStringLiteral("Страна"), ftString, 8);
    AddColumn(QStringLiteral("post_code"), QStringLiteral("Почтовый индекс"), ftString, 14);
}

TISORightsHoldersFrame::~TISORightsHoldersFrame() = default;

void TISORightsHoldersFrame::SetDataSet(TDataSet* DataSet)
{
    TfrmCustomList::SetDataSet(DataSet);
    SetEditDialogClass(DirectoryItemClassOf<TISORightsHolderForm>());
    SetIDFieldName(kHolderKey);
}

bool TISORightsHoldersFrame::EditItem()
{
    // The row editor writes straight into the shared address dataset, and the list's own cancel
    // covers only the holder. The lines are therefore remembered before the editor opens. For
    // example, if a holder has two lines and the user adds a third and then cancels, Restore
    // brings back the two. A dataset that is not an open batch query gets no snapshot.
    auto* batch = dynamic_cast<TKVBBatchQuery*>(AddressDataSet);
    std::unique_ptr<TBatchState> before;
    if (batch && batch->Active())
        before = std::make_unique<TBatchState>(std::vector<TKVBBatchQuery*>{batch});
    const bool changed = TfrmCustomList::EditItem();
    if (!changed && before)
        before->Restore();
    return changed;
}

void TISORightsHoldersFrame::DeleteRecord()
{
    TDataSet* holders = ds()->DataSet();
    // The key is read from the current row, so the lines must go before the base deletes that row;
    // afterwards the current row would be another holder or none.
    if (holders && holders->Active() && !holders->IsEmpty())
        DeleteAddressLines(AddressDataSet, holders->FieldByName(kHolderKey).AsInteger());
    TfrmCustomList::DeleteRecord();
}

void TISORightsHoldersFrame::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    // The base runs first because it may put another editor into the reference; the lines must go
    // to the one that stays.
    TfrmCustomList::UpdateEditDialog(editor);
    GiveAddresses(editor, AddressDataSet);
}

void TISORightsHoldersFrame::PrepareToSytaxCheck()
{
    TfrmCustomList::PrepareToSytaxCheck();
    GiveAddresses(EditDialogForSyntaxCheck, AddressDataSet);
}

void TISORightsHoldersFrame::AddHoldersRecords(int docId, int instructionsId, const TRegisteredOwner& owner)
{
    TDataSet* holders = ds()->DataSet();
    if (!holders || !holders->Active())
        return;
    // The dataset shows the instruction's holders only.
    holders->First();
    // DeleteRecord is used rather than a plain delete so that each holder's address lines go too.
    // The loop ends only when the dataset is empty, so it relies on the filter to spare the
    // holders of other instructions.
    while (!holders->IsEmpty())
        DeleteRecord();
    for (const TRightsHolderRow& row : RightsHoldersOfOwner(owner, OwnerCodes(owner.shareholderId))) {
        // One key serves both the holder and its address lines. An owner with two codes gives two
        // holders, each with its own key.
        const int id = GetCounterList()->GetNextID(kHolderKey);
        holders->Append();
        holders->FieldByName(kHolderKey).SetAsInteger(id);
        holders->FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
        holders->FieldByName(QStringLiteral("instructions_id")).SetAsInteger(instructionsId);
        // An empty value leaves the field as Append made it instead of storing an empty string.
        const auto put = [holders](const char* field, const QString& value) {
            if (!value.isEmpty())
                holders->FieldByName(QLatin1String(field)).SetAsString(value);
        };
        put("holder_ident", row.ident);
        put("org_issuer", row.issuer);
        put("holder_name", row.name);
        put("country", row.country);
        put("post_code", row.postCode);
        holders->Post();
        if (AddressDataSet && AddressDataSet->Active())
            AddAddressLines(*AddressDataSet, docId, id, row.addressLines);
    }
    // The rows were added past the list's editor, so the list is marked changed by hand; the page
    // asks this flag when it decides whether there is something to save.
    SetModified(true);
    UpdateButtons();
}

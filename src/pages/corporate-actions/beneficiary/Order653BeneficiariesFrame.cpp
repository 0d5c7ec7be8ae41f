/*
 * Lists an order's beneficiaries and keeps their intermediaries, held in a second dataset,
 * consistent with them. Each editor the list uses is given that dataset, so edits to the chain
 * happen outside the beneficiary's own row. Editing therefore saves the chain's state beforehand,
 * and deleting a beneficiary removes its intermediaries too.
 */
#include "pages/corporate-actions/beneficiary/Order653BeneficiariesFrame.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/controls/DataSource.h"
#include "pages/corporate-actions/beneficiary/Order653BeneficiaryForm.h"
#include "unloaders/iso/ISOLookups.h"

#include <memory>

namespace {

const QString kKey_Order653BeneficiariesFrame = QStringLiteral("beneficiary_order_beneficiaries_id");

// An editor that is null or of another class fails the cast and is left alone.
void GiveIntermediaries(TfrmDirectoryItemBase* editor, TDataSet* intermediaries)
{
    if (auto* beneficiary = dynamic_cast<TOrder653BeneficiaryForm*>(editor))
        beneficiary->SetIntermediariesDataSet(intermediaries);
}

} // namespace

TOrder653BeneficiariesFrame::TOrder653BeneficiariesFrame(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("Order653BeneficiariesFrame"));
    SetLabelCaption(QStringLiteral("Информация о зарегистрированном с W8TX бенефициаре"));
    AddColumn(QStringLiteral("beneficiary_code"), QStringLiteral("Депозитарный код бенефициара"), ftString, 25);
    AddColumn(QStringLiteral("beneficiary_name"), QStringLiteral("Наименование бенефициара"), ftString, 50);
    AddColumn(QStringLiteral("quantity"), QStringLiteral("Количество ц/б"), ftString, 25);
}

TOrder653BeneficiariesFrame::~TOrder653BeneficiariesFrame() = default;

// The key name set here is also the field by which DeleteRecord finds a beneficiary's
// intermediaries.
void TOrder653BeneficiariesFrame::SetDataSet(TDataSet* DataSet)
{
    TfrmCustomList::SetDataSet(DataSet);
    SetEditDialogClass(DirectoryItemClassOf<TOrder653BeneficiaryForm>());
    SetIDFieldName(kKey_Order653BeneficiariesFrame);
    SetCounterId(QStringLiteral("benef_order_beneficiaries_id"));
}

bool TOrder653BeneficiariesFrame::EditItem()
{
    auto* batch = dynamic_cast<TKVBBatchQuery*>(FIntermediariesDataSet);
    std::unique_ptr<TBatchState> before;
    // The snapshot must be taken before the editor opens, as the editor works on this same
    // dataset. Without an active batch dataset there is no snapshot and nothing is restored.
    if (batch && batch->Active())
        before = std::make_unique<TBatchState>(std::vector<TKVBBatchQuery*>{batch});
    const bool changed = TfrmCustomList::EditItem();
    // Not confirmed, or confirmed without a change: what the editor did to the
    // chain goes (nothing, in the second case).
    if (!changed && before)
        before->Restore();
    return changed;
}

void TOrder653BeneficiariesFrame::DeleteRecord()
{
    TDataSet* beneficiaries = ds()->DataSet();
    // The intermediaries go first, while the current record still holds the key of the beneficiary
    // being deleted; after the base call that key could no longer be read from it.
    if (FIntermediariesDataSet && FIntermediariesDataSet->Active() && beneficiaries && beneficiaries->Active()
        && !beneficiaries->IsEmpty()) {
        QStringList deleted;
        DeleteDetailDatasetRecords(FIntermediariesDataSet, kKey_Order653BeneficiariesFrame,
                                   QString::number(beneficiaries->FieldByName(kKey_Order653BeneficiariesFrame).AsInteger()),
                                   deleted);
    }
    TfrmCustomList::DeleteRecord();
}

void TOrder653BeneficiariesFrame::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    // The base call comes first because it takes the editor pointer by reference and may change
    // it.
    TfrmCustomList::UpdateEditDialog(editor);
    GiveIntermediaries(editor, FIntermediariesDataSet);
}

// The syntax check uses its own editor pointer, so that editor has to be given the intermediaries
// separately.
void TOrder653BeneficiariesFrame::PrepareToSytaxCheck()
{
    TfrmCustomList::PrepareToSytaxCheck();
    GiveIntermediaries(EditDialogForSyntaxCheck, FIntermediariesDataSet);
}

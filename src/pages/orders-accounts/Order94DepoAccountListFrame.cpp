/*
 * Lists the order's depo accounts and keeps their section rows in step with them. The page lends
 * it the section dataset and the order body, and Inform passes the dataset and the body's
 * depositor on to the account editor, both when it is opened for the user and when it serves the
 * syntax check. Deleting an account removes its sections first, since they are tied to it only by
 * depo_account_id.
 */
#include "pages/orders-accounts/Order94DepoAccountListFrame.h"

#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/controls/DataSource.h"
#include "pages/orders-accounts/Order94DepoAccountForm.h"

namespace {

const QString kAccountId_Order94List = QStringLiteral("depo_account_id");

} // namespace

TOrder94DepoAccountListFrame::TOrder94DepoAccountListFrame(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("DepoAccountListFrame"));
    SetLabelCaption(QStringLiteral("Счета депо"));
    SetEditDialogClass(DirectoryItemClassOf<TOrder94DepoAccountForm>());
    SetIDFieldName(kAccountId_Order94List);
    SetCounterId(QStringLiteral("order94_account_id"));
    SetHeaderMinRowCount(2);
    AddColumn(QStringLiteral("all_depo_acc_c"), QStringLiteral("Все счета депо депонента"), ftString, 25);
    AddColumn(QStringLiteral("dep_acc_c"), QStringLiteral("Номер счета депо"), ftString, 50);
    AddColumn(QStringLiteral("all_sec_c"), QStringLiteral("Все типы разделов"), ftString, 25);
}

TOrder94DepoAccountListFrame::~TOrder94DepoAccountListFrame() = default;

void TOrder94DepoAccountListFrame::SetDataSet(TDataSet* DataSet)
{
    TfrmCustomList::SetDataSet(DataSet);
    if (!DataSet)
        return;
    // Only the displayed text changes; the field still holds "Y" or "N", which the checks compare.
    // Anything other than "Y", an empty field included, is shown as "Нет".
    for (const char* name : {"all_depo_acc_c", "all_sec_c"})
        if (TField* flag = DataSet->FindField(QString::fromLatin1(name)))
            flag->OnGetText = [](const TField& field, bool) {
                return field.AsString() == QLatin1String("Y") ? QStringLiteral("Да") : QStringLiteral("Нет");
            };
}

void TOrder94DepoAccountListFrame::FillOtherFields()
{
    TDataSet& d = *ds()->DataSet();
    // The same "N" the editor's check boxes store when unchecked.
    d.FieldByName(QStringLiteral("all_depo_acc_c")).SetAsString(QStringLiteral("N"));
    d.FieldByName(QStringLiteral("all_sec_c")).SetAsString(QStringLiteral("N"));
}

void TOrder94DepoAccountListFrame::DeleteRecord()
{
    TDataSet& d = *ds()->DataSet();
    if (SectionRows && SectionRows->Active() && !d.IsEmpty()) {
        const QVariant id = d.FieldByName(kAccountId_Order94List).Value();
        // Without an id no filter can be formed, so the section rows are left alone and just the
        // account row goes.
        if (!id.isNull()) {
            SectionRows->CheckBrowseMode();
            SectionRows->SetFiltered(false);
            SectionRows->SetFilter(QStringLiteral("%1 = %2").arg(kAccountId_Order94List, id.toString()));
            SectionRows->SetFiltered(true);
            // Each deleted row leaves the filtered view, so the first row is always the next to
            // go, and the loop ends when none of this account's rows is left.
            while (!SectionRows->IsEmpty()) {
                SectionRows->First();
                SectionRows->Delete();
            }
            SectionRows->SetFiltered(false);
        }
    }
    TfrmCustomList::DeleteRecord();
}

void TOrder94DepoAccountListFrame::Inform(TfrmDirectoryItemBase* editor) const
{
    // The cast gives null for a null editor as well as for one of another class, and both are left
    // untouched.
    auto* form = dynamic_cast<TOrder94DepoAccountForm*>(editor);
    if (!form)
        return;
    form->SectionRows = SectionRows;
    form->Depositor = Body && Body->Active() && !Body->IsEmpty()
                          ? Body->FieldByName(QStringLiteral("deponent_c")).AsString().trimmed()
                          : QString();
}

void TOrder94DepoAccountListFrame::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    TfrmCustomList::UpdateEditDialog(editor);
    Inform(editor);
}

void TOrder94DepoAccountListFrame::PrepareToSytaxCheck()
{
    TfrmCustomList::PrepareToSytaxCheck();
    // The syntax check has an editor of its own, which UpdateEditDialog is not given here, so it
    // is informed separately.
    Inform(EditDialogForSyntaxCheck);
}

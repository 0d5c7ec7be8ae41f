/*
 * Lists the section types of one account row and passes the account, its all-accounts flag and the
 * depositor on to the section editor.
 */
#include "pages/orders-accounts/Order94DepoAccountSectionListFrame.h"

#include "pages/orders-accounts/Order94DepoAccountSectionForm.h"

TOrder94DepoAccountSectionListFrame::TOrder94DepoAccountSectionListFrame(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("AccountSectionListFrame"));
    SetLabelCaption(QStringLiteral("Типы разделов"));
    SetEditDialogClass(DirectoryItemClassOf<TOrder94DepoAccountSectionForm>());
    SetIDFieldName(QStringLiteral("depo_account_section_id"));
    // The account editor draws from this same counter when it rebuilds cancelled rows, so restored
    // and newly added sections share one sequence of ids.
    SetCounterId(QStringLiteral("order94_account_section_id"));
    SetHeaderMinRowCount(1);
    AddColumn(QStringLiteral("sec_c"), QStringLiteral("Тип раздела"), ftString, 100);
}

TOrder94DepoAccountSectionListFrame::~TOrder94DepoAccountSectionListFrame() = default;

void TOrder94DepoAccountSectionListFrame::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    TfrmCustomList::UpdateEditDialog(editor);
    if (auto* form = dynamic_cast<TOrder94DepoAccountSectionForm*>(editor)) {
        form->Account = Account;
        form->AllAccounts = AllAccounts;
        form->Depositor = Depositor;
    }
}

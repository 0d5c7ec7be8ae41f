/*
 * Edits one depo account row of the order together with the section rows that belong to it.
 * Binding a row filters the shared section dataset by the row's depo_account_id, remembers the
 * section types found there and gives that same dataset to the embedded section list. The two
 * flags decide which check the account gets and how many sections the list accepts. SyntaxCheck
 * joins the declared checks, the list's own and the comparisons with other rows, while CancelEdit
 * rebuilds the section rows from the remembered types. SectionRows and Depositor must be set
 * before SetDataSet, which reads both.
 */
#include "pages/orders-accounts/Order94DepoAccountForm.h"

#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBBatchQuery.h"
#include "core/locks/CounterList.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/PageBuilder.h"
#include "pages/orders-accounts/Order94DepoAccountSectionListFrame.h"
#include "pages/orders-accounts/Order94Rules.h"

#include <QGridLayout>

namespace {

const QString kAllAccounts_Order94Account = QStringLiteral("all_depo_acc_c");
const QString kAccount_Order94Account = QStringLiteral("dep_acc_c");
const QString kAllSections_Order94Account = QStringLiteral("all_sec_c");
const QString kAllAccountsCaption = QStringLiteral("Все счета депо депонента");
const QString kAccountCaption_Order94Account = QStringLiteral("Номер счета депо");
const QString kAllSectionsCaption = QStringLiteral("Все типы разделов");
const QString kAccountId = QStringLiteral("depo_account_id");
const QString kSectionId = QStringLiteral("depo_account_section_id");
const QString kDocId_Order94Account = QStringLiteral("doc_id");
// Gives a row only when the account's type belongs to the group PASS. An unknown account and a
// type outside the group both come back as an empty result.
const QString kTypeGroupSql = QStringLiteral(
    "select r.type_group_code from accounts a join rmm_depo_acc_type_group r on r.type_code = a.account_type "
    "where a.account_code = :p0 and r.type_group_code = 'PASS'");

} // namespace

TOrder94DepoAccountForm::TOrder94DepoAccountForm(QWidget* parent)
    : TfrmDirectoryItemBase(parent), FSectionKeys(std::make_unique<TIndexList>())
{
    setObjectName(QStringLiteral("Order94DepoAccountForm"));
    setWindowTitle(QStringLiteral("Выбор счетов и разделов"));
    auto* grid = new QGridLayout();
    AllDeponentAccountsCheckBox = PageBuilder::CheckBox(pnBody, QStringLiteral("AllDeponentAccountsCheckBox"),
                                                        kAllAccountsCaption, kAllAccounts_Order94Account,
                                                        QStringLiteral("Y"), QStringLiteral("N"));
    DeponentAccountCodeEdit = PageBuilder::DialogCodeEdit(pnBody, QStringLiteral("DeponentAccountCodeEdit"),
                                                          kAccount_Order94Account, QStringLiteral("Счета"), QString(),
                                                          {{.field = "account_code", .caption = "Счёт"},
                                                           {.field = "account_type", .caption = "Тип счёта"},
                                                           {.field = "description", .caption = "Имя типа счёта"}},
                                                          12);
    AllSectionsCheckBox = PageBuilder::CheckBox(pnBody, QStringLiteral("AllSectionsCheckBox"), kAllSectionsCaption,
                                                kAllSections_Order94Account, QStringLiteral("Y"), QStringLiteral("N"));
    AccountSectionListFrame = new TOrder94DepoAccountSectionListFrame(pnBody);
    // The key list is handed over before it holds any key; SetDataSet puts the account and
    // document ids of the bound row into it.
    AccountSectionListFrame->SetIndexList(FSectionKeys.get());
    grid->addWidget(AllDeponentAccountsCheckBox, 0, 0, 1, 2);
    PageBuilder::GridRow(*grid, kAccountCaption_Order94Account, DeponentAccountCodeEdit);
    grid->addWidget(AllSectionsCheckBox, 2, 0, 1, 2);
    grid->addWidget(AccountSectionListFrame, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    Body()->addLayout(grid);
    // clicked comes from the user's action and not from a programmatic setChecked, so binding a
    // row does not raise the question about clearing sections. Both handlers read the flag from
    // the dataset, not from the check box, and so rely on the new value being there already.
    connect(AllDeponentAccountsCheckBox, &QCheckBox::clicked, this, [this] { AllDeponentAccountsChanged(); });
    connect(AllSectionsCheckBox, &QCheckBox::clicked, this, [this] { AllSectionsChanged(); });
    resize(520, 420);
    Prepare();
}

TOrder94DepoAccountForm::~TOrder94DepoAccountForm()
{
    // The section rows outlive the editor: they are shown unfiltered again.
    if (SectionRows && SectionRows->Active())
        SectionRows->SetFiltered(false);
}

// An empty string stands for no dataset, a closed one or one without rows, so a comparison with
// "Y" is false in each of these cases.
QString TOrder94DepoAccountForm::Flag(const QString& field) const
{
    const TDataSet* d = DataSource()->DataSet();
    return d && d->Active() && !d->IsEmpty() ? d->FieldByName(field).AsString() : QString();
}

// Gives 0 when there is no current row; SetDataSet then filters the sections by depo_account_id =
// 0.
int TOrder94DepoAccountForm::RowId() const
{
    const TDataSet* d = DataSource()->DataSet();
    return d && d->Active() && !d->IsEmpty() ? d->FieldByName(kAccountId).AsInteger() : 0;
}

void TOrder94DepoAccountForm::FilterSections(int accountId)
{
    // A row still in edit is settled first, then the old filter is lifted before its text changes.
    // For account row 7 the new text is "depo_account_id = 7".
    SectionRows->CheckBrowseMode();
    SectionRows->SetFiltered(false);
    SectionRows->SetFilter(QStringLiteral("%1 = %2").arg(kAccountId).arg(accountId));
    SectionRows->SetFiltered(true);
}

void TOrder94DepoAccountForm::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // A batch check binds without declaring: the account's check follows each row's flag.
    if (InBatchSyntaxCheck())
        DeclareAccountCheck();
    else {
        const TOrder94Lookup lookup = Order94AccountLookup(Depositor);
        DeponentAccountCodeEdit->SetBoundLookup(lookup.sql, {lookup.values.begin(), lookup.values.end()});
        DeponentAccountCodeEdit->CaptionDialog = lookup.caption;
    }
    // Without section rows, or with a null or closed account dataset, binding ends here, and the
    // section list and remembered types stay as they were.
    if (!SectionRows || !SectionRows->Active() || !DataSet || !DataSet->Active())
        return;
    const int id = RowId();
    FilterSections(id);
    // The types are read through the filter just set, so they are this row's alone. A batch check
    // edits nothing and needs no copy to go back to. The loop ends past the last row, hence the
    // return to the first.
    if (!InBatchSyntaxCheck()) {
        FSectionTypes.clear();
        for (SectionRows->First(); !SectionRows->Eof(); SectionRows->Next())
            FSectionTypes << SectionRows->FieldByName(QStringLiteral("sec_c")).AsString();
        SectionRows->First();
    }
    // CancelEdit reads both ids back from here, so it need not ask the account dataset, whose row
    // the base has cancelled by then.
    FSectionKeys->SetIndex(kAccountId, id);
    FSectionKeys->SetIndex(kDocId_Order94Account, DataSet->FieldByName(kDocId_Order94Account).AsInteger());
    // The list copies these three into the section editor each time that editor is updated, where
    // they narrow its lookup.
    AccountSectionListFrame->Account = Flag(kAccount_Order94Account).trimmed();
    AccountSectionListFrame->AllAccounts = Flag(kAllAccounts_Order94Account) == QLatin1String("Y");
    AccountSectionListFrame->Depositor = Depositor;
    AccountSectionListFrame->SetDataSet(SectionRows);
    AccountSectionListFrame->SetReadOnly(ReadOnly());
    ApplySectionLimits();
}

void TOrder94DepoAccountForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    // The 12 is the number the constructor also gives the code edit; the two have to change
    // together. This check holds whatever the flag says, while the required or disabled one
    // depends on it.
    Checks().AddCheck(kAccount_Order94Account, kAccountCaption_Order94Account, 12);
    DeclareAccountCheck();
}

void TOrder94DepoAccountForm::DeclareAccountCheck()
{
    // This runs again at each click of the flag, so both kinds are removed before one is declared.
    // Otherwise the account could end up required and disabled at once.
    Checks().DelChecks(kAccount_Order94Account, ctRequired);
    Checks().DelChecks(kAccount_Order94Account, ctDisabled);
    const bool all = Flag(kAllAccounts_Order94Account) == QLatin1String("Y");
    SetCheck(kAccount_Order94Account, kAccountCaption_Order94Account,
             Order94AccountCheck(all) == TOrder94AccountCheck::Required ? ctRequired : ctDisabled);
}

void TOrder94DepoAccountForm::AllDeponentAccountsChanged()
{
    // The section list hears of the flag too, as its editor's lookup depends on it. The edits are
    // marked last, when the new check is already declared.
    AccountSectionListFrame->AllAccounts = Flag(kAllAccounts_Order94Account) == QLatin1String("Y");
    DeclareAccountCheck();
    MarkEdits();
}

void TOrder94DepoAccountForm::AllSectionsChanged()
{
    const bool set = Flag(kAllSections_Order94Account) == QLatin1String("Y");
    const int rows = SectionRows && SectionRows->Active() ? SectionRows->RecordCount() : 0;
    // The dataset is filtered to this account row, so the count concerns its sections and not
    // those of the other accounts.
    if (Order94AskBeforeClearingSections(set, State() == ovsPresent && !ReadOnly(), rows)) {
        if (MsgYesNo(Order94ClearSectionsQuestion(), this)) {
            // Clearing is marked as a modification so that IsDataChanged reports it and CancelEdit
            // puts the removed types back.
            AccountSectionListFrame->ClearList();
            AccountSectionListFrame->SetModified(true);
        } else {
            // A refusal takes the flag back to "N" and keeps the rows. The limits below read the
            // flag afresh, so they follow the answer and not the click.
            DataSource()->DataSet()->FieldByName(kAllSections_Order94Account).SetAsString(QStringLiteral("N"));
        }
    }
    ApplySectionLimits();
}

void TOrder94DepoAccountForm::ApplySectionLimits()
{
    const TOrder94SectionLimits limits = Order94SectionLimits(Flag(kAllSections_Order94Account) == QLatin1String("Y"));
    AccountSectionListFrame->SetMinEntries(limits.minEntries);
    AccountSectionListFrame->SetMaxEntries(limits.maxEntries);
}

void TOrder94DepoAccountForm::AddError(const QString& text, QWidget* control)
{
    OrderSyntaxChecker().AddErrorInList(etError, text, kNoPage, control);
}

bool TOrder94DepoAccountForm::SyntaxCheck()
{
    // Both checks run before their results are joined, so a failure in the first does not hide the
    // errors of the second.
    const bool declared = TfrmDirectoryItemBase::SyntaxCheck();
    const bool sections = AccountSectionListFrame->SyntaxCheck();
    TDataSet* d = DataSource()->DataSet();
    if (d && d->Active() && !d->IsEmpty()) {
        const QString account = d->FieldByName(kAccount_Order94Account).AsString().trimmed();
        const bool all = d->FieldByName(kAllAccounts_Order94Account).AsString() == QLatin1String("Y");
        // IsKeyUnique compares by the columns named in FKeyFields. They are set for the one call
        // and cleared after it, so that the next key or a later check does not start from them.
        const auto unique = [this](const QString& keys) {
            FKeyFields = keys;
            const bool result = IsKeyUnique();
            FKeyFields.clear();
            return result;
        };
        // An empty account is no key: two rows with the account left blank would otherwise be
        // reported as repeating each other.
        if (!account.isEmpty() && !unique(QStringLiteral("doc_id;dep_acc_c")))
            AddError(Order94RepeatedAccountMessage(account), DeponentAccountCodeEdit);
        // Compared only when the flag is "Y". Two rows for different accounts both hold "N" in the
        // same document, which is no repetition; two rows holding "Y" are.
        if (all && !unique(QStringLiteral("doc_id;all_depo_acc_c")))
            AddError(Order94RepeatedFlagMessage(kAllAccountsCaption), AllDeponentAccountsCheckBox);
        if (!all && !account.isEmpty()) {
            TKVBADOQuery group(ThreadDU().prior());
            group.SetSQLText(kTypeGroupSql);
            group.ParamByName(QStringLiteral("p0")).Value = account;
            group.Open();
            // An empty result becomes an empty group code, and Order94AccountTypeAllowed decides
            // on it.
            const QString found = group.IsEmpty() ? QString() : group.FieldByName(QStringLiteral("type_group_code")).AsString();
            if (!Order94AccountTypeAllowed(all, account, found))
                AddError(Order94AccountTypeMessage(account), DeponentAccountCodeEdit);
        }
        // A click on the flag offers to clear the sections, but a row loaded with both the flag
        // and sections never passes through that click, so the pair is tested here as well.
        const int rows = SectionRows && SectionRows->Active() ? SectionRows->RecordCount() : 0;
        if (d->FieldByName(kAllSections_Order94Account).AsString() == QLatin1String("Y") && rows > 0)
            AddError(Order94SectionsWithAllMessage(kAllSectionsCaption), AccountSectionListFrame->grid);
    }
    // Errors added by the row comparisons change neither declared nor sections; the count of the
    // error list is what carries them into the result.
    return declared && sections && OrderSyntaxChecker().ListError().Count() == 0;
}

bool TOrder94DepoAccountForm::IsDataChanged()
{
    // The section list keeps its own modified mark, so a change to the sections alone counts too.
    return TfrmDirectoryItemBase::IsDataChanged() || AccountSectionListFrame->Modified();
}

void TOrder94DepoAccountForm::CancelEdit()
{
    TfrmDirectoryItemBase::CancelEdit();
    // An untouched list is left alone, and its rows keep their ids.
    if (!AccountSectionListFrame->Modified() || !SectionRows || !SectionRows->Active())
        return;
    // The rows added since are seen by the filter again before they go.
    FilterSections(FSectionKeys->GetIndex(kAccountId));
    DeleteAllRecords(*SectionRows);
    // Only sec_c was remembered, so each type returns as a new row: two remembered types give two
    // appended rows with fresh section ids. The account id has to be the filtered one, or the row
    // would drop out of the list.
    for (const QString& type : std::as_const(FSectionTypes)) {
        SectionRows->Append();
        SectionRows->FieldByName(kDocId_Order94Account).SetAsInteger(FSectionKeys->GetIndex(kDocId_Order94Account));
        SectionRows->FieldByName(kAccountId).SetAsInteger(FSectionKeys->GetIndex(kAccountId));
        SectionRows->FieldByName(kSectionId)
            .SetAsInteger(GetCounterList()->GetNextID(QStringLiteral("order94_account_section_id")));
        SectionRows->FieldByName(QStringLiteral("sec_c")).SetAsString(type);
        SectionRows->Post();
    }
    // Lowered last, so a second cancel does not rebuild the rows again.
    AccountSectionListFrame->SetModified(false);
}

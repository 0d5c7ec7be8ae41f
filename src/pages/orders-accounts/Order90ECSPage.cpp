/*
 * Runs the body of an order that opens or closes a section, adding a depositor, an action and a
 * list of bank accounts to the order 90 page. Opening loads the base body first, then the bank
 * accounts, then applies the action, which later clicks read from Faction. Account changes wait in
 * a batch query, with FAccountsModified as their flag. Saving sends that batch before the base
 * class saves its sections and body, and a failure puts the pending rows and the flag back.
 */
#include "pages/orders-accounts/Order90ECSPage.h"

#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/window/AddSection.h"
#include "pages/orders-accounts/InputQueryForm.h"
#include "pages/orders-accounts/OrderRowsFrame.h"
#include "pages/orders-accounts/QuestionnaireOrderRules.h"

#include <QToolButton>

namespace {

const QString kBankAcc_Order90ECSPage = QStringLiteral("bank_acc");
const QString kAction_Order90ECSPage = QStringLiteral("action");

} // namespace

// The control names must match those in the 90ECS_1 page table. The signals of frmSections are
// connected by the base constructor, so just the bank accounts' frame is wired here.
TfrmOrder90ECSPage::TfrmOrder90ECSPage(TPageDescription description, QWidget* parent)
    : TfrmOrder90Page(std::move(description), parent), FBankAccounts(std::make_unique<TKVBBatchQuery>())
{
    ceDeponentCode = Control<TDBCodeEdit>(QStringLiteral("ceDeponentCode"));
    edBase = Control<TDBCodeEdit>(QStringLiteral("edBase"));
    ActionComboBox = Control<TDBComboBox>(QStringLiteral("ActionComboBox"));
    frmBankAccounts = Control<TOrderRowsFrame>(QStringLiteral("frmBankAccounts"));
    FBankAccounts->SetName(QStringLiteral("qrBankAccounts"));
    connect(frmBankAccounts, &TOrderRowsFrame::AddClicked, this, &TfrmOrder90ECSPage::AccountBtnAddClick);
    connect(frmBankAccounts, &TOrderRowsFrame::EditClicked, this, &TfrmOrder90ECSPage::AccountBtnEditClick);
    connect(frmBankAccounts, &TOrderRowsFrame::DelClicked, this, &TfrmOrder90ECSPage::AccountBtnDelClick);
    connect(ActionComboBox, &QComboBox::activated, this, &TfrmOrder90ECSPage::ActionComboBoxChange);
    connect(ceDeponentCode, &TCodeEdit::CodeExit, this, &TfrmOrder90ECSPage::ceDeponentCodeChange);
}

// The query is a member and is destroyed before the base class part, where Qt deletes child
// widgets. The grid must release it first or keep a pointer to a dead dataset.
TfrmOrder90ECSPage::~TfrmOrder90ECSPage()
{
    Unhook();
    frmBankAccounts->Grid->SetDataSet(nullptr);
}

QString TfrmOrder90ECSPage::Action() const
{
    return tblOrder().Active() ? tblOrder().FieldByName(kAction_Order90ECSPage).AsString() : QString();
}

// Binds :p0 of the account lookup to one depositor and remembers that depositor in FDeponent. The
// empty short_name column is selected because the lookup's description names it as the name field.
void TfrmOrder90ECSPage::BindAccountLookup(const QString& depositor)
{
    FDeponent = depositor;
    edDepoAcc->SetBoundLookup(
        QStringLiteral("select a.account_code, '' short_name from accounts a where a.person_code = :p0 order by 1"),
        {depositor});
}

void TfrmOrder90ECSPage::OpenBodyOrder(int ADocID)
{
    TfrmOrder90Page::OpenBodyOrder(ADocID);
    BindAccountLookup(ceDeponentCode->Text());
    TKVBBatchQuery& accounts = qrBankAccounts();
    accounts.Close();
    accounts.SetConnection(ThreadDU().prior());
    accounts.SetSQLText(
        QStringLiteral("select row_id, doc_id, bank_acc from o90ecs_bank_accounts where doc_id = :doc_id"));
    accounts.ParamByName(QStringLiteral("doc_id")).Value = ADocID;
    accounts.SetUniqueTable(QStringLiteral("o90ecs_bank_accounts"));
    accounts.SetKeyFields(QStringLiteral("row_id"));
    accounts.SetLockType(OrderReadOnly() ? ltReadOnly : ltBatchOptimistic);
    accounts.Open();
    frmBankAccounts->ShowRows(&accounts, {kBankAcc_Order90ECSPage, QStringLiteral("Номер банковского счета в КВБ")});
    FAccountsModified = false;
    const bool readOnly = OrderReadOnly();
    for (TDBCodeEdit* edit : {ceDeponentCode, edDepoAcc, edBase})
        edit->SetReadOnly(readOnly);
    ActionComboBox->setEnabled(!readOnly);
    // Follows the reset of the flag on purpose: an editable closing order that still has bank
    // accounts loses them here and counts as modified at once.
    ApplyActionState();
    // The base call has put its own version into FAnketVersion, so this must come after it.
    FAnketVersion = 5;
}

// Keeps the list to one section: adding is enabled while it is empty, disabled once a row exists
// and enabled again after that row is deleted.
void TfrmOrder90ECSPage::UpdateSectionButtons()
{
    const bool editable = !OrderReadOnly();
    frmSections->btAdd->setEnabled(editable && qrSections().Active() && qrSections().IsEmpty());
    frmSections->btDel->setEnabled(editable);
}

void TfrmOrder90ECSPage::ApplyActionState()
{
    Faction = Action();
    const bool opening = Faction == kEcsOpening;
    frmBankAccounts->setEnabled(opening);
    // Stays enabled in a read-only opening order, where AccountBtnEditClick shows the number
    // without writing it.
    frmBankAccounts->btEdit->setEnabled(opening);
    frmBankAccounts->btAdd->setEnabled(EcsBankAccountsEditable(Faction, OrderReadOnly()));
    frmBankAccounts->btDel->setEnabled(EcsBankAccountsEditable(Faction, OrderReadOnly()));
    if (OrderReadOnly() || Faction != kEcsClosing)
        return;
    DeleteAllBankAccounts();
    // A closed section sends no questionnaire.
    for (TDataSet* rows : {static_cast<TDataSet*>(&qrOnlySections()), static_cast<TDataSet*>(&qrSections())}) {
        if (!rows->Active())
            continue;
        // The rows to be written and the rows shown hold separate copies of the mode, so both are
        // cleared. Null modes are skipped, so FSectModified is set just for a real change.
        for (rows->First(); !rows->Eof(); rows->Next()) {
            TField& change = rows->FieldByName(QStringLiteral("change"));
            if (change.IsNull())
                continue;
            rows->Edit();
            change.Clear();
            rows->Post();
            FSectModified = true;
        }
    }
}

// The deletions stay pending in the batch, so cancelling the order brings the rows back. Read-only
// is not tested here; the caller must have done so.
void TfrmOrder90ECSPage::DeleteAllBankAccounts()
{
    TKVBBatchQuery& accounts = qrBankAccounts();
    if (!accounts.Active())
        return;
    while (!accounts.IsEmpty()) {
        accounts.First();
        accounts.Delete();
        FAccountsModified = true;
    }
}

void TfrmOrder90ECSPage::ActionComboBoxChange()
{
    const QString chosen = Action();
    // Qt's activated signal also fires when the same item is chosen again, and Faction still holds
    // the action applied last.
    if (chosen == Faction)
        return;
    // Asks before accounts are lost. A refusal writes the opening action back, so ApplyActionState
    // below reads that and deletes nothing.
    if (chosen == kEcsClosing && qrBankAccounts().Active() && !qrBankAccounts().IsEmpty()
        && !MsgYesNo(EcsClosingQuestion(), ActionComboBox)) {
        tblOrder().Edit();
        tblOrder().FieldByName(kAction_Order90ECSPage).SetAsString(kEcsOpening);
    }
    ApplyActionState();
}

void TfrmOrder90ECSPage::ceDeponentCodeChange()
{
    const QString depositor = ceDeponentCode->Text();
    if (depositor == FDeponent)
        return;
    BindAccountLookup(depositor);
    // The account entered so far belongs to the former depositor, so it is cleared for a new
    // choice.
    if (tblOrder().Active() && !OrderReadOnly()) {
        tblOrder().Edit();
        tblOrder().FieldByName(QStringLiteral("depo_acc_c")).SetAsString(QString());
    }
}

void TfrmOrder90ECSPage::AccountBtnAddClick()
{
    TKVBBatchQuery& accounts = qrBankAccounts();
    if (!EcsBankAccountsEditable(Faction, OrderReadOnly()) || !accounts.Active())
        return;
    QString number;
    if (!TfrmInputQuery::InputQueryEx(QStringLiteral("Банковский счёт"), QStringLiteral("Укажите номер счёта"), number,
                                      kBankAccountLength, 0, true))
        return;
    accounts.Append();
    accounts.FieldByName(QStringLiteral("doc_id")).SetAsInteger(DocID);
    accounts.FieldByName(kBankAcc_Order90ECSPage).SetAsString(number);
    accounts.Post();
    FAccountsModified = true;
}

void TfrmOrder90ECSPage::AccountBtnEditClick()
{
    TKVBBatchQuery& accounts = qrBankAccounts();
    if (!accounts.Active() || accounts.IsEmpty())
        return;
    QString number = accounts.FieldByName(kBankAcc_Order90ECSPage).AsString();
    // Read-only is tested after the dialog, so the number can still be looked at but not changed.
    if (!TfrmInputQuery::InputQueryEx(QStringLiteral("Банковский счёт"), QStringLiteral("Укажите номер счёта"), number,
                                      kBankAccountLength, 0, true)
        || OrderReadOnly())
        return;
    accounts.Edit();
    accounts.FieldByName(kBankAcc_Order90ECSPage).SetAsString(number);
    accounts.Post();
    FAccountsModified = true;
}

void TfrmOrder90ECSPage::AccountBtnDelClick()
{
    TKVBBatchQuery& accounts = qrBankAccounts();
    if (!EcsBankAccountsEditable(Faction, OrderReadOnly()) || !accounts.Active() || accounts.IsEmpty())
        return;
    if (!MsgYesNo(DeleteBankAccountQuestion(accounts.FieldByName(kBankAcc_Order90ECSPage).AsString()),
                  frmBankAccounts->Grid))
        return;
    accounts.Delete();
    FAccountsModified = true;
}

// Reached from both the add and the edit button of the base class. Closing disables the dialog's
// action, in line with ApplyActionState clearing the mode.
void TfrmOrder90ECSPage::EditSection()
{
    TAddSectionCodeEditForm dialog(this);
    dialog.SetActionEnabled(Faction != kEcsClosing);
    EditSectionInDialog(qrSections(), qrOnlySections(), *this, DepoAccount(), OrderReadOnly(), dialog);
}

// A code that fails the base class's character test is not looked up. Otherwise a result of 0 for
// its type reports the error on that row.
bool TfrmOrder90ECSPage::CheckSectionRow()
{
    if (!TfrmOrder90Page::CheckSectionRow())
        return false;
    const QString code = qrSections().FieldByName(QStringLiteral("section_co")).AsString();
    const QString type = EcsSectionType(code);
    TPooledQuery pooled;
    TKVBQuery& found = pooled.Open(EcsSectionTypeSql(), {type});
    if (found.Fields(0).AsInteger() > 0)
        return true;
    AddGridRowError(EcsSectionTypeMessage(type), frmSections->Grid, {code}, QStringLiteral("section_co"));
    return false;
}

// Length and repetition are tested apart, so one number can report both. With rows A, A, B the
// first A counts 2, is reported and remembered; the second A is found in FFoundBankAccounts and
// not counted again; B counts 1.
bool TfrmOrder90ECSPage::CheckBankAccountRow()
{
    TKVBBatchQuery& accounts = qrBankAccounts();
    const QString number = accounts.FieldByName(kBankAcc_Order90ECSPage).AsString();
    const QVariantList key{accounts.FieldByName(QStringLiteral("row_id")).Value()};
    bool valid = true;
    if (!BankAccountLengthValid(number)) {
        AddGridRowError(BankAccountLengthMessage(number), frmBankAccounts->Grid, key, QStringLiteral("row_id"));
        valid = false;
    }
    if (FFoundBankAccounts.contains(number))
        return valid;
    int count = 0;
    // Rows are read by index because SyntaxCheck is walking the same query with its cursor. The
    // current row is counted too, hence the limit of 1.
    for (int row = 0; row < accounts.RecordCount(); ++row)
        if (accounts.ValueAt(row, accounts.FieldByName(kBankAcc_Order90ECSPage).Index()).toString() == number)
            ++count;
    if (count > 1) {
        FFoundBankAccounts.insert(number);
        AddGridRowError(RepeatedBankAccountMessage(number), frmBankAccounts->Grid, key, QStringLiteral("row_id"));
        valid = false;
    }
    return valid;
}

// Errors gather in the shared checker, so the results of the single checks are not needed. Bank
// accounts are tested for an opening order alone.
TErrorType TfrmOrder90ECSPage::SyntaxCheck(int ADocID)
{
    TfrmOrder90Page::SyntaxCheck(ADocID);
    if (Action() != kEcsOpening)
        return OrderSyntaxChecker().CheckResult();
    TKVBBatchQuery& accounts = qrBankAccounts();
    accounts.CheckBrowseMode();
    if (accounts.IsEmpty()) {
        AddError(NoBankAccountMessage(), frmBankAccounts->Grid);
        return OrderSyntaxChecker().CheckResult();
    }
    // Without this, a second check would pass over the repeats that the first one reported.
    FFoundBankAccounts.clear();
    const TBookmark current = accounts.GetBookmark();
    for (accounts.First(); !accounts.Eof(); accounts.Next())
        CheckBankAccountRow();
    if (accounts.BookmarkValid(current))
        accounts.GotoBookmark(current);
    return OrderSyntaxChecker().CheckResult();
}

// The batch state and the flag are taken before UpdateBatch, while the changes are still pending,
// so that the catch block can bring them back.
void TfrmOrder90ECSPage::UpdateEdit()
{
    TKVBBatchQuery& accounts = qrBankAccounts();
    const bool writes = accounts.Active() && accounts.LockType() != ltReadOnly;
    std::vector<TKVBBatchQuery*> details;
    if (writes)
        details.push_back(&accounts);
    TBatchState pending(details);
    const bool modified = FAccountsModified;
    try {
        if (writes)
            accounts.UpdateBatch(arAll);
        FAccountsModified = false;
        TfrmOrder90Page::UpdateEdit();
    } catch (...) {
        // An error from the base class arrives here after that class has restored its own rows;
        // the rethrow passes it on to the caller.
        pending.Restore();
        FAccountsModified = modified;
        throw;
    }
}

void TfrmOrder90ECSPage::CancelEdit()
{
    if (qrBankAccounts().Active())
        qrBankAccounts().CancelBatch();
    FAccountsModified = false;
    TfrmOrder90Page::CancelEdit();
    // Read after the base cancel, because the action comes from the body table.
    Faction = Action();
}

bool TfrmOrder90ECSPage::IsModified()
{
    return TfrmOrder90Page::IsModified() || FAccountsModified;
}

void TfrmOrder90ECSPage::CloseData()
{
    frmBankAccounts->Grid->SetDataSet(nullptr);
    if (qrBankAccounts().Active())
        qrBankAccounts().Close();
    TfrmOrder90Page::CloseData();
}

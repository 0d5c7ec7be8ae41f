/*
 * Runs the order's page: its body, the account rows and the section rows of all those accounts.
 * The page owns both row sets and lends the section dataset to the account list, whose editor
 * filters it to one account at a time. Edits to the rows stay pending in their batches until
 * UpdateEdit writes them or CancelEdit drops them.
 */
#include "pages/orders-accounts/Order94Page.h"

#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/forms/PageRowList.h"
#include "pages/orders-accounts/Order94DepoAccountListFrame.h"
#include "pages/orders-accounts/Order94Pages.h"
#include "pages/orders-accounts/Order94Rules.h"

namespace {

const QString kAccountsSql_Order94Page =
    QStringLiteral("select * from order94_depo_account where doc_id = :doc_id order by depo_account_id");
const QString kSectionsSql_Order94Page = QStringLiteral(
    "select * from order94_depo_account_section where doc_id = :doc_id order by depo_account_id, "
    "depo_account_section_id");
const QString kDepositor_Order94Page = QStringLiteral("deponent_c");

class TOrder94PageRules final : public IPageRules
{
public:
    void Defaulted(TfrmDescribedPage& page) const override
    {
        page.SetFieldDefault(kDepositor_Order94Page, GetOwnCode());
    }
};

} // namespace

const IPageRules& Order94PageRules()
{
    // The page table takes this object's address while its own file is being initialised. A
    // function static is built on first call, so the order in which files are initialised does not
    // matter.
    static const TOrder94PageRules rules;
    return rules;
}

TfrmOrder94View1::TfrmOrder94View1(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent), FSections(std::make_unique<TKVBBatchQuery>())
{
    // Found by name, which must equal the name of the frame's field in the page description.
    DepoAccountListFrame = Control<TOrder94DepoAccountListFrame>(QStringLiteral("DepoAccountListFrame"));
    FAccounts = std::make_unique<TPageRowList>(*DepoAccountListFrame, QStringLiteral("DepoAccountsQuery"),
                                               QStringLiteral("depo_account_id"), kAccountsSql_Order94Page);
    FSections->SetName(QStringLiteral("DepoAccountSectionTypesQuery"));
    FSections->SetKeyFields(QStringLiteral("depo_account_section_id"));
    DepoAccountListFrame->SectionRows = FSections.get();
    DepoAccountListFrame->Body = &tblOrder();
}

TfrmOrder94View1::~TfrmOrder94View1()
{
    // Done before closing, while the page's members still exist. An exception must not leave a
    // destructor, as that would end the program.
    Unhook();
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

TKVBBatchQuery& TfrmOrder94View1::DepoAccountsQuery() const
{
    return FAccounts->Rows();
}

void TfrmOrder94View1::OpenFrames(int ADocID)
{
    TKVBBatchQuery& sections = *FSections;
    // The sections are opened ahead of the accounts, so the account list finds them active once it
    // has rows. One query brings the sections of the whole order, not of a single account.
    sections.Close();
    sections.SetConnection(ThreadDU().prior());
    sections.SetLockType(OrderReadOnly() ? ltReadOnly : ltBatchOptimistic);
    sections.SetSQLText(kSectionsSql_Order94Page);
    sections.ParamByName(QStringLiteral("doc_id")).Value = ADocID;
    sections.Open();
    FAccounts->Open(ADocID, OrderReadOnly());
    DepoAccountListFrame->SetMinEntries(1);
}

TErrorType TfrmOrder94View1::SyntaxCheck(int ADocID)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // Marks where this page's errors begin. The row editors add theirs with no page, and
    // ChangePageIndex below assigns them to this one, so it has to follow the account list's
    // check.
    checker.RememberErrorIndex();
    TfrmDescribedPage::SyntaxCheck(ADocID);
    const TKVBBatchQuery& body = tblOrder();
    const QString depositor =
        body.Active() && !body.IsEmpty() ? body.FieldByName(kDepositor_Order94Page).AsString() : QString();
    if (!Order94TextAllowed(depositor))
        AddError(Order94InvalidCharsMessage(QStringLiteral("Депонент")), Control(QStringLiteral("DeponentEdit")));
    const bool accountsPassed = DepoAccountListFrame->SyntaxCheck();
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    return accountsPassed ? checker.CheckResult() : etError;
}

void TfrmOrder94View1::UpdateEdit()
{
    // The body first, then the section rows, then the accounts; a failure
    // leaves both lists' pending rows for the user to save again.
    TfrmDescribedPage::UpdateEdit();
    // Both batches are captured before either is written, so a failure in the accounts also brings
    // back the section changes already sent.
    TBatchState pending({FSections.get(), &FAccounts->Rows()});
    try {
        if (FSections->Active()) {
            FSections->CheckBrowseMode();
            // The account editor may have left the filter on one account; it is lifted so that the
            // sections of every account are written.
            FSections->SetFiltered(false);
            FSections->UpdateBatch();
        }
        FAccounts->Save();
    } catch (...) {
        pending.Restore();
        throw;
    }
}

void TfrmOrder94View1::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    if (FSections->Active()) {
        // The row in edit is dropped first, then the changes already posted to the batch.
        FSections->Cancel();
        FSections->CancelBatch();
    }
    FAccounts->Cancel();
}

void TfrmOrder94View1::CloseData()
{
    TfrmDescribedPage::CloseData();
    if (FSections && FSections->Active())
        FSections->Close();
    if (FAccounts)
        FAccounts->Close();
}

bool TfrmOrder94View1::IsModified()
{
    // Section changes sit in their own dataset, which the account rows' modified mark does not
    // cover.
    return TfrmDescribedPage::IsModified() || FAccounts->Modified()
           || (FSections->Active() && FSections->HasPendingChanges());
}

/*
 * Runs the order 97 page: opens three queries for one document, gives them to two list frames and
 * carries them through checking, saving, cancelling and closing. The base class looks after the
 * body, and the overrides add the lists' part to its work. Edits collect in the batch queries
 * until UpdateEdit writes them, so IsModified has to ask the body, the frames and the queries
 * alike. Either frame may be absent and is tested before use. The initiator is read from the
 * shared document parameters when the rows open and again on each entry to the page.
 */
#include "pages/orders-operations/reports97/Order97Page.h"

#include "core/data/DU.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/ControlRoutines.h"
#include "pages/orders-operations/reports97/Order97ChangeRulesFrame.h"
#include "pages/orders-operations/reports97/Order97Rules.h"
#include "pages/orders-operations/reports97/Order97SwiftReportsFrame.h"

namespace {

const QString kReceiver_Order97Page = QStringLiteral("ReceiverEdit");
// The names and the addresses are expressions of the statements: shown, never written.
const QString kRulesSql_Order97Page = QStringLiteral(
    "select r.*, cast(null as varchar(200)) as report_type_name, cast(null as varchar(200)) as instr_type_name, "
    "cast(null as varchar(200)) as reciv_name, cast(null as varchar(999)) as emails_text "
    "from order97_change_rule r where r.doc_id = :doc_id order by r.priority, r.order_change_rule_id");
// The order by email_id also fixes the order in which the rules grid joins a rule's addresses.
const QString kEmailsSql_Order97Page =
    QStringLiteral("select e.* from order_emails e where e.doc_id = :doc_id order by e.email_id");
const QString kSwiftSql_Order97Page = QStringLiteral(
    "select s.*, cast(null as varchar(200)) as s_report_type_name, cast(null as varchar(200)) as s_instr_type_name, "
    "cast(null as varchar(210)) as s_swift_type_name, cast(null as varchar(210)) as s_sabst_swift_type_name "
    "from order97_swift_report s where s.doc_id = :doc_id order by s.s_priority, s.order_swift_report_id");

// Closes the query first, so the same object can be opened again for another document or with
// another lock type. Under the batch lock, posted rows stay in memory until UpdateBatch; a
// read-only order gets a read-only lock.
void OpenRows_Order97Page(TKVBBatchQuery& q, const QString& sql, int docId, bool readOnly)
{
    q.Close();
    q.SetConnection(ThreadDU().prior());
    q.SetLockType(readOnly ? ltReadOnly : ltBatchOptimistic);
    q.SetSQLText(sql);
    q.ParamByName(QStringLiteral("doc_id")).Value = docId;
    q.Open();
}

class TOrder97PageRules : public IPageRules
{
public:
    void CrossCheck(TfrmDescribedPage& page) const override
    {
        QWidget* receiver = page.Control(kReceiver_Order97Page);
        // A page without the receiver control passes. The error carries the control it belongs to.
        if (receiver && !Order97TextAllowed(GetTextFromComponent(receiver), kO97ReceiverChars))
            page.AddError(Order97InvalidCharsMessage(QStringLiteral("Получатель отчетов")), receiver);
    }
};

} // namespace

const IPageRules& Order97PageRules()
{
    // The page table in Order97Pages.cpp keeps this object's address and is itself filled at
    // start-up. A local static exists from the first call on, whichever source file is initialised
    // first.
    static const TOrder97PageRules rules;
    return rules;
}

TfrmOrder97View1::TfrmOrder97View1(TPageDescription description)
    : TfrmDescribedPage(std::move(description))
    , FRulesFrame(Control<TOrder97ChangeRulesFrame>(QStringLiteral("ChangeRulesFrame")))
    , FSwiftFrame(Control<TOrder97SwiftReportsFrame>(QStringLiteral("SwiftReportsFrame")))
    , FRulesQr(std::make_unique<TKVBBatchQuery>())
    , FEmailsQr(std::make_unique<TKVBBatchQuery>())
    , FSwiftQr(std::make_unique<TKVBBatchQuery>())
    , FRulesIndexList(std::make_unique<TIndexList>())
    , FSwiftIndexList(std::make_unique<TIndexList>())
{
    FRulesQr->SetName(QStringLiteral("ChangeRulesQr"));
    FRulesQr->SetKeyFields(QStringLiteral("order_change_rule_id"));
    FEmailsQr->SetName(QStringLiteral("EmailsQr"));
    FEmailsQr->SetKeyFields(QStringLiteral("email_id"));
    FSwiftQr->SetName(QStringLiteral("SwiftReportsQr"));
    FSwiftQr->SetKeyFields(QStringLiteral("order_swift_report_id"));
}

TfrmOrder97View1::~TfrmOrder97View1()
{
    // Closing the body shows every control empty; the rules must not hear of it.
    Unhook();
    // An exception leaving a destructor would end the program. The queries are still alive here,
    // as members are destroyed only after this body.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

void TfrmOrder97View1::HandInitiator()
{
    // Without a parameter store the initiator is empty, and that empty value replaces the frames'
    // earlier one.
    const QString initiator = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Initiator")).trimmed() : QString();
    if (FRulesFrame)
        FRulesFrame->FInitiatorCode = initiator;
    if (FSwiftFrame)
        FSwiftFrame->FInitiatorCode = initiator;
}

void TfrmOrder97View1::OpenFrames(int ADocID)
{
    const bool readOnly = OrderReadOnly();
    OpenRows_Order97Page(*FRulesQr, kRulesSql_Order97Page, ADocID, readOnly);
    OpenRows_Order97Page(*FEmailsQr, kEmailsSql_Order97Page, ADocID, readOnly);
    OpenRows_Order97Page(*FSwiftQr, kSwiftSql_Order97Page, ADocID, readOnly);
    FRulesIndexList->SetIndex(QStringLiteral("doc_id"), ADocID);
    FSwiftIndexList->SetIndex(QStringLiteral("doc_id"), ADocID);
    HandInitiator();
    // The up, down, priority and copy buttons follow the selected row.
    const auto follow = [](TKVBBatchQuery& rows, TOrder97PriorityList* list) {
        if (!list)
            return;
        rows.AfterScroll = [list](TDataSet&) { list->UpdateButtons(); };
        rows.AfterPost = [list](TDataSet&) { list->UpdateButtons(); };
    };
    follow(*FRulesQr, FRulesFrame);
    follow(*FSwiftQr, FSwiftFrame);
    if (FRulesFrame) {
        FRulesFrame->SetIndexList(FRulesIndexList.get());
        // Set before SetDataSet, so the address column has its source by the time the rules are
        // attached.
        FRulesFrame->FEmailDataSet = FEmailsQr.get();
        FRulesFrame->SetDataSet(FRulesQr.get());
        FRulesFrame->SetReadOnly(readOnly);
    }
    if (FSwiftFrame) {
        FSwiftFrame->SetIndexList(FSwiftIndexList.get());
        FSwiftFrame->SetDataSet(FSwiftQr.get());
        FSwiftFrame->SetReadOnly(readOnly);
    }
}

void TfrmOrder97View1::OnPageEnter()
{
    TfrmDescribedPage::OnPageEnter();
    // The initiator may have changed since the rows were opened; reading it again gives both
    // frames the present value.
    HandInitiator();
}

TErrorType TfrmOrder97View1::SyntaxCheck(int ADocID)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.RememberErrorIndex();
    // The count is compared after the base check alone, so bodyHolds speaks only for the body.
    // Anything the base adds to the list counts as a failure.
    const int before = checker.ListError().Count();
    TErrorType result = TfrmDescribedPage::SyntaxCheck(ADocID);
    const bool bodyHolds = checker.ListError().Count() == before;
    // A changed page stores its priorities 1..n in list order.
    if (IsModified() && !OrderReadOnly()) {
        if (FRulesFrame)
            FRulesFrame->SetPriorities();
        if (FSwiftFrame)
            FSwiftFrame->SetPriorities();
    }
    // Both results are taken before they are combined; a single condition would skip the SWIFT
    // check once the rules failed, and its errors would not be listed.
    const bool rulesHold = !FRulesFrame || FRulesFrame->SyntaxCheck();
    const bool swiftHolds = !FSwiftFrame || FSwiftFrame->SyntaxCheck();
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    if (!bodyHolds || !rulesHold || !swiftHolds)
        result = etError;
    return result;
}

void TfrmOrder97View1::UpdateEdit()
{
    // The body, then the addresses (every rule's), the rules and the SWIFT settings.
    TfrmDescribedPage::UpdateEdit();
    if (FEmailsQr->Active()) {
        // With the filter off, the batch covers the addresses of all the rules and not just those
        // last shown.
        FEmailsQr->SetFiltered(false);
        FEmailsQr->UpdateBatch();
    }
    if (FRulesQr->Active())
        FRulesQr->UpdateBatch();
    if (FSwiftQr->Active())
        FSwiftQr->UpdateBatch();
    // The marks are cleared only after all the writes. If one throws, they stay set and the page
    // still counts as modified.
    if (FRulesFrame)
        FRulesFrame->SetModified(false);
    if (FSwiftFrame)
        FSwiftFrame->SetModified(false);
}

void TfrmOrder97View1::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    for (TKVBBatchQuery* q : {FEmailsQr.get(), FRulesQr.get(), FSwiftQr.get()})
        if (q->Active()) {
            // Cancel drops the row being edited, then CancelBatch drops the rows already posted
            // but not written.
            q->Cancel();
            q->CancelBatch();
        }
    if (FRulesFrame)
        FRulesFrame->SetModified(false);
    if (FSwiftFrame)
        FSwiftFrame->SetModified(false);
}

void TfrmOrder97View1::CloseData()
{
    // The queries are closed but not destroyed, so the frames' pointers to them stay valid;
    // EmailsText, for one, tests for an open dataset.
    TfrmDescribedPage::CloseData();
    FRulesQr->Close();
    FEmailsQr->Close();
    FSwiftQr->Close();
}

bool TfrmOrder97View1::IsModified()
{
    // A closed query has nothing pending. The addresses have no frame of their own, so their query
    // is asked directly.
    const auto pending = [](const TKVBBatchQuery& q) { return q.Active() && q.HasPendingChanges(); };
    return TfrmDescribedPage::IsModified() || (FRulesFrame && FRulesFrame->Modified()) ||
           (FSwiftFrame && FSwiftFrame->Modified()) || pending(*FRulesQr) || pending(*FEmailsQr) ||
           pending(*FSwiftQr);
}

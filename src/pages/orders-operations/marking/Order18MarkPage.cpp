/*
 * Binds the marking order's page to its two row sets. OpenFrames runs both queries for one
 * document id and hands them, with the index list and the participant's code, to the frame that
 * shows them; later checks, writes, cancels and closes go to the described body first and to the
 * rows after it. Edits live in the queries' batches until UpdateEdit, so the queries, the frame's
 * flag and the body together decide whether the page is modified. The format 2 page adds file
 * drop, open only between entering and leaving the page.
 */
#include "pages/orders-operations/marking/Order18MarkPage.h"

#include "core/data/DU.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/window/EditOrder.h"
#include "pages/orders-operations/Order18Rules.h"
#include "pages/orders-operations/marking/Order18MARKMarkupsV2Frame.h"
#include "pages/orders-operations/marking/Order18MarkRules.h"

namespace {

const QString kDeponent_Order18MarkPage = QStringLiteral("DeponentCodeEdit");
// The security's name is an expression of the rows' statement: shown, never written.
const QString kMarkupsSql_Order18MarkPage =
    QStringLiteral("select m.*, cast(null as varchar(254)) as security_name from order18m_markup m "
                   "where m.doc_id = :doc_id order by m.order_markup_id");
const QString kAgreementsSql_Order18MarkPage =
    QStringLiteral("select a.* from order18m_agr a where a.doc_id = :doc_id order by a.order_markup_id, a.order_agr_id");

// Closes the query before touching connection, lock type or text, so the same object can be
// reopened for another document. The text goes in before the parameter, which is found by the name
// used in that text. A read-only document gets a read-only lock and hence no batch to write.
void OpenRows_Order18MarkPage(TKVBBatchQuery& q, const QString& sql, int docId, bool readOnly)
{
    q.Close();
    q.SetConnection(ThreadDU().prior());
    q.SetLockType(readOnly ? ltReadOnly : ltBatchOptimistic);
    q.SetSQLText(sql);
    q.ParamByName(QStringLiteral("doc_id")).Value = docId;
    q.Open();
}

// Null when the page does not stand in an order edit window; each caller tests for that and then
// leaves file drop alone.
TfrmEditOrder* EditWindow_Order18MarkPage(const QWidget& page)
{
    return qobject_cast<TfrmEditOrder*>(page.window());
}

// Holds no state, so one instance serves the pages of the three formats; the page comes in with
// each call.
class TOrder18MarkPageRules : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& page, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        if (control == kDeponent_Order18MarkPage && event == TControlEvent::Changed)
            if (auto* markPage = dynamic_cast<TfrmOrder18MARKView1*>(&page))
                markPage->DeponentEdChange();
    }

    void CrossCheck(TfrmDescribedPage& page) const override
    {
        QWidget* deponent = page.Control(kDeponent_Order18MarkPage);
        // A description without this control passes: there is nothing to check and nowhere to put
        // the error.
        if (deponent && !Order18TextAllowed(GetTextFromComponent(deponent), kOrder18MarkDeponentChars))
            page.AddError(Order18InvalidCharsMessage(QStringLiteral("Депонент")), deponent);
    }
};

} // namespace

const IPageRules& Order18MarkPageRules()
{
    static const TOrder18MarkPageRules rules;
    return rules;
}

// The frame is looked up by the name its field has in the page description and may be null, hence
// the FFrame tests below. The queries get their key fields here but stay closed until OpenFrames.
TfrmOrder18MARKView1::TfrmOrder18MARKView1(TPageDescription description)
    : TfrmDescribedPage(std::move(description))
    , FFrame(Control<TOrder18MARKMarkupsFrame>(QStringLiteral("MarkupsFrame")))
    , FMarkupsQr(std::make_unique<TKVBBatchQuery>())
    , FMarkupAgreementsQr(std::make_unique<TKVBBatchQuery>())
    , FIndexList(std::make_unique<TIndexList>())
{
    FMarkupsQr->SetName(QStringLiteral("MarkupsQr"));
    FMarkupsQr->SetKeyFields(QStringLiteral("order_markup_id"));
    FMarkupAgreementsQr->SetName(QStringLiteral("MarkupAgreementsQr"));
    FMarkupAgreementsQr->SetKeyFields(QStringLiteral("order_agr_id"));
}

TfrmOrder18MARKView1::~TfrmOrder18MARKView1()
{
    // Closing the body shows every control empty; the rules must not hear of it.
    Unhook();
    // An exception leaving a destructor would end the program, so it stops here. The call reaches
    // this class's CloseData, since any derived part is already destroyed.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

void TfrmOrder18MARKView1::OpenFrames(int ADocID)
{
    const bool readOnly = OrderReadOnly();
    OpenRows_Order18MarkPage(*FMarkupsQr, kMarkupsSql_Order18MarkPage, ADocID, readOnly);
    OpenRows_Order18MarkPage(*FMarkupAgreementsQr, kAgreementsSql_Order18MarkPage, ADocID, readOnly);
    FIndexList->SetIndex(QStringLiteral("doc_id"), ADocID);
    if (!FFrame)
        return;
    // Index list, deal groups and participant are in place before SetDataSet, so whatever the
    // frame does on receiving its rows already finds them.
    FFrame->SetIndexList(FIndexList.get());
    FFrame->FAgreementDataSet = FMarkupAgreementsQr.get();
    DeponentEdChange();
    FFrame->SetDataSet(FMarkupsQr.get());
    FFrame->SetReadOnly(readOnly);
}

void TfrmOrder18MARKView1::DeponentEdChange()
{
    // With no control or no frame the code held before stays; surrounding blanks never reach the
    // frame.
    if (QWidget* deponent = Control(kDeponent_Order18MarkPage); deponent && FFrame)
        FFrame->FInitiatorCode = GetTextFromComponent(deponent).trimmed();
}

// Tells whether the body holds by counting the checker's errors around the base check: 2 before
// and 3 after means it failed, whatever the base answered. The list is checked even when the body
// failed, so one pass reports both. With both holding, the base's own result is returned.
TErrorType TfrmOrder18MARKView1::SyntaxCheck(int ADocID)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.RememberErrorIndex();
    const int before = checker.ListError().Count();
    TErrorType result = TfrmDescribedPage::SyntaxCheck(ADocID);
    const bool bodyHolds = checker.ListError().Count() == before;
    const bool listHolds = !FFrame || FFrame->SyntaxCheck();
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    if (!bodyHolds || !listHolds)
        result = etError;
    return result;
}

void TfrmOrder18MARKView1::UpdateEdit()
{
    // The body, then the distributions, then every deal group (the editors' filter off).
    TfrmDescribedPage::UpdateEdit();
    if (FMarkupsQr->Active())
        FMarkupsQr->UpdateBatch();
    if (FMarkupAgreementsQr->Active()) {
        FMarkupAgreementsQr->SetFiltered(false);
        FMarkupAgreementsQr->UpdateBatch();
    }
    // Comes last on purpose: if a write above throws, the frame stays marked as modified.
    if (FFrame)
        FFrame->SetModified(false);
}

void TfrmOrder18MARKView1::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    for (TKVBBatchQuery* q : {FMarkupsQr.get(), FMarkupAgreementsQr.get()})
        if (q->Active()) {
            // The row still being edited is given up first, then the changes gathered in the
            // batch. Closed queries are skipped, as the page may be cancelled before its rows were
            // opened.
            q->Cancel();
            q->CancelBatch();
        }
    if (FFrame)
        FFrame->SetModified(false);
}

void TfrmOrder18MARKView1::CloseData()
{
    TfrmDescribedPage::CloseData();
    FMarkupsQr->Close();
    FMarkupAgreementsQr->Close();
}

bool TfrmOrder18MARKView1::IsModified()
{
    // HasPendingChanges is asked of open queries only; the frame's flag counts by itself, even
    // with nothing pending in either batch.
    return TfrmDescribedPage::IsModified() || (FFrame && FFrame->Modified()) ||
           (FMarkupsQr->Active() && FMarkupsQr->HasPendingChanges()) ||
           (FMarkupAgreementsQr->Active() && FMarkupAgreementsQr->HasPendingChanges());
}

TfrmOrder18MARKView2::TfrmOrder18MARKView2(TPageDescription description)
    : TfrmOrder18MARKView1(std::move(description))
{
}

TfrmOrder18MARKView2::~TfrmOrder18MARKView2() = default;
TfrmOrder18MARKView3::~TfrmOrder18MARKView3() = default;

// Sets the handler but does not switch dropping on; that waits for OnPageEnter.
void TfrmOrder18MARKView2::OpenFrames(int ADocID)
{
    TfrmOrder18MARKView1::OpenFrames(ADocID);
    auto* frame = dynamic_cast<TOrder18MARKMarkupsV2Frame*>(Frame());
    if (TfrmEditOrder* window = EditWindow_Order18MarkPage(*this); window && frame)
        window->SetOnDropFileExecute([frame](const QString& file) { frame->OnDropLoadFromExcel(file); });
}

TErrorType TfrmOrder18MARKView2::SyntaxCheck(int ADocID)
{
    // Called for the errors it leaves in the checker; its own result is dropped, and the checker's
    // overall result is the answer.
    TfrmOrder18MARKView1::SyntaxCheck(ADocID);
    return OrderSyntaxChecker().CheckResult();
}

void TfrmOrder18MARKView2::OnPageEnter()
{
    TfrmOrder18MARKView1::OnPageEnter();
    TfrmEditOrder* window = EditWindow_Order18MarkPage(*this);
    auto* frame = dynamic_cast<TOrder18MARKMarkupsV2Frame*>(Frame());
    if (!window || !frame)
        return;
    // Set again on each entry, so a drop goes to this page's list even if the window was given
    // another handler meanwhile. Dropping is enabled after the handler is in place.
    window->SetOnDropFileExecute([frame](const QString& file) { frame->OnDropLoadFromExcel(file); });
    window->SetDropFileEnable(!OrderReadOnly());
}

void TfrmOrder18MARKView2::OnPageExit()
{
    TfrmOrder18MARKView1::OnPageExit();
    // The handler stays set; turning dropping off is what keeps files from loading while another
    // page is shown.
    if (TfrmEditOrder* window = EditWindow_Order18MarkPage(*this))
        window->SetDropFileEnable(false);
}

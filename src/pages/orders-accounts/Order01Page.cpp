/*
 * Extends the questionnaire choice page with a list of sections that is opened, saved, cancelled
 * and closed together with the order's body. The list keeps its own modified flag, so the page
 * counts as changed when either part is. Saving stores the sections before the base class saves
 * the rest, and a failure puts both the pending rows and the flag back. Versions from the third on
 * run two more checks before the shared ones.
 */
#include "pages/orders-accounts/Order01Page.h"

#include "core/Clock.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/frames/SecList.h"
#include "pages/orders-accounts/QuestionnaireOrderRules.h"

#include <QPushButton>

namespace {

const QString kPersonC_Order01Page = QStringLiteral("PERSON_C");

} // namespace

TfrmOrder01Page::TfrmOrder01Page(TPageDescription description, QWidget* parent)
    : TfrmAnketChoicePage(std::move(description), parent)
{
    frmSecList1 = Control<TfrmSecList>(QStringLiteral("frmSecList1"));
    // Takes the number after the last underscore: "01_3" gives 3 and turns the checks on, "01_2"
    // gives 2 and leaves them off. A suffix that is not a number reads as 0.
    FChecksInvestor = Description().id.section(QLatin1Char('_'), -1).toInt() >= 3;
}

TfrmOrder01Page::~TfrmOrder01Page()
{
    Unhook();
}

void TfrmOrder01Page::OpenBodyOrder(int ADocID)
{
    TfrmAnketChoicePage::OpenBodyOrder(ADocID);
    frmSecList1->OpenSecList(ADocID, slSection);
    if (OrderReadOnly())
        frmSecList1->ReadOnlyMode();
}

void TfrmOrder01Page::OnPageEnter()
{
    TfrmAnketChoicePage::OnPageEnter();
    const QString receiver = Param(QStringLiteral("Receiver"));
    const QString ownCode = GetOwnCode();
    // A view name cannot be a bound parameter, so it is put into the statement's text; it comes
    // from Order01PersonView.
    edPersonCode->SetBoundLookup(
        QStringLiteral("select person_code, short_name from %1").arg(Order01PersonView(receiver, ownCode)), {});
    if (Order01PersonIsOwnCode(receiver))
        SetFieldDefault(kPersonC_Order01Page, ownCode);
}

void TfrmOrder01Page::PrepareBodyForSave()
{
    // The order is always the participant's own, and never a transfer by a notice's copy.
    tblOrder().Edit();
    tblOrder().FieldByName(QStringLiteral("TRANS_NOT")).SetAsString(QStringLiteral("N"));
    tblOrder().FieldByName(QStringLiteral("DP_IS_OPER")).SetAsString(QStringLiteral("1"));
}

void TfrmOrder01Page::UpdateEdit()
{
    // The window puts the body back when the save fails; the sections and
    // questionnaires are put back here, so that they stay the user's pending
    // changes once the transaction has taken them back.
    std::vector<TKVBBatchQuery*> details{&dsAnkets()};
    if (frmSecList1->tblSecList().Active())
        details.push_back(&frmSecList1->tblSecList());
    // The questionnaires were listed without asking whether they are open, so closed datasets are
    // dropped before the snapshot is taken.
    std::erase_if(details, [](TKVBBatchQuery* query) { return !query->Active(); });
    TBatchState pending(details);
    // Read before Store, like the snapshot above, so that the catch block can return to the state
    // the user left.
    const bool sectionsModified = frmSecList1->IsModified();
    try {
        if (frmSecList1->tblSecList().Active())
            frmSecList1->Store();
        TfrmAnketChoicePage::UpdateEdit();
    } catch (...) {
        pending.Restore();
        frmSecList1->SetModified(sectionsModified);
        // Passed on after the restore, so the caller still learns that the save failed.
        throw;
    }
}

void TfrmOrder01Page::CancelEdit()
{
    if (frmSecList1->tblSecList().Active())
        frmSecList1->tblSecList().CancelBatch();
    frmSecList1->SetModified(false);
    TfrmAnketChoicePage::CancelEdit();
}

bool TfrmOrder01Page::IsModified()
{
    return TfrmAnketChoicePage::IsModified() || frmSecList1->IsModified();
}

void TfrmOrder01Page::CloseData()
{
    if (frmSecList1 && frmSecList1->tblSecList().Active())
        frmSecList1->tblSecList().Close();
    TfrmAnketChoicePage::CloseData();
}

bool TfrmOrder01Page::CheckTabular(TListError&)
{
    // Results other than etError let the page through.
    return frmSecList1->SyntaxCheck(PageIndex, QStringLiteral("1")) != etError;
}

TErrorType TfrmOrder01Page::SyntaxCheck(int ADocID)
{
    if (!FChecksInvestor)
        return TfrmAnketChoicePage::SyntaxCheck(ADocID);
    const QString code = edPersonCode->Text();
    if (SendsNewAnket() && !dsAnkets().IsEmpty()) {
        // The count marks where the questionnaire's findings begin: with 4 errors before and 7
        // after, the last 3 belong to it.
        const int before = OrderSyntaxChecker().ListError().Count();
        OpenAnketThis(code, AnketKind(), ptNormal);
        SummarizeAnketErrors(before, AnketHasErrorsMessageFirstChoice(), BitBtnAnketa);
    }
    if (BreaksInvestorCodeRule(code, Param(QStringLiteral("Initiator")), Param(QStringLiteral("Receiver")),
                               Clock::now().date()))
        AddError(InvestorCodeRuleMessage(code), edPersonCode);
    return TfrmAnketChoicePage::SyntaxCheck(ADocID);
}

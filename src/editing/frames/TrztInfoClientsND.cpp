/*
 * Shows and edits nominee-client fields in a body row that belongs to another page. Opening runs
 * the page's own query, drops any edit it started, then points the frame at the owning page's
 * dataset. From then on both pages share one row and its edit state. The owning page must
 * therefore be in the list before this one opens.
 */
#include "editing/frames/TrztInfoClientsND.h"

#include "core/Exceptions.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/frames/InfoClientsND.h"
#include "editing/frames/TrztPgInstToDeliverRCI.h"
#include "editing/window/OrderViewList.h"

#include <QVBoxLayout>

namespace {

const QString kInstToDeliverPage = QStringLiteral("pg_InstToDeliverRCI");
const QString kStatementRequestPage = QStringLiteral("Pg_ReqForStatementRCI");
const QString kTabCaption = QStringLiteral("Клиенты номинальных держателей");

} // namespace

TfrmTrztInfoClientsND::TfrmTrztInfoClientsND(QWidget* parent) : TfrmBaseOrderView(parent)
{
    TableName = QStringLiteral("pg_InstToDeliver");
    TabName = kTabCaption;
    auto* layout = new QVBoxLayout(RzPanel1());
    layout->setContentsMargins(4, 4, 4, 4);
    pnlInfoClientsND = new QWidget(RzPanel1());
    pnlInfoClientsND->setObjectName(QStringLiteral("pnlInfoClientsND"));
    auto* panel = new QVBoxLayout(pnlInfoClientsND);
    panel->setContentsMargins(0, 0, 0, 0);
    frmInfoClientsND = new TfrmInfoClientsND(pnlInfoClientsND);
    panel->addWidget(frmInfoClientsND);
    layout->addWidget(pnlInfoClientsND);
    layout->addStretch();
}

TfrmTrztInfoClientsND::~TfrmTrztInfoClientsND() = default;

QString TfrmTrztInfoClientsND::SetSqlOrder()
{
    // The transit id is an integer compared as one.
    return QStringLiteral("select * from %1 where Tranzit_Doc_id = %2").arg(TableName).arg(FTranzitDocId);
}

void TfrmTrztInfoClientsND::OpenBodyOrder(int ADocID)
{
    // Set before the base opening, because SetSqlOrder builds the query from this id.
    FTranzitDocId = PageTranzitDocId(DocParamStore, ADocID);
    TfrmBaseOrderView::OpenBodyOrder(ADocID);
    // The page's own body is only read: the row is the owning page's.
    if (tblOrder().Active()) {
        tblOrder().Cancel();
        tblOrder().CancelBatch();
    }
    TabName = kTabCaption;

    // The delivery page wins when both pages exist; the statement request is the second choice.
    TfrmBaseOrderView* owner = nullptr;
    if (BodyList && BodyList->ViewExists(kInstToDeliverPage))
        owner = BodyList->VBN(kInstToDeliverPage);
    else if (BodyList && BodyList->ViewExists(kStatementRequestPage))
        owner = BodyList->VBN(kStatementRequestPage);
    if (!owner)
        throw Exception(QStringLiteral("Не удалось инициализировать закладку \"Клиенты номинальных держателей\"."));
    FBody = &owner->tblOrder();
    // The shared row is put into edit state for the frame. An empty body gets a new row with the
    // transit id; a row already being edited or inserted by its owner is left as it is.
    if (!OrderReadOnly() && FBody->Active()) {
        if (FBody->IsEmpty()) {
            FBody->Append();
            if (TField* id = FBody->FindField(QStringLiteral("tranzit_doc_id")))
                id->SetAsInteger(FTranzitDocId);
        } else if (FBody->State() == dsBrowse) {
            FBody->Edit();
        }
    }
    // Starting the edit above is not a change made by the user.
    Modified = false;
    frmInfoClientsND->SetReadOnly(OrderReadOnly());
    frmInfoClientsND->SetDataSet(FBody);
    if (OrderReadOnly())
        frmInfoClientsND->MarkEdits();
}

void TfrmTrztInfoClientsND::UpdateEdit()
{
    // A row in dsInsert is skipped: its owner still has fields and detail rows to save with it.
    if (FBody && FBody->Active() && FBody->State() != dsInsert)
        FBody->UpdateBatch(arAll);
}

TErrorType TfrmTrztInfoClientsND::SyntaxCheck(int ADocID)
{
    TErrorType result = TfrmBaseOrderView::SyntaxCheck(ADocID);
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The frame reports its errors without a page. Those added after the remembered index get this
    // page's index, so the check has to run between the two calls.
    checker.RememberErrorIndex();
    const bool passed = frmInfoClientsND->SyntaxCheck();
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    return passed ? result : etError;
}

void TfrmTrztInfoClientsND::OnPageEnter()
{
    TfrmBaseOrderView::OnPageEnter();
    if (!BodyList || !BodyList->ViewExists(kStatementRequestPage))
        return;
    const TKVBBatchQuery& request = BodyList->VBN(kStatementRequestPage)->tblOrder();
    // A closed or empty request, or one without rep_form, gives null and hides the panel. Without
    // a request page the method has already returned and visibility is unchanged.
    const TField* form = request.Active() && !request.IsEmpty() ? request.FindField(QStringLiteral("rep_form")) : nullptr;
    pnlInfoClientsND->setVisible(form && form->AsString() == QLatin1String("CONF"));
}

void TfrmTrztInfoClientsND::DeleteInfoClientsNDBlock()
{
    frmInfoClientsND->DeleteInfoClientsNDBlock();
}

bool TfrmTrztInfoClientsND::IsFilled() const
{
    return frmInfoClientsND->IsFilled();
}

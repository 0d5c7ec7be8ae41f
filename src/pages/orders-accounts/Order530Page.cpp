/*
 * Runs the page of order 530: the described body plus a list of basis documents kept in rows of
 * their own. Opening, saving, cancelling and closing each go to the body and to FDocBases, so the
 * two stay in step. The rules object calls back when the checks are declared, and the page then
 * sets the check of the new status from the operation code.
 */
#include "pages/orders-accounts/Order530Page.h"

#include "core/data/KVBBatchQuery.h"
#include "editing/forms/PageRowList.h"
#include "documents/reference/GlobalVars.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/frames/OrderDocBases.h"
#include "pages/orders-accounts/Order530Pages.h"
#include "pages/orders-accounts/Order530Rules.h"

namespace {

const QString kStatus = QStringLiteral("ord_stat_new");
const QString kStatusCaption = QStringLiteral("Новый статус поручения");
const QString kBasesSql = QStringLiteral("select * from order_doc_bases where doc_id = :doc_id");

class TOrder530PageRules final : public IPageRules
{
public:
    void ChecksDeclared(TfrmDescribedPage& page) const override
    {
        // The cast is unchecked, so these rules may be attached only to a description whose page
        // is TOrder530View1Frame.
        static_cast<TOrder530View1Frame&>(page).ApplyStatusRule();
    }
};

} // namespace

const IPageRules& Order530PageRules()
{
    // One stateless object serves every page. Being a function-local static, it is made on the
    // first call, so it can be asked for even during the initialisation of other files' constants.
    static const TOrder530PageRules rules;
    return rules;
}

TOrder530View1Frame::TOrder530View1Frame(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // The frame is made from the description by the base constructor, so it can be fetched only
    // here, and the row list built next needs it.
    OrderDocBasesFrame = Control<TfrmOrderDocBases>(QStringLiteral("OrderDocBasesFrame"));
    FDocBases = std::make_unique<TPageRowList>(*OrderDocBasesFrame, QStringLiteral("DocBasesQuery"),
                                               QStringLiteral("order_doc_base_id"), kBasesSql);
}

TOrder530View1Frame::~TOrder530View1Frame()
{
    // Hooks are dropped first, so that closing the data does not call back into a page being
    // destroyed. CloseData runs while FDocBases still exists, and an exception must not leave a
    // destructor.
    Unhook();
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

void TOrder530View1Frame::ApplyStatusRule()
{
    const TKVBBatchQuery& body = tblOrder();
    // Without a record there is no operation code to judge by, and the checks stay as they are.
    if (!body.Active() || body.IsEmpty())
        return;
    // The old check goes first. A page whose code changes from one that requires the status to one
    // that forbids it would otherwise carry both checks.
    DeleteChecksOfFields({kStatus});
    const QString code = body.FieldByName(QStringLiteral("oper_cod")).AsString();
    switch (Order530StatusRule(code, {GetGlobalVarValue(QStringLiteral("OT_REPLACE_CODE"))})) {
    case TOrder530StatusRule::Required:
        AddRequiredCheck(kStatus, kStatusCaption);
        break;
    case TOrder530StatusRule::MustStayEmpty:
        AddDisabledCheck(kStatus, kStatusCaption);
        break;
    case TOrder530StatusRule::None:
        break;
    }
}

TKVBBatchQuery& TOrder530View1Frame::DocBases() const
{
    return FDocBases->Rows();
}

void TOrder530View1Frame::OpenFrames(int ADocID)
{
    FDocBases->Open(ADocID, OrderReadOnly());
}

TErrorType TOrder530View1Frame::SyntaxCheck(int ADocID)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.RememberErrorIndex();
    // The base result is not used directly: its errors are gathered in the checker, and
    // CheckResult gives the verdict. The frame is checked even if the body has failed, so all
    // errors are listed together; a failed frame makes the whole result etError.
    TfrmDescribedPage::SyntaxCheck(ADocID);
    const bool framesPassed = CheckFrames();
    checker.ChangePageIndex(1);
    checker.ForgetErrorIndex();
    return framesPassed ? checker.CheckResult() : etError;
}

bool TOrder530View1Frame::CheckFrames()
{
    return OrderDocBasesFrame->SyntaxCheck();
}

void TOrder530View1Frame::UpdateEdit()
{
    TfrmDescribedPage::UpdateEdit();
    // The rows are saved after the body; if saving the body throws, they are not saved.
    FDocBases->Save();
}

void TOrder530View1Frame::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    FDocBases->Cancel();
}

void TOrder530View1Frame::CloseData()
{
    TfrmDescribedPage::CloseData();
    if (FDocBases)
        FDocBases->Close();
}

bool TOrder530View1Frame::IsModified()
{
    // A change in the basis documents alone is enough to make the page modified.
    return TfrmDescribedPage::IsModified() || FDocBases->Modified();
}

/*
 * Adds the list of changed parameters to the order change page and keeps it in step with the body
 * and the basis documents handled by the parent class. The constructor finds the controls made
 * from the description and ties a row list to the parameter grid. Opening, cancelling, closing and
 * saving run the parent's step first and the parameters' step after it. The check reads the
 * operation code from the body and hands it to the parameter list, which needs it before its rows
 * are checked.
 */
#include "pages/orders-accounts/Order530Page2.h"

#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/forms/PageRowList.h"
#include "pages/orders-accounts/Order530ParamForm.h"
#include "pages/orders-accounts/Order530ParamList.h"
#include "pages/orders-accounts/Order530Pages.h"
#include "pages/orders-accounts/Order530Rules.h"

#include <vector>

namespace {

// The null param_name column only gives the rows a field for the grid to show; TframeParam530List
// supplies its text from param_code.
const QString kParamsSql = QStringLiteral("select opr.*, cast(null as varchar(254)) as param_name "
                                          "from order530_param_value_rel opr where doc_id = :doc_id order by param_num");

class TOrder530View2Rules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& page, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // Changes raised while the body is being opened are passed over, so loading a stored code
        // does not mark the edits.
        if (event == TControlEvent::Changed && control == QLatin1String("edOperationCode") && !page.OpeningBody())
            page.MarkEdits();
    }
};

} // namespace

const IPageRules& Order530View2Rules()
{
    // Built on the first call, because the page table in Order530Pages.cpp takes this address
    // during static initialisation, when a namespace-scope object here might not exist yet.
    static const TOrder530View2Rules rules;
    return rules;
}

TOrder530View2Frame::TOrder530View2Frame(TPageDescription description, QWidget* parent)
    : TOrder530View1Frame(std::move(description), parent)
{
    edOperationCode = Control<TDBCodeEdit>(QStringLiteral("edOperationCode"));
    frmParams = Control<TframeParam530List>(QStringLiteral("frmParams"));
    FParams = std::make_unique<TPageRowList>(*frmParams, QStringLiteral("OrderParamQuery"), QStringLiteral("param_num"),
                                             kParamsSql);
    // The row editor learns the operation its parameters belong to.
    frmParams->OnUpdateEditDialog = [this](QObject* editor) {
        if (auto* param = dynamic_cast<TfrmOrder530Param*>(editor))
            param->OrderType = edOperationCode->Text().trimmed();
    };
}

TOrder530View2Frame::~TOrder530View2Frame()
{
    // A virtual call in a destructor resolves to this class, so the parameters must be closed
    // here, while FParams still exists; the parent's destructor can no longer reach them. An
    // exception leaving a destructor would end the program, hence the catch.
    Unhook();
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

TKVBBatchQuery& TOrder530View2Frame::Params() const
{
    return FParams->Rows();
}

void TOrder530View2Frame::OpenFrames(int ADocID)
{
    TOrder530View1Frame::OpenFrames(ADocID);
    FParams->Open(ADocID, OrderReadOnly());
}

bool TOrder530View2Frame::CheckFrames()
{
    bool passed = TOrder530View1Frame::CheckFrames();
    const TKVBBatchQuery& body = tblOrder();
    const QString code =
        body.Active() && !body.IsEmpty() ? body.FieldByName(QStringLiteral("oper_cod")).AsString().trimmed() : QString();
    if (!code.isEmpty()
        && OpenParamQuery(QStringLiteral("select distinct 1 from order530_params where order_type = :P0 and "
                                         "in_use = 'Y'"),
                          {code})
               ->IsEmpty())
        AddError(Order530BadOperationMessage(code), edOperationCode);
    frmParams->OrderType = code;
    // The list's check stands on the left of && so that it runs, and reports its errors, even when
    // the basis documents have already failed.
    passed = frmParams->SyntaxCheck() && passed;
    return passed;
}

void TOrder530View2Frame::UpdateEdit()
{
    // The basis documents are written before the parameters: when the
    // parameters fail, the transaction takes the bases back, and they must
    // stay the user's pending rows to be written by the next save.
    std::vector<TKVBBatchQuery*> lists;
    for (TKVBBatchQuery* rows : {&DocBases(), &Params()})
        if (rows->Active())
            lists.push_back(rows);
    // The state is captured before the first write, and the exception is thrown on after the
    // restore so that the caller still learns the save failed.
    TBatchState pending(lists);
    try {
        TOrder530View1Frame::UpdateEdit();
        FParams->Save();
    } catch (...) {
        pending.Restore();
        throw;
    }
}

void TOrder530View2Frame::CancelEdit()
{
    TOrder530View1Frame::CancelEdit();
    FParams->Cancel();
}

void TOrder530View2Frame::CloseData()
{
    TOrder530View1Frame::CloseData();
    if (FParams)
        FParams->Close();
}

bool TOrder530View2Frame::IsModified()
{
    return TOrder530View1Frame::IsModified() || FParams->Modified();
}

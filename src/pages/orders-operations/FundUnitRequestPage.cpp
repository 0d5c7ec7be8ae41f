/*
 * Builds and runs the request tab of a fund-unit order: one body row, plus a list of owners kept
 * in a separate batch query. Static panel and field tables describe the layout, and the page class
 * fills in what depends on the order type. OpenBodyOrder has to find the securities page before
 * OpenFrames binds to it, because the security code and quantity are read from there. Checking,
 * saving, cancelling and closing run the base page first and the owners after it, so both parts go
 * through the same steps together.
 */
#include "pages/orders-operations/FundUnitRequestPage.h"

#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DBControls.h"
#include "editing/forms/PageRowList.h"
#include "editing/window/OrderViewList.h"
#include "pages/orders-operations/FundUnitOwners.h"
#include "pages/orders-operations/FundUnitRequestRules.h"
#include "pages/orders-operations/Order36Page.h"

#include <QLineEdit>

#include <array>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// The fixed sort by key keeps the owners in the same sequence at every reopening.
const QString kOwnersSql_FundUnitRequestPage = QStringLiteral(
    "select * from order3536_request_owner where doc_id = :doc_id order by request_owner_id");
const QString kAttachments_FundUnitRequestPage = QStringLiteral("appl_att");
// The securities pages of the fund-unit orders, the first the window holds.
const char* const kSecurityPages_FundUnitRequestPage[] = {"352_1", "362_1", "3635_1"};

// Both hooks cast the page without a runtime check, so a description carrying these rules may be
// given to TfrmOrder3536RequestView1 alone; another page class would be undefined behaviour.
class TFundUnitRequestRules final : public IPageRules
{
public:
    void ChecksDeclared(TfrmDescribedPage& page) const override
    {
        static_cast<TfrmOrder3536RequestView1&>(page).SetRequestChecks();
    }
    void PageEntered(TfrmDescribedPage& page) const override
    {
        static_cast<TfrmOrder3536RequestView1&>(page).RefreshFundNames();
    }
};

const TFundUnitRequestRules kRules_FundUnitRequestPage;

// The parent and order values form the tree: pnMain stacks its children by order, and gaps of ten
// leave room for insertions. The names are also looked up as strings in the page's code, so a
// renamed panel or field must be renamed there too.
const TPanelDesc kPanels_FundUnitRequestPage[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnType", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnFund", .kind = Column, .parent = "pnMain", .order = 20},
    {.name = "pnFundNames", .kind = Row, .parent = "pnFund", .order = 10},
    // The fund whose units are taken in exchange, for 36/35 only.
    {.name = "pnExchangeFund", .kind = Row, .parent = "pnFund", .order = 20, .hidden = true},
    {.name = "pnNumber", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "pnAttachments", .kind = Row, .parent = "pnMain", .order = 40},
    {.name = "pnAddInfo", .kind = Row, .parent = "pnMain", .order = 50},
    {.name = "pnOwners", .kind = Column, .parent = "pnMain", .order = 60},
};

// Fields without a column, such as the four fund and company names, are not stored with the body;
// RefreshFundNames fills them. cbApplType lists no items here because they depend on the order
// type. In cbApplAtt, items and values pair up by position: "Да" stores Y and "Нет" stores N, and
// the default N starts with the description withdrawn.
const TFieldDesc kFields_FundUnitRequestPage[] = {
    {.name = "cbApplType", .column = "appl_type", .caption = "Тип заявки", .kind = Combo, .panel = "pnType",
     .order = 10},
    {.name = "edInvestFund", .caption = "Полное наименование инвестиционного фонда", .panel = "pnFundNames",
     .order = 10, .readOnly = true},
    {.name = "edManagementCompany", .caption = "Полное наименование управляющей компании", .panel = "pnFundNames",
     .order = 20, .readOnly = true},
    {.name = "edExchInvestFund",
     .caption = "Полное наименование инвестиционного фонда, на паи которого проводится обмен",
     .panel = "pnExchangeFund", .order = 10, .readOnly = true},
    {.name = "edExchManagementCompany",
     .caption = "Полное наименование управляющей компании ПИФ, на паи которого проводится обмен",
     .panel = "pnExchangeFund", .order = 20, .readOnly = true},
    {.name = "edApplNumber", .column = "appl_n_tc", .caption = "Номер заявки, присвоенный УК", .panel = "pnNumber",
     .order = 10, .length = 12},
    {.name = "edApplDate", .column = "appl_d_tc", .caption = "Дата заявки УК", .kind = Date, .panel = "pnNumber",
     .order = 20},
    {.name = "edAccBalance", .column = "acc_balan", .caption = "Общее количество паев на счете", .kind = Decimal,
     .panel = "pnNumber", .order = 30, .precision = 33, .scale = 0},
    {.name = "cbApplAtt", .column = "appl_att", .caption = "Бумажные приложения к заявке для обеспечения требований УК",
     .kind = Combo, .panel = "pnAttachments", .order = 10, .items = "Да|Нет", .values = "Y|N", .defaultValue = "N"},
    {.name = "edAttInfo", .column = "att_info", .caption = "Описание приложений", .panel = "pnAttachments",
     .order = 20, .span = 2, .length = 254},
    {.name = "edAaddInfo", .column = "aadd_info", .caption = "Дополнительная информация", .panel = "pnAddInfo",
     .order = 10, .length = 254, .stretch = true},
    {.name = "OwnersFrame", .kind = Frame, .panel = "pnOwners", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TOrder3536OwnersFrame(parent); }, .stretch = true},
};

} // namespace

TPageDescription FundUnitRequestDescription()
{
    // Static, so the table and the arrays it points to outlive the call.
    static const TPageTable table{.id = "3536_request_1",
                                  .table = "order3536_request",
                                  .tabCaption = "Заявка",
                                  .panels = kPanels_FundUnitRequestPage,
                                  .fields = kFields_FundUnitRequestPage,
                                  .rules = &kRules_FundUnitRequestPage};
    const TPageTable* const tables[] = {&table};
    return ReadPageDescription(tables, QStringLiteral("3536_request_1"));
}

TfrmOrder3536RequestView1::TfrmOrder3536RequestView1(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // The base constructor has already received the description with the frame's factory, so the
    // frame is looked up here rather than created. The row list keeps working on this frame and
    // must not outlive it.
    OwnersFrame = Control<TOrder3536OwnersFrame>(QStringLiteral("OwnersFrame"));
    FOwners = std::make_unique<TPageRowList>(*OwnersFrame, QStringLiteral("OwnersQuery"),
                                             QStringLiteral("request_owner_id"), kOwnersSql_FundUnitRequestPage);
    // The attachments' description follows the choice at once.
    connect(Control<TDBComboBox>(QStringLiteral("cbApplAtt")), &QComboBox::currentIndexChanged, this, [this] {
        // Changes of the index while the body is being opened come from loading, not from the
        // user, and must not rebuild checks or marks.
        if (OpeningBody() || State() != ovsPresent)
            return;
        // The checks are replaced before the edits are marked, since the marks are to show the new
        // rule.
        SetAttachmentChecks();
        MarkEdits();
    });
}

TfrmOrder3536RequestView1::~TfrmOrder3536RequestView1()
{
    // Done here and not left to the base destructor: CloseData needs FOwners, which is gone by the
    // time the base is destroyed. An exception leaving a destructor would end the program, hence
    // the catch.
    Unhook();
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

TKVBBatchQuery& TfrmOrder3536RequestView1::Owners() const
{
    return FOwners->Rows();
}

// Without a parameter store the type is empty, which matches no order: no request types are
// offered and the balance is disabled.
QString TfrmOrder3536RequestView1::OrderType() const
{
    return DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("OrderType")) : QString();
}

void TfrmOrder3536RequestView1::OpenBodyOrder(int ADocID)
{
    // The request types of the order type, before the body shows its own.
    auto* types = Control<TDBComboBox>(QStringLiteral("cbApplType"));
    // Texts and values are parallel lists, so both must be replaced together; for 35/2, index 1
    // shows "многократное приобретение" and stores MULTI_BUY.
    const TRequestTypes offered = RequestTypesOf(OrderType());
    types->clear();
    types->addItems(offered.texts);
    types->Values = offered.values;
    // Cleared first, so that a reopened page doesn't keep a pointer to an earlier securities page.
    // The search ends at the first id present, and the pointer stays null if that view is of
    // another class; its users test for null.
    FOrderView = nullptr;
    if (BodyList)
        for (const char* uid : kSecurityPages_FundUnitRequestPage)
            if (BodyList->ViewExists(QString::fromLatin1(uid))) {
                FOrderView = dynamic_cast<TfrmTransferOrderPage*>(BodyList->VBN(QString::fromLatin1(uid)));
                break;
            }
    // Set on every opening, in both directions, as the order type may differ from the one shown
    // before.
    Control(QStringLiteral("pnExchangeFund"))->setVisible(OrderType() == QLatin1String("36/35"));
    TfrmDescribedPage::OpenBodyOrder(ADocID);
}

void TfrmOrder3536RequestView1::OpenFrames(int ADocID)
{
    // The cast yields null for other orders and for no page at all. For an exchange, the
    // securities page works on this request's body, which is where ExchangeCode reads
    // security_code.
    if (auto* exchange = dynamic_cast<TfrmOrder3635View1*>(FOrderView))
        exchange->BindExchangeSecurity(&tblOrder());
    FOwners->Open(ADocID, OrderReadOnly());
    OwnersFrame->SetMinEntries(1);
    OwnersFrame->SetMinEtriesConstraintViolatedMsg(OwnerMissingMessage());
}

void TfrmOrder3536RequestView1::SetRequestChecks()
{
    AddRequiredCheck(QStringLiteral("appl_type"), QStringLiteral("Тип заявки"));
    AddReadOnlyCheck(QStringLiteral("appl_n_tc"), QStringLiteral("Номер заявки, присвоенный УК"));
    AddReadOnlyCheck(QStringLiteral("appl_d_tc"), QStringLiteral("Дата заявки УК"));
    // On 36/2 the balance is required; on 35/2 and 36/35 the same field is disabled.
    if (AccountBalanceRule(OrderType()) == TRequestFieldRule::Required)
        AddRequiredCheck(QStringLiteral("acc_balan"), QStringLiteral("Общее количество паев на счете"));
    else
        AddDisabledCheck(QStringLiteral("acc_balan"), QStringLiteral("Общее количество паев на счете"));
    SetAttachmentChecks();
}

void TfrmOrder3536RequestView1::SetAttachmentChecks()
{
    // This runs again at each change of the choice, so the old check goes first; otherwise
    // Required and Disabled would pile up on one field.
    DeleteChecksOfFields({QStringLiteral("att_info")});
    const TKVBBatchQuery& body = tblOrder();
    // The choice is taken from the body's row, not from the combo. A closed or empty body gives an
    // empty string, which disables the description.
    const QString attachments = body.Active() && !body.IsEmpty()
        ? body.FieldByName(kAttachments_FundUnitRequestPage).AsString().trimmed()
        : QString();
    if (AttachmentsRule(attachments) == TRequestFieldRule::Required)
        AddRequiredCheck(QStringLiteral("att_info"), QStringLiteral("Описание приложений"));
    else
        AddDisabledCheck(QStringLiteral("att_info"), QStringLiteral("Описание приложений"));
}

QString TfrmOrder3536RequestView1::ExchangeCode() const
{
    const TKVBBatchQuery& body = tblOrder();
    return body.Active() && !body.IsEmpty() ? body.FieldByName(QStringLiteral("security_code")).AsString().trimmed()
                                            : QString();
}

void TfrmOrder3536RequestView1::RefreshFundNames()
{
    // The main security code lives on the securities page, so without that page there is nothing
    // to look up.
    if (!FOrderView)
        return;
    const QString security = FOrderView->BodyText(QStringLiteral("security_c"));
    const QString exchange = ExchangeCode();
    // On a first entry with no codes typed, all four strings are empty and no query is run.
    if (!FundNamesStale(FSecurityCode, FExchSecurityCode, security, exchange))
        return;
    // The values go to P0, P1 and P2 by position, so their order must match FundNamesSql.
    const std::unique_ptr<TKVBQuery> names =
        OpenParamQuery(FundNamesSql(), {DocParamStore ? DocParamStore->GetPBNI(QStringLiteral("DocID")) : 0, security,
                                        exchange});
    if (!names->Eof()) {
        const std::array<std::pair<const char*, const char*>, 4> shown{{
            {"edManagementCompany", "management_company"},
            {"edInvestFund", "invest_fund"},
            {"edExchManagementCompany", "exch_management_company"},
            {"edExchInvestFund", "exch_invest_fund"},
        }};
        for (const auto& [edit, column] : shown)
            Control<QLineEdit>(QString::fromLatin1(edit))
                ->setText(names->FieldByName(QString::fromLatin1(column)).AsString());
    }
    // Remembered even when no row came back, so the same pair of codes isn't queried at every
    // entry of the tab.
    FSecurityCode = security;
    FExchSecurityCode = exchange;
}

TErrorType TfrmOrder3536RequestView1::SyntaxCheck(int ADocID)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // Paired with ForgetErrorIndex on both the normal and the failing path; a new early return
    // would need it as well.
    checker.RememberErrorIndex();
    try {
        TfrmDescribedPage::SyntaxCheck(ADocID);
        OwnersFrame->SyntaxCheck();
        // The page index is set again after the owners' check, so that the error below is filed
        // under this tab.
        checker.ChangePageIndex(PageIndex);
        const TKVBBatchQuery& body = tblOrder();
        const QString requestType =
            body.Active() && !body.IsEmpty() ? body.FieldByName(QStringLiteral("appl_type")).AsString().trimmed()
                                             : QString();
        // The quantity is typed on the securities page, but the error points to the request type
        // here, one of the two values in conflict.
        if (FOrderView
            && MultiBuyQuantityGiven(OrderType(), requestType, FOrderView->BodyText(QStringLiteral("security_q"))))
            checker.AddErrorInList(etError, MultiBuyQuantityMessage(), 2, Control(QStringLiteral("cbApplType")));
    } catch (...) {
        checker.ForgetErrorIndex();
        throw;
    }
    checker.ForgetErrorIndex();
    return checker.CheckResult();
}

void TfrmOrder3536RequestView1::UpdateEdit()
{
    TfrmDescribedPage::UpdateEdit();
    // The state of the owners' batch and the modified flag are taken before Save. If it throws,
    // both are put back, so the unsaved owners still count as changes and can be saved again; the
    // exception goes on to the caller.
    TBatchState pending({&Owners()});
    const bool modified = FOwners->Modified();
    try {
        FOwners->Save();
    } catch (...) {
        pending.Restore();
        OwnersFrame->SetModified(modified);
        throw;
    }
}

void TfrmOrder3536RequestView1::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    FOwners->Cancel();
}

void TfrmOrder3536RequestView1::CloseData()
{
    TfrmDescribedPage::CloseData();
    if (FOwners)
        FOwners->Close();
}

bool TfrmOrder3536RequestView1::IsModified()
{
    // An edit to an owner alone leaves the body unchanged, so both are asked.
    return TfrmDescribedPage::IsModified() || FOwners->Modified();
}

/*
 * Runs the request pages of orders 40 to 44 and 48 in one class, where the order type and FVersion
 * choose the rules. The body row holds the request: opening copies it into the radio groups, free
 * functions decide from kind, output form and period what is allowed, and the outcome goes back to
 * the controls and the body. User events arrive through TRequestPageRules or the radio groups'
 * signals and count only on a present page. Saving writes the groups and check boxes to the body
 * before the base saves, and the e-mail rows follow.
 */
#include "pages/orders-operations/requests/Order40BaseView.h"

#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/checks/FieldChecks.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/PageBuilder.h"
#include "editing/forms/PageRowList.h"
#include "editing/window/OrderViewList.h"
#include "pages/orders-operations/requests/Order40Pages.h"
#include "pages/orders-operations/requests/OrderEmailFrame.h"
#include "pages/orders-operations/requests/RequestRadioGroup.h"

#include <QLineEdit>

namespace {

const QString kEmailsSql = QStringLiteral("select * \nfrom order_emails\nwhere order_emails.doc_id = :doc_id\n"
                                          "order by email_id");
const QString kRegform = QStringLiteral("regform");
// The document parameters hold their dates as text in this form. Text that does not fit, an empty
// one included, gives an invalid date, which the checks test for.
const QString kDateTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

void ApplyEnabled(TRequestRadioGroup* group, const std::vector<bool>& enabled)
{
    // Stops at the shorter of the two: with four items and three flags the fourth item keeps its
    // state.
    for (int i = 0; i < group->Count() && i < int(enabled.size()); ++i)
        group->SetItemEnabled(i, enabled[size_t(i)]);
}

class TRequestPageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& page, const QString& control, TControlEvent event,
                      TChangeCircumstances circumstances) const override
    {
        auto& view = static_cast<TfrmOrder40BaseView&>(page);
        // While the body is opening, changes come from loading and not from the user; reacting to
        // them would write to a row that is still being filled.
        if (view.OpeningBody() || view.State() != ovsPresent)
            return;
        // Name and event are tested together because the account and section edits appear twice:
        // entering them renews a lookup, choosing a code or leaving them renews the checks.
        if (control == QLatin1String("edREP_FORM") && event == TControlEvent::Changed)
            view.RequestKindChanged();
        else if (control == QLatin1String("edSECTION_C") && event == TControlEvent::Entered)
            view.RefreshSectionLookup();
        else if (control == QLatin1String("edDEPO_ACC_C") && event == TControlEvent::Entered)
            view.AccountEntered();
        else if (control == QLatin1String("edSECURITY_C") && event == TControlEvent::Entered)
            view.SecurityEntered();
        else if (control == QLatin1String("edClientName") && event == TControlEvent::CodeChosen
                 && (circumstances == ccAfterDialog || circumstances == ccOnExit))
            // Asked once the user is done with the name, not at every letter typed.
            view.OfferClientRequisites();
        else if ((control == QLatin1String("edDEPO_ACC_C") || control == QLatin1String("edSECTION_C")
                  || control == QLatin1String("SectionIdentCodeEdit"))
                 && (event == TControlEvent::CodeChosen || event == TControlEvent::Left))
            view.UpdateChecks({});
        else if ((control == QLatin1String("cbON_FINISH") || control == QLatin1String("cbDPARAM")
                  || control == QLatin1String("cbMAKE_TRANS"))
                 && event == TControlEvent::Clicked)
            view.SetModified();
        else if (control == QLatin1String("cbInclBegEndRests") && event == TControlEvent::Clicked)
            view.InclBalClicked();
    }
    // The checks depend on the kind, period and output form of the moment, so the view works them
    // out at each declaration instead of taking them from the fixed description.
    void ChecksDeclared(TfrmDescribedPage& page) const override
    {
        static_cast<TfrmOrder40BaseView&>(page).DeclareRequestChecks();
    }
};

} // namespace

const IPageRules& RequestPageRules()
{
    // The rules hold no state, the view comes in with each call, so one instance serves all pages
    // and the returned reference stays valid for the whole run.
    static const TRequestPageRules rules;
    return rules;
}

// The description is moved into the base first. The version and the order type must therefore be
// read from Description(), as the parameter is already emptied when they are initialised.
TfrmOrder40BaseView::TfrmOrder40BaseView(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent), FVersion(Order40Version(Description().id)),
      FOrderType(RequestOrderType(Description().id))
{
    rgFULL = Control<TRequestRadioGroup>(QStringLiteral("rgFULL"));
    rgPERIOD = Control<TRequestRadioGroup>(QStringLiteral("rgPERIOD"));
    edREP_FORM = Control<TDBCodeEdit>(QStringLiteral("edREP_FORM"));
    OrderEmailFrame = Control<TOrderEmailFrame>(QStringLiteral("OrderEmailFrame"));
    connect(rgFULL, &TRequestRadioGroup::Clicked, this, &TfrmOrder40BaseView::OutputFormClicked);
    connect(rgPERIOD, &TRequestRadioGroup::Clicked, this, &TfrmOrder40BaseView::PeriodClicked);
    // A page without the e-mail frame leaves FEmails null, and the methods that work with the rows
    // test it before use.
    if (OrderEmailFrame)
        FEmails = std::make_unique<TPageRowList>(*OrderEmailFrame, QStringLiteral("EmailsQuery"),
                                                 QStringLiteral("email_id"), kEmailsSql);
    if (Is40() && FVersion >= 1) {
        // Set at design: what order 40 never asks for.
        for (const char* name : {"cbMAKE_TRANS", "cbOPEN_CLOSE"})
            Control(QString::fromLatin1(name))->setEnabled(false);
        Control(QStringLiteral("pnlOpenClose"))->setEnabled(false);
    }
    if (Is42()) {
        // Set at design: a one-off request of no start, periodicity, registry date or securities list.
        for (const char* name : {"edSTART_DATE", "pnlPeriod", "pnlRegDate", "pnlSecList", "cbMAKE_TRANS"})
            Control(QString::fromLatin1(name))->setEnabled(false);
    }
    if (Is43() || Is44()) {
        // Set at design: the sections the initiator operates, by type.
        for (const char* name : {"edSTART_DATE", "pnlDeponent", "pnlOpenClose", "pnlServicePlace", "pnlRegDate",
                                 "pnlSecList", "cbMAKE_TRANS", "cbZeroSec"})
            if (QWidget* control = Control(QString::fromLatin1(name)))
                control->setEnabled(false);
        if (Is44())
            for (const char* name : {"pnlRqType", "pnlAccountNo", "pnlSecCode"})
                Control(QString::fromLatin1(name))->setEnabled(false);
    }
    if (Is41()) {
        // Set at design: order 41 names no deponent, no open or closed
        // accounts and no registry date; its zero sections are shown only.
        for (const char* name : {"pnlDeponent", "pnlOpenClose", "pnlRegDate", "cbZeroSec"})
            if (QWidget* control = Control(QString::fromLatin1(name)))
                control->setEnabled(false);
    }
}

TfrmOrder40BaseView::~TfrmOrder40BaseView()
{
    Unhook();
    // An exception that leaves a destructor ends the program, so a failure to close has to stop
    // here.
    try {
        // Called while this class is still whole: from the base destructor the call would no
        // longer reach the override that also closes the e-mail rows.
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

// The type fixed by the page description wins, then the document's OrderType parameter, and with
// neither the page counts as order 40. The pair of type and version is what the free functions
// choose their rules by.
TRequestPage TfrmOrder40BaseView::Page() const
{
    if (!FOrderType.isEmpty())
        return {FOrderType, FVersion};
    return {Param(QStringLiteral("OrderType")).isEmpty() ? QStringLiteral("40") : Param(QStringLiteral("OrderType")),
            FVersion};
}

// Without a document store the result is empty, so callers need no test of their own: Page falls
// back to 40 and a date read from it is invalid.
QString TfrmOrder40BaseView::Param(const QString& name) const
{
    return DocParamStore ? DocParamStore->GetPBNS(name) : QString();
}

// An inactive body, a body without a row, a missing column and an empty value all give an empty
// text. Callers may thus ask for a column that only some versions have, but whoever needs to know
// whether the column exists must use FindField, as UpdateEdit does.
QString TfrmOrder40BaseView::BodyValue(const QString& column) const
{
    const TKVBBatchQuery& body = tblOrder();
    if (!body.Active() || body.IsEmpty())
        return {};
    const TField* field = body.FindField(column);
    return field ? field->AsString().trimmed() : QString();
}

QDateTime TfrmOrder40BaseView::ExecuteDt() const
{
    return QDateTime::fromString(Param(QStringLiteral("execute_dt")), kDateTimeFormat);
}

// Read from the edit, which OpenFrames fills from REP_FORM, and not from the body. The result can
// be a null character when there is no kind.
QChar TfrmOrder40BaseView::RequestKind() const
{
    return RequestKindOf(edREP_FORM->CodeStr());
}

// A negative index means that no output form is chosen; CheckOrder40 and CheckOrder42 report that
// from their later versions on.
int TfrmOrder40BaseView::OutputItem() const
{
    return rgFULL->ItemIndex();
}

int TfrmOrder40BaseView::PeriodItem() const
{
    return rgPERIOD->ItemIndex();
}

void TfrmOrder40BaseView::SetOutputItem(int item)
{
    rgFULL->SetItemIndex(item);
}

void TfrmOrder40BaseView::SetPeriodItem(int item)
{
    rgPERIOD->SetItemIndex(item);
}

// The query still belongs to FEmails; the pointer is null on a page without the e-mail frame.
TKVBBatchQuery* TfrmOrder40BaseView::EmailsQuery() const
{
    return FEmails ? &FEmails->Rows() : nullptr;
}

// The statement must select the stored code first and the shown text second. Both lists are
// emptied together and grow in step, so that item i of the combo stands for Values[i].
void TfrmOrder40BaseView::FillCombo(const QString& control, const QString& sql)
{
    auto* combo = Control<TDBComboBox>(control);
    combo->clear();
    combo->Values.clear();
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(sql, {});
    for (; !rows->Eof(); rows->Next()) {
        combo->Values << rows->Fields(0).AsString().trimmed();
        combo->addItem(rows->Fields(1).AsString());
    }
}

// --- opening, saving, closing ---

void TfrmOrder40BaseView::OpenBodyOrder(int ADocID)
{
    // 40_3 on: the balance requests take the list "A" only.
    FillCombo(QStringLiteral("cbSEC_LIST"),
              OwnLine() && FVersion >= 3 && !OrderReadOnly()
                  ? QStringLiteral("select sec_list, description from o_sec_list where sec_list = 'A' order by description")
                  : QStringLiteral("select sec_list, description from o_sec_list order by description"));
    // No database holds a list of open and closed accounts ("o_open_close"):
    // the selector offers nothing to choose, and the stored value stays.
    TfrmDescribedPage::OpenBodyOrder(ADocID);
}

// Fills the controls from the opened row. Defaults go in before the values are read, so the
// controls show them, and the kind is set before the checks that depend on it. Modified is reset
// last, because the defaults and clearings made here are no changes of the user.
void TfrmOrder40BaseView::OpenFrames(int ADocID)
{
    // Order 44 asks for no kind.
    if (!(Is44() && FVersion >= 1))
        SetFieldDefault(QStringLiteral("REP_FORM"), QStringLiteral("1"));
    edREP_FORM->SetCodeStr(BodyValue(QStringLiteral("REP_FORM")));
    SetOutputItem(OutputFormItem(BodyValue(QStringLiteral("FULL"))));
    const TKVBBatchQuery& body = tblOrder();
    // The leading :: is needed: inside the class the plain name means the member that reads the
    // radio group. An empty body is passed as a null variant.
    SetPeriodItem(::PeriodItem(body.Active() && !body.IsEmpty() ? body.FieldByName(QStringLiteral("PERIOD")).Value()
                                                                 : QVariant()));
    // The check boxes' defaults: DPARAM checked on order 40's pages, zero sections unchecked.
    // Orders 41, 43 and 44 show the zero sections but never store them.
    for (const auto& [column, value] : {std::pair{"ON_FINISH", "N"}, std::pair{"DPARAM", Is40() && FVersion >= 1 ? "Y" : "N"},
                                        std::pair{"zero_sec", "N"}})
        if (body.FindField(QString::fromLatin1(column)) && (Is40() || QLatin1String(column) != QLatin1String("zero_sec")))
            SetFieldDefault(QString::fromLatin1(column), QString::fromLatin1(value));
    // CheckOrder40 accepts only "A" on these same pages, so an empty list is filled in beforehand.
    if (OwnLine() && FVersion >= 3 && CanEditBody() && BodyValue(QStringLiteral("SEC_LIST")).isEmpty())
        SetFieldIfNull(QStringLiteral("SEC_LIST"), QStringLiteral("A"));
    if (Is41() && FVersion >= 2 && CanEditBody()) {
        // Order 41 asks for no open or closed accounts: what an earlier
        // version stored goes when the request is edited.
        if (!BodyValue(QStringLiteral("OPEN_CLOSE")).isEmpty() && BeginEditBody())
            tblOrder().FieldByName(QStringLiteral("OPEN_CLOSE")).Clear();
        // UpdateEdit turns everything but "Y" into "N", so the default has to be in the body
        // before the first save; a stored "N" is not empty and stays.
        if (FVersion >= 4 && BodyValue(QStringLiteral("incl_bal")).isEmpty())
            SetFieldIfNull(QStringLiteral("incl_bal"), QStringLiteral("Y"));
    }
    ClearRequiredMarks();
    // No kind is an empty variant, never a text of one NUL character.
    ApplyVariantChecks(RequestKind().isNull() ? QString() : QString(RequestKind()));
    RefreshSectionLookup();
    if (FEmails) {
        FEmails->Open(ADocID, OrderReadOnly());
        // The addresses can be edited only while e-mail is the output form, the same rule that
        // OutputFormClicked keeps on later changes.
        OrderEmailFrame->SetReadOnly(OrderReadOnly() || OutputItem() != oiEmail);
    }
    // Kept so that ConfirmClearEmails can go back to this choice when the user declines to delete
    // the addresses.
    FReportOutFormGroupItemIndex = OutputItem();
    rgFULL->SetReadOnly(OrderReadOnly());
    rgPERIOD->SetReadOnly(OrderReadOnly());
    Modified = false;
}

// The steps depend on their order: the period's dates are adjusted first, as they are saved too,
// then the radio groups and check boxes go to the body, then the base does its part. The e-mail
// rows come last, after the base is done with the request they belong to.
void TfrmOrder40BaseView::UpdateEdit()
{
    AdjustReportPeriod();
    if (CanEditBody()) {
        TKVBBatchQuery& body = tblOrder();
        body.FieldByName(QStringLiteral("FULL")).SetAsString(OutputFormCode(OutputItem()));
        const QVariant period = PeriodValue(PeriodItem());
        // No period is stored as null, not as an empty text.
        if (period.isNull())
            body.FieldByName(QStringLiteral("PERIOD")).Clear();
        else
            body.FieldByName(QStringLiteral("PERIOD")).SetAsString(period.toString());
        QStringList checks{QStringLiteral("ON_FINISH"), QStringLiteral("DPARAM")};
        // Orders 41 to 44 show the zero sections but never store them; 41 stores the report on movements.
        if (Is41()) {
            if (FVersion >= 2)
                checks << QStringLiteral("MAKE_TRANS");
            if (FVersion >= 4)
                checks << QStringLiteral("incl_bal");
        } else if (Is40()) {
            checks << QStringLiteral("zero_sec");
        }
        // Gives each check box column a definite value: null or any other text becomes "N", "Y"
        // stays. A column that this page's body lacks is skipped.
        for (const QString& column : checks)
            if (body.FindField(column) && BodyValue(column) != QLatin1String("Y"))
                body.FieldByName(column).SetAsString(QStringLiteral("N"));
        // Order 42's accounts with sections belong to kind 8 alone.
        if (Is42() && FVersion >= 5) {
            // Null here means that the question does not apply, "N" that it was answered with no.
            // Kind 8 with an empty column stores "N"; kind 1 with "Y" left from an earlier choice
            // goes back to null.
            if (RequestKind() != QLatin1Char('8'))
                body.FieldByName(QStringLiteral("acc_with_sec")).Clear();
            else if (BodyValue(QStringLiteral("acc_with_sec")) != QLatin1String("Y"))
                body.FieldByName(QStringLiteral("acc_with_sec")).SetAsString(QStringLiteral("N"));
        }
    }
    TfrmDescribedPage::UpdateEdit();
    if (!FEmails)
        return;
    SaveRequestEmails(*FEmails, *OrderEmailFrame);
}

void TfrmOrder40BaseView::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    // The e-mail rows are a dataset of their own, so cancelling the body does not undo their
    // changes.
    if (FEmails)
        FEmails->Cancel();
}

void TfrmOrder40BaseView::CloseData()
{
    TfrmDescribedPage::CloseData();
    if (FEmails)
        FEmails->Close();
}

bool TfrmOrder40BaseView::IsModified()
{
    // A changed address does not touch the body, so the base alone would miss it.
    return TfrmDescribedPage::IsModified() || (FEmails && FEmails->Modified());
}

// --- entering and showing ---

void TfrmOrder40BaseView::OnPageEnter()
{
    // The lookups below are bound at each entry and not once in the constructor, because they take
    // the Receiver, OrderType and Initiator parameters as they are at that moment.
    TfrmDescribedPage::OnPageEnter();
    const QString receiver = Param(QStringLiteral("Receiver"));
    const QString orderType = Param(QStringLiteral("OrderType"));
    // The two statements take different parameters: order 40 from version 1 has OrderDescID
    // between order type and receiver, 0 without a store. The values are given by position, so
    // their order must follow the statement.
    if (Is40() && FVersion >= 1)
        edREP_FORM->SetBoundLookup(RequestKindsSql(true),
                                   {orderType, DocParamStore ? DocParamStore->GetPBNI(QStringLiteral("OrderDescID")) : 0,
                                    receiver});
    else
        edREP_FORM->SetBoundLookup(RequestKindsSql(false), {orderType, receiver});
    auto* account = Control<TDBCodeEdit>(QStringLiteral("edDEPO_ACC_C"));
    const QString initiator = Param(QStringLiteral("Initiator"));
    if ((OwnLine() && FVersion >= 4) || (Is42() && FVersion >= 3)) {
        // The left join keeps an account whose type has no description, while the inner join drops
        // an account whose owner is not in q_contrag.
        account->SetBoundLookup(QStringLiteral("select a.account_code, at.description, qc.short_name from accounts a "
                                               "join q_contrag qc on qc.person_code = a.person_code left join "
                                               "account_types at on a.account_type = at.account_type"),
                                {});
        PageBuilder::SetLookupColumns(*account, {{.field = "account_code", .caption = "Номер счета"},
                                                 {.field = "description", .caption = "Наименование"},
                                                 {.field = "short_name", .caption = "Наименование владельца счета"}});
        account->CaptionDialog = QStringLiteral("Счета депонента %1 и доверителей").arg(initiator);
    } else if (FVersion == 0 || !Is40()) {
        // Offers the initiator's own accounts. Order 40 in versions 1 to 3 enters neither branch
        // and keeps the lookup it already has.
        account->SetBoundLookup(QStringLiteral("select * from accounts where person_code = :p0"), {initiator});
        account->CaptionDialog = QStringLiteral("Счета депонента %1").arg(initiator);
    }
    // The fifth order-42 page looks its deponents up among the receiver's branches and trustees.
    if (Is42() && FVersion >= 5)
        Control<TDBCodeEdit>(QStringLiteral("edPERSON_C"))->CaptionDialog = QStringLiteral("Филиалы и доверители");
    RzPanel1()->setEnabled(!OrderReadOnly());
    AdjustReportPeriod();
}

void TfrmOrder40BaseView::Showing()
{
    // The order matters: the kind's rules may move the chosen period, the dates follow from the
    // period, and the checks read the outcome of both.
    SetupRequestKindControls();
    AdjustReportPeriod();
    UpdateChecks({});
    TfrmDescribedPage::Showing();
}

// --- the kind's controls, the period, the checks ---

void TfrmOrder40BaseView::SetupRequestKindControls()
{
    // Collects the state of the page into one input, lets the free function of the same name
    // decide, and applies the answer. Controls are enabled or disabled in any case, but the body
    // is written only where it can be edited and a value differs.
    TRequestControlsInput in;
    in.kind = RequestKind();
    in.receiver = Param(QStringLiteral("Receiver"));
    in.outputItem = OutputItem();
    in.periodItem = PeriodItem();
    // Only "Y" counts as checked, so an empty column and "N" look the same to the rules.
    in.dparam = BodyValue(QStringLiteral("DPARAM")) == QLatin1String("Y");
    in.zeroSec = BodyValue(QStringLiteral("zero_sec")) == QLatin1String("Y");
    in.onFinish = BodyValue(QStringLiteral("ON_FINISH")) == QLatin1String("Y");
    in.secList = BodyValue(QStringLiteral("SEC_LIST"));
    in.makeTrans = BodyValue(QStringLiteral("MAKE_TRANS")) == QLatin1String("Y");
    in.inclBal = BodyValue(QStringLiteral("incl_bal")) == QLatin1String("Y");
    in.accWithSec = BodyValue(QStringLiteral("acc_with_sec"));
    const TKVBBatchQuery& body = tblOrder();
    // The row must exist as well, since the writes below go to its fields by name.
    in.editable = CanEditBody() && body.Active() && !body.IsEmpty();
    const TRequestControls c = ::SetupRequestKindControls(Page(), in);
    ApplyEnabled(rgFULL, c.outputEnabled);
    ApplyEnabled(rgPERIOD, c.periodEnabled);
    // An item the rules left alone is not set again.
    if (c.outputItem != in.outputItem)
        SetOutputItem(c.outputItem);
    if (c.periodItem != in.periodItem)
        SetPeriodItem(c.periodItem);
    if (ByPanels()) {
        // Opening comes before closing, so a name in both lists ends up disabled. Closing also
        // empties the fields behind the control, which opening does not undo.
        for (const QString& name : c.controlsOn)
            if (QWidget* control = Control(name))
                control->setEnabled(true);
        CloseControls(c.controlsOff);
        if (!in.editable || !Is42())
            return;
        // END_DATE is compared as a date with time, so today is taken at midnight: at 14:30 the
        // value is still today 00:00, and a date already set that way is not written again.
        const QDateTime today(Clock::now().date(), QTime(0, 0));
        // BeginEditBody stands last in the condition on purpose: the body goes into editing only
        // when there is something to write. The other writes of this method that test for a
        // difference follow the same order.
        if (c.endToday && tblOrder().FieldByName(QStringLiteral("END_DATE")).AsDateTime() != today && BeginEditBody())
            tblOrder().FieldByName(QStringLiteral("END_DATE")).SetAsDateTime(today);
        if (FVersion >= 5 && c.accWithSec != in.accWithSec && BeginEditBody())
            tblOrder().FieldByName(QStringLiteral("acc_with_sec")).SetAsString(c.accWithSec);
        return;
    }
    if (FVersion < 1 || !OwnLine())
        return;
    // A check box changes only when its state does: an empty column stays as read.
    auto check = [this](const char* column, bool checked) {
        const QString name = QString::fromLatin1(column);
        if (tblOrder().FindField(name) && (BodyValue(name) == QLatin1String("Y")) != checked && BeginEditBody())
            tblOrder().FieldByName(name).SetAsString(checked ? QStringLiteral("Y") : QStringLiteral("N"));
    };
    if (Is41()) {
        if (FVersion < 2)
            return;
        Control(QStringLiteral("pnlAccountNo"))->setEnabled(c.accountPanel);
        Control(QStringLiteral("pnlServicePlace"))->setEnabled(c.servicePlacePanel);
        Control(QStringLiteral("pnlRepWhenMove"))->setEnabled(c.repWhenMovePanel);
        Control(QStringLiteral("pnlEndOperDay"))->setEnabled(c.endOperDayPanel);
        if (QWidget* balances = Control(QStringLiteral("cbInclBegEndRests")))
            balances->setEnabled(c.inclBalEnabled && !OrderReadOnly());
        if (!in.editable)
            return;
        // The service place is stored in SECTION_T; it is cleared only when filled, so an empty
        // one does not start an edit.
        if (c.clearServicePlace && !BodyValue(QStringLiteral("SECTION_T")).isEmpty() && BeginEditBody())
            tblOrder().FieldByName(QStringLiteral("SECTION_T")).Clear();
        check("MAKE_TRANS", c.makeTrans);
        check("ON_FINISH", c.onFinish);
        if (FVersion >= 4)
            check("incl_bal", c.inclBal);
        // The securities list is set only on a body being edited.
        if (c.secList != in.secList && (body.State() == dsEdit || body.State() == dsInsert))
            tblOrder().FieldByName(QStringLiteral("SEC_LIST")).SetAsString(c.secList);
        if (FVersion >= 6)
            MarkEdits();
        return;
    }
    Control(QStringLiteral("pnlAccountNo"))->setEnabled(c.accountPanel);
    Control(QStringLiteral("pnlRegDate"))->setEnabled(c.regDatePanel);
    Control(QStringLiteral("pnlSecList"))->setEnabled(c.secListPanel);
    Control(QStringLiteral("cbDPARAM"))->setEnabled(c.dparamEnabled);
    Control(QStringLiteral("cbON_FINISH"))->setEnabled(c.onFinishEnabled);
    if (QWidget* zero = Control(QStringLiteral("cbZeroSec")))
        zero->setEnabled(c.zeroSecEnabled);
    // The controls are already set at this point. When no edit can begin, they keep their state
    // and the stored values stay as read; the SEC_LIST write at the end relies on the edit begun
    // here.
    if (!BeginEditBody())
        return;
    check("DPARAM", c.dparam);
    check("ON_FINISH", c.onFinish);
    if (FVersion >= 3)
        check("zero_sec", c.zeroSec);
    if (c.secList != in.secList)
        tblOrder().FieldByName(QStringLiteral("SEC_LIST")).SetAsString(c.secList);
}

void TfrmOrder40BaseView::AdjustReportPeriod()
{
    TKVBBatchQuery& body = tblOrder();
    // Everything below reads fields by name and needs a row.
    if (!body.Active() || body.IsEmpty())
        return;
    if (Is44() && FVersion >= 1) {
        // Order 44 reports up to the execution: the execution's start fills the dates left empty.
        const TReportPeriodChange change =
            Order44Period(ExecuteDt(), body.FieldByName(QStringLiteral("START_DATE")).AsDateTime().date(),
                          body.FieldByName(QStringLiteral("END_DATE")).AsDateTime().date(), CanEditBody());
        // Each part of the change is optional, and a date without a value leaves its column as it
        // is. The dates go in at midnight.
        if (change.end && BeginEditBody())
            body.FieldByName(QStringLiteral("END_DATE")).SetAsDateTime(QDateTime(*change.end, QTime(0, 0)));
        if (change.start && BeginEditBody())
            body.FieldByName(QStringLiteral("START_DATE")).SetAsDateTime(QDateTime(*change.start, QTime(0, 0)));
        return;
    }
    const int period = PeriodItem();
    // Other orders get new dates only when the body is already being edited. This method starts no
    // edit for them, so looking at a request does not alter its period.
    if (!OrderReadOnly() && (body.State() == dsEdit || body.State() == dsInsert)) {
        TfrmBaseOrderView* regform = nullptr;
        // The registration page is asked for only with the periods that need it; other periods
        // work in a document without that page.
        if (ReportPeriodNeedsRegform(period)) {
            // VBN raises "Форма \"regform\" не найдена" for a document without one.
            if (!BodyList)
                throw Exception(QStringLiteral("Форма \"%1\" не найдена").arg(kRegform));
            regform = BodyList->VBN(kRegform);
        }
        TReportPeriodInput in;
        in.orderType = Page().orderType;
        in.kind = RequestKind();
        in.periodItem = period;
        in.executeDt = ExecuteDt();
        in.expiratDt = QDateTime::fromString(Param(QStringLiteral("expirat_dt")), kDateTimeFormat);
        // False when the page was not asked for, is not open or has no row.
        in.regformOpen = regform && regform->tblOrder().Active() && !regform->tblOrder().IsEmpty();
        in.start = body.FieldByName(QStringLiteral("START_DATE")).AsDateTime().date();
        in.end = body.FieldByName(QStringLiteral("END_DATE")).AsDateTime().date();
        // Order 40 alone, from version 1, lets a single execution limit the end date.
        in.capEndBySingleExecution = Is40() && FVersion >= 1;
        const TReportPeriodChange change = ::AdjustReportPeriod(in);
        if (change.start)
            body.FieldByName(QStringLiteral("START_DATE")).SetAsDateTime(QDateTime(*change.start, QTime(0, 0)));
        if (change.end)
            body.FieldByName(QStringLiteral("END_DATE")).SetAsDateTime(QDateTime(*change.end, QTime(0, 0)));
        // The new execution date belongs to the registration page, so it goes into that page's
        // body, which must be in edit or insert state first. An expiry date is written only
        // together with an execution date.
        if (change.executeDt && regform) {
            TKVBBatchQuery& reg = regform->tblOrder();
            if (reg.State() != dsEdit && reg.State() != dsInsert)
                reg.Edit();
            reg.FieldByName(QStringLiteral("EXECUTE_DT")).SetAsDateTime(*change.executeDt);
            if (change.expiratDt)
                reg.FieldByName(QStringLiteral("EXPIRAT_DT")).SetAsDateTime(*change.expiratDt);
            // Called by hand because the user is on this page and will not leave the other one.
            regform->OnPageExit();
        }
    }
    // The open/closed selector, when open, asks for a value: 0 by default.
    // A page that hides the selector (order 48) asks for nothing.
    const TPanelDesc* openClose = Description().Panel(QStringLiteral("pnlOpenClose"));
    // The description is tested first, so Control's result is used only on a page that has the
    // panel. A disabled panel asks for nothing either: the constructor closes it for order 40 from
    // version 1, and OPEN_CLOSE stays empty while it is closed.
    if (openClose && !openClose->hidden && Control(QStringLiteral("pnlOpenClose"))->isEnabled()
        && BodyValue(QStringLiteral("OPEN_CLOSE")).isEmpty()
        && BeginEditBody())
        body.FieldByName(QStringLiteral("OPEN_CLOSE")).SetAsString(QStringLiteral("0"));
}

void TfrmOrder40BaseView::DeclareRequestChecks()
{
    // Gathers what the rules need from the page, then turns each rule for this page into a
    // required or a disabled check.
    TRequestCheckInput in;
    in.kind = RequestKind();
    in.periodItem = PeriodItem();
    in.outputItem = OutputItem();
    in.accountFilled = !BodyValue(QStringLiteral("DEPO_ACC_C")).isEmpty();
    in.sectionFilled = !BodyValue(QStringLiteral("SECTION_C")).isEmpty();
    in.sectionIdFilled = !BodyValue(QStringLiteral("section_id")).isEmpty();
    // The account's group is asked for only where the rules use it: order 40 from version 4, kind
    // A, with an account entered.
    if (Is40() && FVersion >= 4 && in.kind == QLatin1Char('A') && in.accountFilled)
        in.accountLacp = GetAccountGroupOfAccount(BodyValue(QStringLiteral("DEPO_ACC_C")), {QStringLiteral("LACP")})
                         == QLatin1String("LACP");
    for (const TRequestFieldCheck& check : RequestFieldChecks(Page(), in)) {
        QString caption = check.caption;
        // A caption given by the rule wins. Otherwise it comes from the description of the field
        // with this column, compared without regard to case, where a non-empty checkCaption goes
        // before the caption of the control.
        if (caption.isEmpty())
            for (const TFieldDesc& field : Description().fields)
                if (check.field.compare(QString::fromUtf8(field.column), Qt::CaseInsensitive) == 0)
                    caption = QString::fromUtf8(*field.checkCaption ? field.checkCaption : field.caption);
        if (check.check == TRequestCheck::Required)
            AddRequiredCheck(check.field, caption);
        else
            AddDisabledCheck(check.field, caption);
    }
    // The client's data can be entered only for kind A on an account of group LACP, so this panel
    // follows every new declaration of the checks.
    if (QWidget* client = Control(QStringLiteral("pnClientInfo")))
        client->setEnabled(in.kind == QLatin1Char('A') && in.accountLacp);
}

// Disables each named control and empties the columns behind it. A name may be a panel, which then
// covers all fields described as lying on it, or a single field. In a request that cannot be
// edited the controls are still disabled, but the stored values stay.
void TfrmOrder40BaseView::CloseControls(const QStringList& names)
{
    const bool editable = CanEditBody() && tblOrder().Active() && !tblOrder().IsEmpty();
    for (const QString& name : names) {
        if (QWidget* control = Control(name))
            control->setEnabled(false);
        if (!editable)
            continue;
        for (const TFieldDesc& field : Description().fields) {
            const QString column = QString::fromUtf8(field.column);
            // Fields without a column have nothing to empty.
            if (column.isEmpty() || (name != QString::fromUtf8(field.panel) && name != QString::fromUtf8(field.name)))
                continue;
            // Emptied only when it holds something: a closed panel leaves an untouched body as it is.
            if (!tblOrder().FieldByName(column).IsNull() && BeginEditBody())
                tblOrder().FieldByName(column).Clear();
        }
    }
}

void TfrmOrder40BaseView::AccountEntered()
{
    // Order 48: the accounts of the deponent entered; with none, the last lookup stays.
    if (FOrderType != QLatin1String("48"))
        return;
    const QString deponent = BodyValue(QStringLiteral("PERSON_C"));
    if (deponent.isEmpty())
        return;
    // Bound anew at each entry into the edit, so a deponent changed in the meantime is taken into
    // account.
    auto* account = Control<TDBCodeEdit>(QStringLiteral("edDEPO_ACC_C"));
    account->SetBoundLookup(QStringLiteral("select * from accounts where person_code = :p0"), {deponent});
    account->CaptionDialog = QStringLiteral("Счета депонента %1").arg(deponent);
}

void TfrmOrder40BaseView::SecurityEntered()
{
    if (!Is41() || FVersion < 2)
        return;
    // Only active securities are offered. With the list "G" the choice is narrowed further, and
    // since the list may change while the page is open, the statement is built at each entry into
    // the edit.
    QString sql = QStringLiteral("select SECURITY_C, SHORT_NAME\nfrom securities\nwhere isactive = 'Y'");
    if (BodyValue(QStringLiteral("SEC_LIST")) == QLatin1String("G"))
        sql += QStringLiteral(" and sec_type_07 = '8' ");
    Control<TDBCodeEdit>(QStringLiteral("edSECURITY_C"))->SetBoundLookup(sql, {});
}

void TfrmOrder40BaseView::RefreshSectionLookup()
{
    // Takes the account from its edit, not from the body, and runs at opening and at each entry
    // into the section edit, so the sections follow the account shown.
    auto* account = Control<TDBCodeEdit>(QStringLiteral("edDEPO_ACC_C"));
    auto* section = Control<TDBCodeEdit>(QStringLiteral("edSECTION_C"));
    section->SetBoundLookup(QStringLiteral("select * from sections where account_code = :p0"), {account->CodeStr()});
    section->CaptionDialog = QStringLiteral("Разделы на счете %1").arg(account->CodeStr());
}

// --- the user's changes ---

void TfrmOrder40BaseView::RequestKindChanged()
{
    // The same order as in Showing, and for the same reason: kind, then dates, then checks.
    SetupRequestKindControls();
    AdjustReportPeriod();
    UpdateChecks({});
}

void TfrmOrder40BaseView::PeriodClicked()
{
    // A change of the group on a page that is not present is not the user's and must not reach the
    // body.
    if (State() != ovsPresent)
        return;
    // Also prepares the step after the checks: except for order 44, AdjustReportPeriod changes
    // dates only in a body that is being edited, so the edit has to begin before it is called.
    if (BeginEditBody()) {
        const QVariant period = PeriodValue(PeriodItem());
        tblOrder().FieldByName(QStringLiteral("PERIOD")).SetAsString(period.toString());
    }
    UpdateChecks({QStringLiteral("START_DATE"), QStringLiteral("END_DATE")});
    AdjustReportPeriod();
    // Order 41 from version 4: a single request reports movements or not by the user's choice again.
    if (Is41() && FVersion >= 4)
        SetupRequestKindControls();
    SetModified();
}

void TfrmOrder40BaseView::InclBalClicked()
{
    if (State() == ovsPresent)
        SetModified();
}

// Stores the new output form, then settles what happens to the addresses. Leaving e-mail with
// addresses entered asks whether to delete them. On "no" the group and FULL go back to e-mail,
// ConfirmClearEmails returns false and the frame stays open for editing; on "yes" the rows go and
// the frame is closed.
void TfrmOrder40BaseView::OutputFormClicked()
{
    if (State() != ovsPresent)
        return;
    if (BeginEditBody())
        tblOrder().FieldByName(QStringLiteral("FULL")).SetAsString(OutputFormCode(OutputItem()));
    SetModified();
    if (OrderEmailFrame) {
        if (OutputItem() == oiEmail)
            OrderEmailFrame->SetReadOnly(false);
        else
            OrderEmailFrame->SetReadOnly(ConfirmClearEmails());
        // The item is read again because the question may have put the former choice back; only
        // now is it the one to return to next time.
        FReportOutFormGroupItemIndex = OutputItem();
    }
    UpdateChecks({});
}

// True means that the e-mail frame can be closed: there were no addresses, or the user agreed to
// delete them. False means that the earlier output form is back in force.
bool TfrmOrder40BaseView::ConfirmClearEmails()
{
    TKVBBatchQuery* emails = EmailsQuery();
    // Nothing is asked when there is nothing to lose or the order cannot be changed.
    if (!emails || emails->IsEmpty() || OrderReadOnly())
        return true;
    if (!MsgYesNo(ClearEmailsQuestion())) {
        SetOutputItem(FReportOutFormGroupItemIndex);
        // OutputFormClicked has already stored the new form, so FULL must be written back along
        // with the group.
        if (BeginEditBody())
            tblOrder().FieldByName(QStringLiteral("FULL")).SetAsString(OutputFormCode(FReportOutFormGroupItemIndex));
        return false;
    }
    emails->First();
    // Each Delete takes away the current row, so the loop needs no Next and ends with the last
    // row.
    while (!emails->IsEmpty())
        emails->Delete();
    // The rows were deleted in the query and not through the frame, so the frame and the page are
    // both marked as changed by hand.
    OrderEmailFrame->SetModified(true);
    SetModified();
    return true;
}

void TfrmOrder40BaseView::OfferClientRequisites()
{
    auto* client = Control<TDBCodeEdit>(QStringLiteral("edClientName"));
    // The lookup row is of use only when the name was found there, and the copying below needs a
    // body in edit state.
    if (!client || !client->Found() || !BeginEditBody())
        return;
    TDataSet* lookup = client->QueryProxy().DataSet();
    if (!lookup || !lookup->Active() || lookup->IsEmpty())
        return;
    TDataSet& row = *lookup;
    // The first name is the column of the body, the second the column of the lookup row.
    const std::pair<const char*, const char*> copied[] = {
        {"reg_document", "reg_docs"}, {"jury_addr", "jury_addr"}, {"post_addr", "post_addr"}};
    // The question comes only when at least one value differs. Both sides are trimmed, so blanks
    // at the ends alone do not raise it.
    bool differs = false;
    for (const auto& [column, source] : copied)
        differs = differs || BodyValue(QString::fromLatin1(column)) != row.FieldByName(QString::fromLatin1(source)).AsString().trimmed();
    if (!differs || !LogMsgYesNo(QStringLiteral("Обновить реквизиты клиента из анкеты?")))
        return;
    // All three values are copied once the user agrees, an empty one in the lookup row included,
    // which then empties the column of the request.
    for (const auto& [column, source] : copied)
        tblOrder().FieldByName(QString::fromLatin1(column))
            .SetAsString(row.FieldByName(QString::fromLatin1(source)).AsString());
}

// --- the checks ---

bool TfrmOrder40BaseView::ValidCheck(QString& ErrorText)
{
    // When the base finds an error its text is kept and the length is not looked at.
    if (!TfrmDescribedPage::ValidCheck(ErrorText))
        return false;
    // The length is taken without blanks at the ends; a name of exactly the maximum length passes.
    if (Is40() && FVersion >= 4 && BodyValue(QStringLiteral("client_name")).size() > kClientNameMaxLength) {
        ErrorText = ClientNameLengthMessage();
        return false;
    }
    return true;
}

// Runs the base checks, then those of all requests, then those of the order type and version. The
// result of the base is not used by itself: CheckResult is asked at the very end, when all errors
// are in.
TErrorType TfrmOrder40BaseView::SyntaxCheck(int ADocID)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    TfrmDescribedPage::SyntaxCheck(ADocID);
    const QChar kind = RequestKind();
    if (!KindAllowedForReceiver(kind, Param(QStringLiteral("Receiver"))))
        AddError(KindNotAllowedMessage(), edREP_FORM);
    CheckDepoAccountEdit(Control(QStringLiteral("edDEPO_ACC_C")));
    const TKVBBatchQuery& body = tblOrder();
    if (body.Active() && !body.IsEmpty()) {
        const QDateTime start = body.FieldByName(QStringLiteral("START_DATE")).AsDateTime();
        const QDateTime end = body.FieldByName(QStringLiteral("END_DATE")).AsDateTime();
        // Compared only when both dates are filled. A period of a single day, with equal start and
        // end, passes.
        if (start.isValid() && end.isValid() && start > end)
            AddErrorForControls(PeriodOrderMessage(),
                                {Control(QStringLiteral("edSTART_DATE")), Control(QStringLiteral("edEND_DATE"))});
    }
    if (OwnLine() && FVersion >= 3)
        CheckOrder40(kind);
    if (Is42() && FVersion >= 3)
        CheckOrder42(kind);
    if (Is44() && FVersion >= 1 && body.Active() && !body.IsEmpty()) {
        const QDateTime start = body.FieldByName(QStringLiteral("START_DATE")).AsDateTime();
        const QDateTime end = body.FieldByName(QStringLiteral("END_DATE")).AsDateTime();
        // The control to mark is chosen by comparing the message text, so the rule must return
        // exactly the text of Order44SingleEndMessage. That error concerns the period and its end,
        // the others the start date.
        for (const QString& error : Order44PeriodErrors(PeriodItem(), start, end, ExecuteDt()))
            if (error == Order44SingleEndMessage())
                AddErrorForControls(error, {rgPERIOD, Control(QStringLiteral("edEND_DATE"))});
            else
                AddError(error, Control(QStringLiteral("edSTART_DATE")));
    }
    return checker.CheckResult();
}

// The checks add up with the version: 3 asks for the securities list, 4 adds those of kind A, 5
// the BIC, the output form and the addresses, 6 the combination of account, section and
// identifier. Order 41 leaves for its own method at version 6.
void TfrmOrder40BaseView::CheckOrder40(QChar kind)
{
    if (BodyValue(QStringLiteral("SEC_LIST")) != QLatin1String("A"))
        AddError(SecListMessage(), Control(QStringLiteral("cbSEC_LIST")));
    const QString account = BodyValue(QStringLiteral("DEPO_ACC_C"));
    const QString section = BodyValue(QStringLiteral("SECTION_C"));
    if (Is40() && FVersion >= 4 && kind == QLatin1Char('A')) {
        // The section is looked up together with the account, so a code that exists only on
        // another account gives null and is reported.
        if (!section.isEmpty()
            && GetParamValue(SectionTypeSql(), {section, account}).isNull())
            AddError(QStringLiteral("Раздел %1 на счете депо %2 отсутствует").arg(section, account),
                     Control(QStringLiteral("edSECTION_C")));
        const QDateTime execute = ExecuteDt();
        const QDateTime end = tblOrder().FieldByName(QStringLiteral("END_DATE")).AsDateTime();
        // Needs the registration page and both dates. With an execution at 10.05 09:00, an end of
        // 10.05 00:00 passes and one of 11.05 00:00 does not.
        if (BodyList && BodyList->ViewExists(kRegform) && execute.isValid() && end.isValid() && end > execute)
            AddError(QStringLiteral("\tУказанная дата не должна быть позднее начальной даты периода исполнения "
                                    "поручения"),
                     Control(QStringLiteral("edEND_DATE")));
    }
    if (FVersion >= 5) {
        QString bicError;
        auto* bic = Control<QLineEdit>(QStringLiteral("RecivBICEdit"));
        // The error text carries a placeholder that is filled with the name of the field.
        if (!CheckSwiftBic(bic->text().trimmed(), bicError))
            AddError(bicError.arg(QStringLiteral("БИК/BIC SWIFT Банка")), bic);
        if (OutputItem() < 0)
            AddError(OutputFormMissingMessage(), rgFULL);
        OrderEmailFrame->SyntaxCheck();
    }
    if (FVersion < 6)
        return;
    if (Is41()) {
        CheckOrder41_6(kind);
        return;
    }
    QWidget* accountEdit = Control(QStringLiteral("edDEPO_ACC_C"));
    QWidget* sectionEdit = Control(QStringLiteral("edSECTION_C"));
    QWidget* identifierEdit = Control(QStringLiteral("SectionIdentCodeEdit"));
    const QString identifier = BodyValue(QStringLiteral("section_id"));
    const QString error = Order40_6AccountError(kind, !account.isEmpty(), !section.isEmpty(), !identifier.isEmpty());
    // For kinds 8, A and K the account and the identifier are marked, for the others the section
    // too. A missing kind is not found in the list and so marks all three.
    if (!error.isEmpty())
        AddErrorForControls(error, QByteArray("8AK").contains(kind.toLatin1()) ? QList<QWidget*>{accountEdit, identifierEdit}
                                                         : QList<QWidget*>{accountEdit, sectionEdit, identifierEdit});
    if (kind == QLatin1Char('K')) {
        // A section identifier goes before the account entered: the account is then the one that
        // section belongs to. With neither, or with an identifier not found, the account stays
        // empty and its group is not checked.
        const QString kAccount = !identifier.isEmpty()
            ? GetParamValue(QStringLiteral("select account_code from sections where section_id = :p0"), {identifier})
                  .toString()
                  .trimmed()
            : account;
        if (!kAccount.isEmpty() && GetAccountGroupOfAccount(kAccount, {QStringLiteral("HHHH")}) != QLatin1String("HHHH"))
            AddErrorForControls(KindKAccountTypeMessage(), {accountEdit, identifierEdit});
    }
    const QDateTime end = tblOrder().FieldByName(QStringLiteral("END_DATE")).AsDateTime();
    if (EndAfterExecution(PeriodItem(), end.date(), ExecuteDt()))
        AddError(EndAfterExecutionMessage(), Control(QStringLiteral("edEND_DATE")));
    if (kind == QLatin1Char('L'))
        CheckSectionTypeAllowed(kind);
}

void TfrmOrder40BaseView::CheckOrder42(QChar kind)
{
    const QString account = BodyValue(QStringLiteral("DEPO_ACC_C"));
    // The function is asked about a single group, so any other answer means that the account is
    // not in it. An empty account is not looked up.
    if (kind == QLatin1Char('S') && !account.isEmpty()
        && GetAccountGroupOfAccount(account, {kListAccountGroup}) != kListAccountGroup)
        AddError(ListAccountGroupMessage(), Control(QStringLiteral("edDEPO_ACC_C")));
    // Version 3 has only the check above.
    if (FVersion < 4)
        return;
    QString bicError;
    auto* bic = Control<QLineEdit>(QStringLiteral("RecivBICEdit"));
    if (!CheckSwiftBic(bic->text().trimmed(), bicError))
        AddError(bicError.arg(QStringLiteral("БИК/BIC SWIFT Банка")), bic);
    if (OutputItem() < 0)
        AddError(OutputFormMissingMessage(), rgFULL);
    OrderEmailFrame->SyntaxCheck();
}

void TfrmOrder40BaseView::CheckOrder41_6(QChar kind)
{
    QWidget* accountEdit = Control(QStringLiteral("edDEPO_ACC_C"));
    QWidget* sectionEdit = Control(QStringLiteral("edSECTION_C"));
    QWidget* identifierEdit = Control(QStringLiteral("SectionIdentCodeEdit"));
    const QString account = BodyValue(QStringLiteral("DEPO_ACC_C"));
    const QString identifier = BodyValue(QStringLiteral("section_id"));
    // The rule gives the text and says whether the section is concerned; an empty text means no
    // error.
    const TAccountError error = Order41_6AccountError(kind, !account.isEmpty(),
                                                      !BodyValue(QStringLiteral("SECTION_C")).isEmpty(),
                                                      !identifier.isEmpty());
    if (!error.text.isEmpty())
        AddErrorForControls(error.text, error.onSection ? QList<QWidget*>{accountEdit, sectionEdit, identifierEdit}
                                                        : QList<QWidget*>{accountEdit, identifierEdit});
    if (kind != QLatin1Char('K'))
        return;
    // As for kind K of order 40, the identifier decides the account before the one entered does.
    const QString kAccount = !identifier.isEmpty()
        ? GetParamValue(QStringLiteral("select account_code from sections where section_id = :p0"), {identifier})
              .toString()
              .trimmed()
        : account;
    if (!kAccount.isEmpty() && GetAccountGroupOfAccount(kAccount, {kKindKAccountGroup}) != kKindKAccountGroup)
        AddErrorForControls(KindKAccountTypeMessage(), {accountEdit, identifierEdit});
}

// Finds the type of the chosen section and asks whether it is allowed. The section code is used
// when there is one, the identifier only without it, and the error is set on the edit the type
// came from. With neither filled there is nothing to check and the result is true.
bool TfrmOrder40BaseView::CheckSectionTypeAllowed(QChar kind)
{
    const QString account = BodyValue(QStringLiteral("DEPO_ACC_C"));
    const QString section = BodyValue(QStringLiteral("SECTION_C"));
    const QString identifier = BodyValue(QStringLiteral("section_id"));
    if (section.isEmpty() && identifier.isEmpty())
        return true;
    QString type;
    QWidget* source = nullptr;
    if (!section.isEmpty()) {
        type = GetParamValue(SectionTypeSql(), {section, account}).toString().trimmed();
        // A section not found on the account still gets a type, the first two characters of its
        // code: "AB123" is checked as "AB".
        if (type.isEmpty())
            type = section.left(2);
        source = Control(QStringLiteral("edSECTION_C"));
    } else {
        type = GetParamValue(SectionTypeByIdSql(), {identifier}).toString().trimmed();
        source = Control(QStringLiteral("SectionIdentCodeEdit"));
    }
    // One matching row is enough. A null count reads as 0, so a type without a match is refused.
    if (GetParamValue(CaarCountSql(), {type}).toInt() > 0)
        return true;
    AddError(SectionTypeNotAllowedMessage(type, kind), source);
    return false;
}

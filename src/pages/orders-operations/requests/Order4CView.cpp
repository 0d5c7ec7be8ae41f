/*
 * Builds the editor pages of order 4C from layered description tables and runs them with one page
 * class. Controls write to the order record, rule callbacks and the radio group signal lead to the
 * page methods, and these reshape panels, enabled states and checks from the values read back from
 * that record. The page version, taken from the id, decides which parts exist: the third person
 * from 2 on, the e-mail rows and the BIC from 3 on. OpenFrames has to run on an open body before
 * user events count, and UpdateEdit drops what the chosen request kind hides before the base class
 * saves.
 */
#include "pages/orders-operations/requests/Order4CView.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/FieldChecks.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/forms/PageRowList.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/requests/OrderEmailFrame.h"
#include "pages/orders-operations/requests/RequestRadioGroup.h"
#include "pages/orders-operations/requests/RequestRules.h"

#include <QLineEdit>

namespace {

using enum TPanelKind;
using enum TFieldKind;

const QString kEmailsSql_Order4CView = QStringLiteral("select * \nfrom order_emails\nwhere order_emails.doc_id = "
                                                      ":doc_id\norder by email_id");

// Serves 4C_1 and, with no replacement there, 4C_2. The page translates the selected index through
// CopiesFormCodes(FVersion), so the codes for versions 1 and 2 must keep the order of these items.
QWidget* MakeLocal3(QWidget* parent)
{
    return new TRequestRadioGroup(QStringLiteral("  Форма отчета  "), CopiesFormItems(1), 3, parent);
}

// Takes the place of the version 1 group in 4C_3. These items must keep the same order as
// CopiesFormCodes(3), because the two lists are matched by index alone.
QWidget* MakeLocal5(QWidget* parent)
{
    return new TRequestRadioGroup(QStringLiteral("  Форма отчета  "), CopiesFormItems(3), 5, parent);
}

// Holds no state of its own and gets the page with each call, so one constant instance can serve
// any number of open pages. The casts hold because RegisterOrder4CPages creates a TfrmOrder4CView
// for every id.
class TCopiesPageRules final : public IPageRules
{
public:
    // Events that arrive while the body is opening, or when no order is present, are dropped.
    // Without this, filling the check box from the record could start an edit and mark the order
    // as changed.
    void ControlEvent(TfrmDescribedPage& page, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        auto& view = static_cast<TfrmOrder4CView&>(page);
        if (view.OpeningBody() || view.State() != ovsPresent)
            return;
        if (control == QLatin1String("edREP_FORM") && event == TControlEvent::Changed)
            view.RequestKindChanged();
        else if (control == QLatin1String("cbThirdPerson") && event == TControlEvent::Clicked)
            view.ThirdPersonClicked();
    }
    // Gives the request kind field its query, which its description leaves out because the order
    // type is known only at run time. Without a parameter store the type falls back to "4C".
    void PageEntered(TfrmDescribedPage& page) const override
    {
        auto& view = static_cast<TfrmOrder4CView&>(page);
        const QString orderType = view.DocParamStore ? view.DocParamStore->GetPBNS(QStringLiteral("OrderType"))
                                                     : QStringLiteral("4C");
        view.Control<TDBCodeEdit>(QStringLiteral("edREP_FORM"))
            ->SetBoundLookup(QStringLiteral("select * from o_rep_forms where ORDER_TYPE = :p0 order by REP_FORM"),
                             {orderType});
    }
    void ChecksDeclared(TfrmDescribedPage& page) const override
    {
        static_cast<TfrmOrder4CView&>(page).DeclareCopiesChecks();
    }
};

const TCopiesPageRules kCopiesRules;

// --- 4C_1 ---

const TPanelDesc k4C_1Panels[] = {
    {.name = "RzPanel1", .kind = Column, .order = 10},
    {.name = "pnlRqType", .kind = Row, .parent = "RzPanel1", .order = 10},
    {.name = "pn1", .kind = Row, .parent = "RzPanel1", .order = 20},
    {.name = "pn2", .kind = Row, .parent = "RzPanel1", .order = 30},
    {.name = "pn3", .kind = Row, .parent = "RzPanel1", .order = 40},
    {.name = "pn4", .kind = Column, .parent = "RzPanel1", .order = 50},
    {.name = "pn4Dates", .kind = Row, .parent = "pn4", .order = 10},
    {.name = "pn4Operation", .kind = Row, .parent = "pn4", .order = 20},
    {.name = "pn4Receiver", .kind = Row, .parent = "pn4", .order = 30},
    {.name = "pn4Form", .kind = Row, .parent = "pn4", .order = 40},
    {.name = "pnlLocal", .kind = Row, .parent = "RzPanel1", .order = 60},
};

// Captions, code lookups and record columns are tied together here. The page code finds controls
// by name and values by column, so renaming either one also means changing the string literals in
// the methods below.
const TFieldDesc k4C_1Fields[] = {
    {.name = "edREP_FORM", .column = "REP_FORM", .caption = "Вид запроса", .kind = Code, .panel = "pnlRqType",
     .order = 10, .length = 1, .codeField = "REP_FORM", .nameField = "DESCRIPTION", .dialogCaption = "Вид запроса",
     .notFound = "Вид запроса не определен", .codeCaption = "Вид запроса", .nameEdit = "edREP_FORMName",
     .stretch = true},
    {.name = "edREG_NO", .column = "REG_NO", .caption = "Рег.№ поручения", .panel = "pn1", .order = 10,
     .length = 16},
    {.name = "edREG_DATE", .column = "REG_DATE", .caption = "Дата", .kind = Date, .panel = "pn1", .order = 20},
    {.name = "edREPORT_NO", .column = "REPORT_NO", .caption = "Рег.№ отчета", .panel = "pn2", .order = 10,
     .length = 16},
    {.name = "edREPORT_DAT", .column = "REPORT_DAT", .caption = "Дата", .kind = Date, .panel = "pn2", .order = 20},
    {.name = "edDEPO_OPER_", .column = "DEPO_OPER_", .caption = "№ операции", .panel = "pn3", .order = 10},
    {.name = "edOPER_DATE", .column = "OPER_DATE", .caption = "Дата", .kind = Date, .panel = "pn3", .order = 20},
    {.name = "edSTART_DATE", .column = "START_DATE", .caption = "Период запроса\nначальный", .kind = Date,
     .panel = "pn4Dates", .order = 10},
    {.name = "edEND_DATE", .column = "END_DATE", .caption = "Конечный", .kind = Date, .panel = "pn4Dates",
     .order = 20},
    {.name = "edORDERS_TYP", .column = "ORDERS_TYP", .caption = "Код операции", .kind = Code,
     .panel = "pn4Operation", .order = 10, .length = 8, .codeField = "order_type_id", .nameField = "ORDER_NAME",
     .dialogCaption = "Код операции", .sql = "select * from q_order_codes ORDER BY order_type_id",
     .notFound = "Код операции не найден", .nameEdit = "edORDERS_TYPName", .stretch = true},
    {.name = "edRECIV_CODE", .column = "RECIV_CODE", .caption = "Получатель отчета", .kind = Code,
     .panel = "pn4Receiver", .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME",
     .dialogCaption = "Получатель отчета", .sql = "select * from q_deponents", .nameEdit = "edRECIV_CODEName",
     .stretch = true},
    {.name = "edOUT_FORM", .column = "OUT_FORM", .caption = "Форма отчета", .panel = "pn4Form", .order = 10},
    {.name = "cbINF_REPS", .column = "INF_REPS", .caption = "Включать отчеты по информационным отчетам",
     .kind = Check, .panel = "pn4Form", .order = 20},
    {.name = "rgLocal", .kind = Frame, .panel = "pnlLocal", .order = 10, .make = MakeLocal3, .stretch = true},
};

// The root of the chain: it has no base and names the table, the tab caption and the rules object,
// none of which the later tables repeat.
const TPageTable k4C_1{.id = "4C_1",
                       .table = "order4C",
                       .tabCaption = "Поручение",
                       .panels = k4C_1Panels,
                       .fields = k4C_1Fields,
                       .rules = &kCopiesRules};

// --- 4C_2: the third person ---

const TPanelDesc k4C_2Panels[] = {
    {.name = "pnThirdPerson", .kind = Column, .parent = "RzPanel1", .order = 70},
    {.name = "pnThirdPersonBox", .kind = Row, .parent = "pnThirdPerson", .order = 10},
    {.name = "pnThirdPersonName", .kind = Row, .parent = "pnThirdPerson", .order = 20},
    {.name = "pnThirdPersonDelivery", .kind = Row, .parent = "pnThirdPerson", .order = 30},
    {.name = "pnThirdPersonContact", .kind = Row, .parent = "pnThirdPerson", .order = 40},
};
// Column headings for the delivery lookup; the field names must match the aliases "code" and
// "name" in the query of edDelivery.
const PageBuilder::TLookupColumn kDeliveryColumns[] = {{.field = "code", .caption = "Код"},
                                                       {.field = "name", .caption = "Способ доставки"}};
const TFieldDesc k4C_2Fields[] = {
    {.name = "cbThirdPerson", .column = "third_person",
     .caption = "Запрашиваемые отчеты должны быть предоставлены третьему лицу", .kind = Check,
     .panel = "pnThirdPersonBox", .order = 10},
    {.name = "edFullName", .column = "full_name", .caption = "Полное наименование юридического лица",
     .panel = "pnThirdPersonName", .order = 10, .stretch = true},
    {.name = "edAddress", .column = "address", .caption = "Адрес доставки", .panel = "pnThirdPersonName",
     .order = 20, .stretch = true},
    {.name = "edDelivery", .column = "delivery", .caption = "Способ доставки", .kind = Code,
     .panel = "pnThirdPersonDelivery", .order = 10, .length = 12, .codeField = "code", .nameField = "name",
     .dialogCaption = "Способ доставки",
     .sql = "select 'LETR' as code, 'Заказным письмом' as name from q_own_code order by code",
     .nameEdit = "edDeliveryName", .columns = kDeliveryColumns},
    {.name = "edContact", .column = "contact", .caption = "Контактное лицо", .panel = "pnThirdPersonContact",
     .order = 10, .stretch = true},
    {.name = "edTelephone", .column = "telephone", .caption = "Телефон", .panel = "pnThirdPersonContact",
     .order = 20},
};
// Adds to 4C_1 without removing anything. Its panel has order 70, which puts it after pnlLocal at
// 60.
const TPageTable k4C_2{.id = "4C_2", .base = "4C_1", .panels = k4C_2Panels, .fields = k4C_2Fields};

// --- 4C_3: five report forms and the addresses ---

const TPanelDesc k4C_3Panels[] = {
    {.name = "pnlEmails", .kind = Column, .parent = "RzPanel1", .order = 65},
    {.name = "pnBIC", .kind = Row, .parent = "pnlEmails", .order = 20},
};
// The three-way group goes so that the next table can add another under the same name. The
// constructor looks up "rgLocal" in every version, so the name has to survive the swap.
const TDescChange k4C_3Changes[] = {{.kind = TChangeKind::Remove, .name = "rgLocal"}};
const TFieldDesc k4C_3Fields[] = {
    {.name = "rgLocal", .kind = Frame, .panel = "pnlLocal", .order = 10, .make = MakeLocal5, .stretch = true},
    {.name = "OrderEmailFrame", .kind = Frame, .panel = "pnlEmails", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TOrderEmailFrame(parent); }, .stretch = true},
    {.name = "RecivBICEdit", .column = "reciv_bik", .caption = "BIC получателя", .panel = "pnBIC", .order = 10,
     .length = 11},
};
// The new panel has order 65, so the addresses land between pnlLocal at 60 and the third person at
// 70. Inside it the e-mail frame (10) stands before the BIC row (20).
const TPageTable k4C_3{.id = "4C_3", .base = "4C_2", .panels = k4C_3Panels, .fields = k4C_3Fields,
                       .changes = k4C_3Changes};

// A new version has to be added both here, for its description, and in the id list below, for its
// registration.
const TPageTable* const kTables_Order4CView[] = {&k4C_1, &k4C_2, &k4C_3};

// The class names are registration strings only: all three ids create the same C++ class, which
// tells them apart by the number in the id.
const std::pair<const char*, const char*> kPageIds_Order4CView[] = {
    {"4C_1", "TfrmOrder4CView"}, {"4C_2", "TfrmOrder4CView2"}, {"4C_3", "TfrmOrder4CView3"}};

// The columns ClearFields empties. The check box column third_person is left out, since its value
// is what triggers the clearing.
const char* const kThirdPersonColumns[] = {"full_name", "address", "delivery", "contact", "telephone"};

// Returns the text untrimmed, unlike BodyValue, so what is set aside comes back exactly as it was
// typed.
QString Text_Order4CView(TDataSet& data, const char* column)
{
    return data.FieldByName(QString::fromLatin1(column)).AsString();
}

} // namespace

// --- the third person kept aside ---

void TThirdPersonRec::SaveData(TDataSet& data)
{
    // With closed data nothing is overwritten, so an earlier stored copy stays usable.
    if (!data.Active())
        return;
    FFullName = Text_Order4CView(data, "full_name");
    FAddress = Text_Order4CView(data, "address");
    FDelivery = Text_Order4CView(data, "delivery");
    FContact = Text_Order4CView(data, "contact");
    FTelephone = Text_Order4CView(data, "telephone");
    FDataStored = true;
}

// Expects an open record already in edit mode; it tests neither. Fields that are null already are
// skipped, so they are not written needlessly.
void TThirdPersonRec::ClearFields(TDataSet& data)
{
    for (const char* column : kThirdPersonColumns)
        if (!data.FieldByName(QString::fromLatin1(column)).IsNull())
            data.FieldByName(QString::fromLatin1(column)).Clear();
}

// Refills the record when the box is ticked again. The delivery way is set to the constant even if
// nothing was stored; the other four columns come back only from an earlier SaveData.
void TThirdPersonRec::RestoreData(TDataSet& data)
{
    if (!data.Active())
        return;
    if (Text_Order4CView(data, "delivery") != kThirdPersonDelivery)
        data.FieldByName(QStringLiteral("delivery")).SetAsString(kThirdPersonDelivery);
    if (!FDataStored)
        return;
    // Delivery is not in this list because it has just been set to the constant.
    const std::pair<const char*, const QString*> kept[] = {
        {"full_name", &FFullName}, {"address", &FAddress}, {"contact", &FContact}, {"telephone", &FTelephone}};
    // An empty kept value becomes null again rather than an empty string.
    for (const auto& [column, value] : kept)
        if (value->isEmpty())
            data.FieldByName(QString::fromLatin1(column)).Clear();
        else
            data.FieldByName(QString::fromLatin1(column)).SetAsString(*value);
    // A stored copy is used once. Another call without a new SaveData in between touches nothing
    // but the delivery way.
    FDataStored = false;
}

// --- the page ---

TfrmOrder4CView::TfrmOrder4CView(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // The parameter was moved into the base class, so the id must be read back from Description().
    const QString id = Description().id;
    // For "4C_3" the underscore is at index 2, so mid(3) gives "3" and the version is 3.
    FVersion = id.mid(id.indexOf(QLatin1Char('_')) + 1).toInt();
    rgLocal = Control<TRequestRadioGroup>(QStringLiteral("rgLocal"));
    // Null before 4C_3, where no such frame is described. FEmails is created only along with it,
    // and the other methods test one or the other.
    OrderEmailFrame = Control<TOrderEmailFrame>(QStringLiteral("OrderEmailFrame"));
    connect(rgLocal, &TRequestRadioGroup::Clicked, this, &TfrmOrder4CView::LocalClicked);
    if (OrderEmailFrame)
        FEmails = std::make_unique<TPageRowList>(*OrderEmailFrame, QStringLiteral("EmailsQuery"),
                                                 QStringLiteral("email_id"), kEmailsSql_Order4CView);
}

TfrmOrder4CView::~TfrmOrder4CView()
{
    // CloseData runs here while FEmails is still alive, and as a call from a destructor it
    // resolves to this class's own version. An exception leaving a destructor would end the
    // program, hence the catch.
    Unhook();
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

// Gives an empty string for a closed body, an empty one or a column the record lacks, so callers
// can compare values without testing for these cases first.
QString TfrmOrder4CView::BodyValue(const QString& column) const
{
    const TKVBBatchQuery& body = tblOrder();
    if (!body.Active() || body.IsEmpty())
        return {};
    const TField* field = body.FindField(column);
    return field ? field->AsString().trimmed() : QString();
}

// Can be a null QChar, which OpenFrames tests for before it builds a string from it.
QChar TfrmOrder4CView::RequestKind() const
{
    return RequestKindOf(BodyValue(QStringLiteral("REP_FORM")));
}

// Anything but "Y", including null, counts as unticked. Version 1 answers false without looking at
// the record.
bool TfrmOrder4CView::ThirdPersonChecked() const
{
    return FVersion >= 2 && BodyValue(QStringLiteral("third_person")) == QLatin1String("Y");
}

TKVBBatchQuery* TfrmOrder4CView::EmailsQuery() const
{
    return FEmails ? &FEmails->Rows() : nullptr;
}

// Brings the controls in line with a freshly opened record. The defaults come first, because the
// group, the checks and the enabled states below are all read from the record's values.
void TfrmOrder4CView::OpenFrames(int ADocID)
{
    SetFieldDefault(QStringLiteral("REP_FORM"), QStringLiteral("1"));
    SetFieldDefault(QStringLiteral("LOCAL"), QStringLiteral("N"));
    SetFieldDefault(QStringLiteral("INF_REPS"), QStringLiteral("N"));
    if (FVersion >= 2)
        SetFieldDefault(QStringLiteral("third_person"), QStringLiteral("N"));
    // A code that is not in the list gives -1, which leaves the group without a selection.
    rgLocal->SetItemIndex(int(CopiesFormCodes(FVersion).indexOf(BodyValue(QStringLiteral("LOCAL")))));
    rgLocal->SetReadOnly(OrderReadOnly());
    // Remembered so that ConfirmClearEmails can go back to this choice if the user declines.
    FLocalItem = rgLocal->ItemIndex();
    ClearRequiredMarks();
    ApplyVariantChecks(RequestKind().isNull() ? QString() : QString(RequestKind()));
    if (FEmails) {
        FEmails->Open(ADocID, OrderReadOnly());
        // The addresses can be edited only while the report form is "Y"; LocalClicked keeps to the
        // same rule.
        OrderEmailFrame->SetReadOnly(OrderReadOnly() || BodyValue(QStringLiteral("LOCAL")) != QLatin1String("Y"));
    }
    if (FVersion >= 3)
        Control(QStringLiteral("RecivBICEdit"))->setEnabled(CopiesBicEnabled(BodyValue(QStringLiteral("LOCAL"))));
    // False means only the enabled state of the group is set here; opening an order must not
    // rewrite its fields.
    ApplyThirdPersonState(false);
    // Comes last, so that nothing done while filling the page leaves it marked as changed.
    Modified = false;
}

void TfrmOrder4CView::Showing()
{
    SetupRequestKindControls();
    UpdateChecks({});
    TfrmDescribedPage::Showing();
}

// Shows the panel that belongs to the request kind and hides the others of kCopiesPanels. Their
// values stay in the record until UpdateEdit, so switching the kind back before saving loses
// nothing.
void TfrmOrder4CView::SetupRequestKindControls()
{
    const QString shown = CopiesKindPanel(RequestKind());
    for (const QString& panel : kCopiesPanels)
        Control(panel)->setVisible(panel == shown);
    ApplyThirdPersonState(false);
}

// With restore false it only locks or frees the report form group. With restore true it also moves
// data: ticking the box forces the form to "N" and brings the kept details back, unticking sets
// them aside and then clears them.
void TfrmOrder4CView::ApplyThirdPersonState(bool restore)
{
    if (FVersion < 2)
        return;
    const bool checked = ThirdPersonChecked();
    rgLocal->setEnabled(!checked);
    if (!restore || !CanEditBody() || !BeginEditBody())
        return;
    TKVBBatchQuery& body = tblOrder();
    if (checked) {
        // The third person takes the copies on paper.
        if (BodyValue(QStringLiteral("LOCAL")) != QLatin1String("N")) {
            // Record, group and FLocalItem change together. Index 0 has to be the item for "N" in
            // CopiesFormCodes, or the group would show a different form from the one stored.
            body.FieldByName(QStringLiteral("LOCAL")).SetAsString(QStringLiteral("N"));
            rgLocal->SetItemIndex(0);
            FLocalItem = 0;
        }
        ThirdPerson.RestoreData(body);
    } else {
        // The order matters: clearing first would set aside empty values and lose what the user
        // typed.
        ThirdPerson.SaveData(body);
        ThirdPerson.ClearFields(body);
    }
}

// Declares the checks that depend on the request kind, the third person box and the report form.
// It can also change the record: a kind that does not allow a third person resets the box to "N".
void TfrmOrder4CView::DeclareCopiesChecks()
{
    AddRequiredCheck(QStringLiteral("REP_FORM"), QStringLiteral("Вид запроса"));
    if (FVersion < 2)
        return;
    const QChar kind = RequestKind();
    const TKVBBatchQuery& body = tblOrder();
    auto* box = Control(QStringLiteral("cbThirdPerson"));
    // The record is written only in an edit or insert state, so declaring checks on an order that
    // is merely being viewed leaves it alone.
    const bool editing = body.Active() && !body.IsEmpty() && (body.State() == dsEdit || body.State() == dsInsert);
    if (editing && !OrderReadOnly()) {
        if (!ThirdPersonAllowed(kind)) {
            box->setEnabled(false);
            if (BodyValue(QStringLiteral("third_person")) != QLatin1String("N"))
                tblOrder().FieldByName(QStringLiteral("third_person")).SetAsString(QStringLiteral("N"));
        } else {
            box->setEnabled(true);
        }
    }
    // Old checks of these fields go first, so that declaring again after a change of kind does not
    // leave the former ones in force. ThirdPersonChecked is asked after the possible reset to "N"
    // above and so sees the new value.
    DeleteChecksOfFields(kThirdPersonFields);
    for (const TRequestFieldCheck& check : ThirdPersonChecks(kind, ThirdPersonChecked()))
        if (check.check == TRequestCheck::Required)
            AddRequiredCheck(check.field, check.caption);
        else
            AddDisabledCheck(check.field, check.caption);
    // Follows the same condition that enables the BIC edit, so the control and its check agree.
    if (FVersion >= 3 && !CopiesBicEnabled(BodyValue(QStringLiteral("LOCAL"))))
        AddDisabledCheck(QStringLiteral("reciv_bik"), QStringLiteral("BIC получателя"));
}

void TfrmOrder4CView::RequestKindChanged()
{
    SetupRequestKindControls();
    UpdateChecks({});
}

// The state is applied before the checks because ticking the box can turn the report form to "N",
// and the BIC check depends on that form. This is why reciv_bik is in the list too.
void TfrmOrder4CView::ThirdPersonClicked()
{
    ApplyThirdPersonState(true);
    UpdateChecks(QStringList(kThirdPersonFields) << QStringLiteral("reciv_bik"));
    SetModified();
}

// Writes the chosen form to the record first and asks about the addresses afterwards; a refusal
// puts the former form back in both the record and the group.
void TfrmOrder4CView::LocalClicked()
{
    if (State() != ovsPresent)
        return;
    // An index outside the list, such as -1 for no selection, gives an empty code.
    const QString code = CopiesFormCodes(FVersion).value(rgLocal->ItemIndex());
    if (BeginEditBody())
        tblOrder().FieldByName(QStringLiteral("LOCAL")).SetAsString(code);
    SetModified();
    if (OrderEmailFrame) {
        if (code == QLatin1String("Y"))
            OrderEmailFrame->SetReadOnly(false);
        else
            OrderEmailFrame->SetReadOnly(ConfirmClearEmails());
        // Reads the form from the record again instead of using code, which is out of date if the
        // user has just declined.
        Control(QStringLiteral("RecivBICEdit"))->setEnabled(CopiesBicEnabled(BodyValue(QStringLiteral("LOCAL"))));
    }
    // Must follow ConfirmClearEmails, which needs the former index. After a refusal the group
    // already shows that index, so it simply stays.
    FLocalItem = rgLocal->ItemIndex();
    UpdateChecks({QStringLiteral("reciv_bik")});
}

// The result is used directly as the read-only flag of the frame. True means there are no
// addresses left to edit or the order is read-only; false means the user kept them and the former
// form was restored.
bool TfrmOrder4CView::ConfirmClearEmails()
{
    TKVBBatchQuery* emails = EmailsQuery();
    if (!emails || emails->IsEmpty() || OrderReadOnly())
        return true;
    if (!MsgYesNo(ClearEmailsQuestion())) {
        rgLocal->SetItemIndex(FLocalItem);
        if (BeginEditBody())
            tblOrder().FieldByName(QStringLiteral("LOCAL")).SetAsString(CopiesFormCodes(FVersion).value(FLocalItem));
        return false;
    }
    // Each Delete shrinks the set, so the loop ends once the last row is gone.
    emails->First();
    while (!emails->IsEmpty())
        emails->Delete();
    OrderEmailFrame->SetModified(true);
    SetModified();
    return true;
}

// Clears the columns of the hidden panels, then lets the base class save the body, then saves the
// addresses. Clearing after the base call would leave stale values in the saved body.
void TfrmOrder4CView::UpdateEdit()
{
    if (CanEditBody() && BeginEditBody()) {
        TKVBBatchQuery& body = tblOrder();
        // The fields of the panels the kind does not show are not kept.
        for (const QString& column : CopiesHiddenColumns(RequestKind()))
            if (!body.FieldByName(column).IsNull())
                body.FieldByName(column).Clear();
    }
    TfrmDescribedPage::UpdateEdit();
    if (!FEmails)
        return;
    SaveRequestEmails(*FEmails, *OrderEmailFrame);
}

void TfrmOrder4CView::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    if (FEmails)
        FEmails->Cancel();
}

// Also called from the destructor, and the e-mail rows are absent before version 3, hence the
// test.
void TfrmOrder4CView::CloseData()
{
    TfrmDescribedPage::CloseData();
    if (FEmails)
        FEmails->Close();
}

// Address rows live in their own query, so a change there does not show in the base class's
// answer.
bool TfrmOrder4CView::IsModified()
{
    return TfrmDescribedPage::IsModified() || (FEmails && FEmails->Modified());
}

// The base class's return value is dropped on purpose of order: the result is taken from the
// checker at the end, after the BIC and the addresses have been checked as well.
TErrorType TfrmOrder4CView::SyntaxCheck(int ADocID)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    TfrmDescribedPage::SyntaxCheck(ADocID);
    if (FVersion >= 3) {
        QString bicError;
        auto* bic = Control<QLineEdit>(QStringLiteral("RecivBICEdit"));
        // Tests the text in the control rather than the record value. The message comes back with
        // a placeholder, which arg fills with the field's title.
        if (!CheckSwiftBic(bic->text().trimmed(), bicError))
            AddError(bicError.arg(QStringLiteral("БИК/BIC SWIFT Банка")), bic);
        OrderEmailFrame->SyntaxCheck();
    }
    return checker.CheckResult();
}

TPageDescription Order4CDescription(const QString& id)
{
    return ReadPageDescription(kTables_Order4CView, id);
}

// Each description is read once, at registration, and captured by value. The factory function can
// therefore run long after the loop has ended, and each page it creates gets its own copy.
void RegisterOrder4CPages(TOrderEditorFactory& registry)
{
    for (const auto& [id, className] : kPageIds_Order4CView) {
        const TPageDescription description = Order4CDescription(QString::fromLatin1(id));
        registry.RegisterEditorOnce(
            QString::fromLatin1(id),
            TOrderViewClass{QString::fromLatin1(className),
                            [description]() -> TfrmBaseOrderView* { return new TfrmOrder4CView(description); },
                            &TfrmOrder4CView::VisibleForThisDoc});
    }
}

/*
 * Runs the behaviour that the crediting and debiting page tables cannot express. The page reads
 * its order and version from the description's identifier once, and nearly every later branch
 * depends on that pair. A single stateless rules object receives the events of the described page
 * and passes them to the page's own methods. On opening, the body is loaded first and then some
 * stored values are corrected; before writing, UpdateEdit normalises or clears fields and only
 * then calls the base class. Painting a control as required is only a hint, while CheckVersion is
 * what reports faults.
 */
#include "pages/orders-operations/crediting/CreditingPage.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "documents/lookups/HelperQuery.h"
#include "documents/reference/ReferenceQuery.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/SecurityCodeEdit.h"

#include <utility>

namespace {

// The order and version of a description's identifier: "351_3", "35_base2".
TCreditingVersion VersionOf_CreditingPage(const QString& id)
{
    static const std::pair<const char*, TCreditingOrder> orders[] = {
        {"351", TCreditingOrder::Order351}, {"381", TCreditingOrder::Order381}, {"35", TCreditingOrder::Order35},
        {"36", TCreditingOrder::Order36},   {"37", TCreditingOrder::Order37},   {"38", TCreditingOrder::Order38},
    };
    // An order number that matches no prefix leaves the default order of TCreditingVersion in
    // place.
    TCreditingVersion version;
    const QString order = id.section(QLatin1Char('_'), 0, 0);
    // The whole part before the underscore is compared, so "351" does not match "35" and the order
    // of the rows does not matter.
    for (const auto& [prefix, kind] : orders)
        if (order == QLatin1String(prefix))
            version.order = kind;
    // "351_3" gives the suffix "3" and so version 3; "35_base2" gives 2 and "35_base" gives 1. A
    // suffix that is not a number converts to 0, which qMax raises to 1.
    const QString suffix = id.section(QLatin1Char('_'), 1);
    version.version = suffix.startsWith(QLatin1String("base")) ? (suffix.endsWith(QLatin1Char('2')) ? 2 : 1)
                                                                 : qMax(1, suffix.toInt());
    return version;
}

QString Trimmed_CreditingPage(QWidget* control)
{
    return control ? GetTextFromComponent(control).trimmed() : QString();
}

// The controls a version shows and does not let change.
QStringList DisabledControls_CreditingPage(TCreditingVersion page)
{
    // Version 1 disables nothing. For 38_2 the result is the execution mode and DBCheckBox1; 351_3
    // also gets DBCheckBox2, while 35_3 leaves that box to the user.
    if (page.version < 2)
        return {};
    QStringList controls{QStringLiteral("DBLookupComboBox1")};
    const bool crediting = IsCreditingFamily(page.order);
    if (crediting || page.order == TCreditingOrder::Order38)
        controls << QStringLiteral("DBCheckBox1");
    if ((page.order == TCreditingOrder::Order351 || page.order == TCreditingOrder::Order37) && page.version >= 3)
        controls << QStringLiteral("DBCheckBox2");
    return controls;
}

// The object has no fields, so one instance can serve all pages at once. Each method casts the
// page to TfrmCreditingPage without a check, so these rules may only be attached to descriptions
// shown by that class or its descendants.
class TCreditingPageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // The account and section lookups are bound on entering the control, not on creation,
        // because their queries depend on the deponent and account in the body at that moment.
        auto& page = static_cast<TfrmCreditingPage&>(described);
        const QString participant = page.BodyText(QStringLiteral("deponent_c"));
        if (event == TControlEvent::Entered) {
            if (control == QLatin1String("edDEP_ACC_C")) {
                if (auto* edit = page.Control<TDBCodeEdit>(control)) {
                    edit->SetBoundLookup(QStringLiteral("select * from accounts where person_code = :p0"), {participant});
                    edit->CaptionDialog = QStringLiteral("Счета депонента %1").arg(participant);
                }
            } else if (control == QLatin1String("edSECURITY_C") && page.Version().version >= 2) {
                // The depository's own orders see every group of securities; others the groups of income.
                const QString receiver =
                    page.DocParamStore ? page.DocParamStore->GetPBNS(QStringLiteral("Receiver")) : QString();
                // Without a parameter store the receiver is empty, differs from the code and so
                // passes true.
                if (auto* edit = page.Control<TDBCodeEdit>(control))
                    InitSecurityCodeEdit(*edit, receiver != QLatin1String("KVB000000000"), QString(), 0);
            } else if (control == QLatin1String("edSEC_C")) {
                const QString account = page.BodyText(QStringLiteral("dep_acc_c"));
                if (auto* edit = page.Control<TDBCodeEdit>(control)) {
                    edit->SetBoundLookup(
                        QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1"),
                        {participant, account});
                    edit->CaptionDialog =
                        QStringLiteral("Разделы депонента %1, на счете %2").arg(participant, account);
                }
            }
            return;
        }
        // Events that arrive while the body is being opened must not count as user input, or the
        // directory values could replace stored ones. PageEntered paints the controls that are
        // skipped here.
        if (page.OpeningBody())
            return;
        // The name is looked up at each change of the code, the account only when the control is
        // left, so the account query does not run for every change.
        if (control == QLatin1String("edSENDER_COD")) {
            if (event == TControlEvent::Changed || event == TControlEvent::CodeChosen)
                page.SenderCodeChanged();
            else if (event == TControlEvent::Left)
                page.SenderCodeLeft();
        } else if (event == TControlEvent::Changed || event == TControlEvent::Left) {
            if (control == QLatin1String("edSEC_PRICE") || control == QLatin1String("edCURR_CODE"))
                page.PaintPriceAndCurrency();
            else if (control == QLatin1String("edREESTR_COD") || control == QLatin1String("edREESTR_BIC"))
                page.PaintIdentity();
        }
    }

    // Empty defaults are skipped, so a field without one keeps its value. A missing parameter
    // store gives empty order type and initiator, and CreditingDefaults is still asked.
    void Defaulted(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmCreditingPage&>(described);
        const QString orderType =
            page.DocParamStore ? page.DocParamStore->GetPBNS(QStringLiteral("OrderType")) : QString();
        const QString initiator =
            page.DocParamStore ? page.DocParamStore->GetPBNS(QStringLiteral("Initiator")) : QString();
        const TCreditingDefaults defaults =
            CreditingDefaults(page.Version(), orderType, initiator, page.BodyText(QStringLiteral("reestr_bic")));
        if (!defaults.deponent.isEmpty())
            page.SetFieldDefault(QStringLiteral("deponent_c"), defaults.deponent);
        if (!defaults.registrar.isEmpty())
            page.SetFieldDefault(QStringLiteral("reestr_cod"), defaults.registrar);
        if (page.Version().order == TCreditingOrder::Order37 && page.Version().version >= 3)
            page.SetFieldDefault(QStringLiteral("need_cvit"), QStringLiteral("Y"));
    }

    void PageEntered(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmCreditingPage&>(described);
        page.PaintPriceAndCurrency();
        page.PaintIdentity();
    }

    void CrossCheck(TfrmDescribedPage& described) const override
    {
        static_cast<TfrmCreditingPage&>(described).CheckVersion();
    }
};

} // namespace

const IPageRules& CreditingPageRules()
{
    // Built on the first call, so the page tables of another source can take its address during
    // static initialisation, whichever source is initialised first.
    static const TCreditingPageRules rules;
    return rules;
}

// The version is read from Description() and not from the parameter, which has already been moved
// into the base class.
TfrmCreditingPage::TfrmCreditingPage(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
    , FVersion(VersionOf_CreditingPage(Description().id))
{
}

TfrmCreditingPage::~TfrmCreditingPage() = default;

// An inactive body and an unknown column both read as empty, so callers can ask for a column that
// the body lacks.
QString TfrmCreditingPage::BodyText(const QString& column) const
{
    if (!tblOrder().Active())
        return {};
    const TField* field = tblOrder().FindField(column);
    return field ? field->AsString().trimmed() : QString();
}

// The steps depend on their order: the mode list is filled before the base class loads the body,
// controls are disabled after that, and stored values are corrected last, once the body can be
// edited.
void TfrmCreditingPage::OpenBodyOrder(int ADocID)
{
    // The modes of execution are those of the directory, shown by their descriptions.
    if (auto* mode = Control<TDBComboBox>(QStringLiteral("DBLookupComboBox1"))) {
        // The two lists run in parallel: the code at an index belongs to the description at the
        // same index, so both must be filled in the same loop.
        QStringList descriptions;
        QStringList codes;
        TKVBQuery& query = OpenHelperQuery(
            QStringLiteral("select oper_mode, description from o_oper_mode order by oper_mode"));
        for (query.First(); !query.Eof(); query.Next()) {
            codes << query.Fields(0).AsString().trimmed();
            descriptions << query.Fields(1).AsString().trimmed();
        }
        mode->clear();
        mode->addItems(descriptions);
        mode->Values = codes;
    }
    TfrmDescribedPage::OpenBodyOrder(ADocID);
    for (const QString& name : DisabledControls_CreditingPage(FVersion))
        if (QWidget* control = Control(name))
            control->setEnabled(false);
    // Only the shown choice is set here, when the stored text normalises to "N"; UpdateEdit brings
    // the field itself to the normalised text.
    if (auto* promise = Control<TDBRadioGroup>(QStringLiteral("rgPROMISE")))
        if (PromiseStored(BodyText(QStringLiteral("promise_ch"))) == QLatin1String("N"))
            promise->SetValue(QStringLiteral("N"));
    // Version 1 stops before BeginEditBody is called. If the body cannot be edited, the stored
    // values stay as they are and no message appears.
    if (FVersion.version < 2 || !BeginEditBody())
        return;
    TDataSet& body = tblOrder();
    // A mode of execution is no longer given by the user: a stored one is dropped, and he is told.
    if (!body.FieldByName(QStringLiteral("oper_mode")).IsNull()
        && !body.FieldByName(QStringLiteral("oper_mode")).AsString().trimmed().isEmpty()) {
        body.FieldByName(QStringLiteral("oper_mode")).Clear();
        MsgInfo(ValueSetRightMessage(kOperModeCaption), this);
    }
    // In 35_3 and 351_3 the counter-order box has no column, so a stored need_cvit could not be
    // seen or changed on the page; it is cleared without a message.
    const bool crediting35 = FVersion.order == TCreditingOrder::Order35 || FVersion.order == TCreditingOrder::Order351;
    TField& cvit = body.FieldByName(QStringLiteral("need_cvit"));
    if (crediting35 && FVersion.version >= 3 && !cvit.IsNull())
        cvit.Clear();
    // Only an explicit "N" is turned into "Y" with a message; an empty value stays untouched.
    if (FVersion.order == TCreditingOrder::Order37 && FVersion.version >= 3
        && cvit.AsString().trimmed() == QLatin1String("N")) {
        cvit.SetAsString(QStringLiteral("Y"));
        MsgInfo(ValueSetRightMessage(kNeedCvitCaption), this);
    }
}

// The corrections come before the base call so that it works on the final values. That call is
// made even when the body cannot be edited.
void TfrmCreditingPage::UpdateEdit()
{
    if (CanEditBody()) {
        TDataSet& body = tblOrder();
        if (Control(QStringLiteral("rgPROMISE"))) {
            TField& promise = body.FieldByName(QStringLiteral("promise_ch"));
            const QString stored = PromiseStored(promise.AsString());
            // Assigned only when different, so an already normal value does not touch the field.
            if (promise.AsString() != stored)
                promise.SetAsString(stored);
        }
        // 38_2 keeps no receiver's document, place or execution of its own.
        if (FVersion.order == TCreditingOrder::Order38 && FVersion.version == 2)
            ClearFields({QStringLiteral("recv_num"), QStringLiteral("recv_part"), QStringLiteral("recv_date"),
                         QStringLiteral("recv_organ"), QStringLiteral("reestr_bic"), QStringLiteral("oper_date"),
                         QStringLiteral("need_cvit"), QStringLiteral("oper_mode")});
    }
    TfrmDescribedPage::UpdateEdit();
}

// Reads the controls rather than the body. With a price of "100" and no currency both are painted;
// with both empty, both lose the paint.
void TfrmCreditingPage::PaintPriceAndCurrency()
{
    if (!PairsPriceAndCurrency(FVersion))
        return;
    QWidget* price = Control(QStringLiteral("edSEC_PRICE"));
    QWidget* currency = Control(QStringLiteral("edCURR_CODE"));
    const bool either = !Trimmed_CreditingPage(price).isEmpty() || !Trimmed_CreditingPage(currency).isEmpty();
    SetRequiredColor(price, either);
    SetRequiredColor(currency, either);
}

// Unlike the price and currency, the registrar and BIC are read from the body. Other orders and
// version 1 keep the paint their tables give them.
void TfrmCreditingPage::PaintIdentity()
{
    if (FVersion.order != TCreditingOrder::Order36 || FVersion.version < 2)
        return;
    const bool required = IdentityRequired(BodyText(QStringLiteral("reestr_cod")), BodyText(QStringLiteral("reestr_bic")));
    for (const QString& name : IdentityControls())
        SetRequiredColor(Control(name), required);
}

// Does nothing for an empty code or when NeedDefaultValue refuses the name. The found flag
// separates an unknown sender, who leaves the name alone, from one whose name is empty.
void TfrmCreditingPage::SenderCodeChanged()
{
    const QString sender = BodyText(QStringLiteral("sender_cod"));
    if (sender.isEmpty() || !NeedDefaultValue(QStringLiteral("full_name")))
        return;
    bool found = false;
    const QString name =
        FirstText(QStringLiteral("select name from contragents where person_code = :P0"), {sender}, &found);
    if (found)
        tblOrder().FieldByName(QStringLiteral("full_name")).SetAsString(name);
}

void TfrmCreditingPage::SenderCodeLeft()
{
    const QString sender = BodyText(QStringLiteral("sender_cod"));
    if (sender.isEmpty() || !NeedDefaultValue(QStringLiteral("sr_acc_c")))
        return;
    // Two rows are enough to tell a single account from several, so the query reads no more.
    TKVBQuery& query = OpenHelperQuery(QStringLiteral("select ca.account_code from contragentaccounts ca join "
                                                      "contragents c on c.contragent_id = ca.contragent_id "
                                                      "where c.person_code = :P0 limit 2"),
                                       {sender});
    QStringList accounts;
    for (query.First(); !query.Eof(); query.Next())
        accounts << query.Fields(0).AsString().trimmed();
    // An empty result from SenderAccountFill leaves the account field as it was.
    if (const auto account = SenderAccountFill(accounts, BodyText(QStringLiteral("sr_acc_c"))))
        tblOrder().FieldByName(QStringLiteral("sr_acc_c")).SetAsString(*account);
}

void TfrmCreditingPage::CheckVersion()
{
    TCreditingValues values;
    values.registrarCode = BodyText(QStringLiteral("reestr_cod"));
    values.registrarBic = BodyText(QStringLiteral("reestr_bic"));
    values.price = BodyText(QStringLiteral("sec_price"));
    values.currency = BodyText(QStringLiteral("curr_code"));
    values.recivPayment = BodyText(QStringLiteral("reciv_payment"));
    // The identity list stays empty for the other orders and for version 1.
    if (FVersion.order == TCreditingOrder::Order36 && FVersion.version >= 2)
        for (const char* column : {"recv_name", "recv_num", "recv_part", "recv_date", "recv_organ"})
            values.identity << BodyText(QString::fromLatin1(column));
    // A fault that names no control is added with a null one, so it belongs to the page as a
    // whole.
    for (const TCreditingFault& fault : CreditingFaults(FVersion, values))
        AddError(fault.text, fault.control.isEmpty() ? nullptr : Control(fault.control));
}

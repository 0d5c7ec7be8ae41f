/*
 * Runs a withdrawal order's page on which the sender's bank, the period, the amount and the
 * currency govern one another while a requisites frame edits the same body row. Control events
 * reach a stateless rules object that turns them into calls on the page: the bank code may fix the
 * period and is passed to the frame, the period decides whether an amount may be given, and
 * SetValueChecks rebuilds the field checks to match. The syntax check gathers the page's errors
 * and the frame's under one page. OpenFrames has to attach the body to the frame before the
 * frame's checks can be set.
 */
#include "pages/orders-operations/Order199Page.h"

#include "core/data/KVBBatchQuery.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/CurrencyReq4.h"
#include "pages/orders-operations/Order19Rules.h"

#include <QComboBox>
#include <QLabel>

namespace {

const QString kAccountCaption_Order199Page = QStringLiteral("Счет денежных средств отправителя");
const QString kBicCaption_Order199Page = QStringLiteral("БИК/BIC Банка отправителя");

class TOrder199PageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // The cast is unchecked, so these rules fit only a description that builds a
        // TfrmOrder199Page.
        auto& page = static_cast<TfrmOrder199Page&>(described);
        // Values that arrive while the body is being read are passed over; BodyOpened gives the
        // frame the bank code and the currency once the row is there.
        if (page.OpeningBody())
            return;
        if (control == QLatin1String("edSenBic") && event == TControlEvent::Left) {
            // BankCodeChanged sets the checks itself, so this branch does not ask for them again.
            page.BankCodeChanged();
        } else if ((control == QLatin1String("edSenAcc") && event == TControlEvent::Left)
                   || (control == QLatin1String("ceCurrency") && event == TControlEvent::Changed)) {
            // The frame learns its currency first, so that the checks set afterwards already meet
            // the new one.
            page.UpdateFrameCurrency();
            page.SetChecks();
        } else if (control == QLatin1String("DBSum") && event == TControlEvent::Left) {
            // An amount asks for its currency.
            page.SetChecks();
        }
    }

    void ChecksDeclared(TfrmDescribedPage& described) const override
    {
        static_cast<TfrmOrder199Page&>(described).SetValueChecks();
    }

    void BodyOpened(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder199Page&>(described);
        page.BankCodeChanged();
        page.UpdateFrameCurrency();
    }

    void CrossCheck(TfrmDescribedPage& described) const override
    {
        static_cast<TfrmOrder199Page&>(described).CheckOrder();
    }
};

} // namespace

const IPageRules& Order199PageRules()
{
    // Made on the first call and kept until the program ends; the object holds no state, so one
    // serves any number of pages.
    static const TOrder199PageRules rules;
    return rules;
}

TfrmOrder199Page::TfrmOrder199Page(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // The pointers are fetched once and used later without a null test, so the description must
    // contain these controls under exactly these names.
    rgPeriod = Control<QComboBox>(QStringLiteral("rgPeriod"));
    edSenAcc = Control<TkvbDBEdit>(QStringLiteral("edSenAcc"));
    edSenBic = Control<TkvbDBEdit>(QStringLiteral("edSenBic"));
    ceCurrency = Control<TDBCodeEdit>(QStringLiteral("ceCurrency"));
    FrmCurrencyReq = Control<TFrmCurrencyReq4>(QStringLiteral("FrmCurrencyReq"));
    // The amount and the currency follow the period the user picks.
    connect(rgPeriod, &QComboBox::activated, this, [this] {
        // The activated signal follows a user's choice, even of the same item, and not an index
        // set by code.
        if (!OpeningBody())
            SetChecks();
    });
}

TfrmOrder199Page::~TfrmOrder199Page()
{
    // Closing the body shows every control empty; the rules must not hear of it.
    Unhook();
    // An exception leaving a destructor would end the program, so a failure to close stops here.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

// A closed body, a body without rows, a missing column and a blank value all look alike to the
// caller: an empty string.
QString TfrmOrder199Page::BodyText(const QString& column) const
{
    const TKVBBatchQuery& body = tblOrder();
    if (!body.Active() || body.IsEmpty())
        return QString();
    const TField* field = body.FindField(column);
    return field ? field->AsString().trimmed() : QString();
}

void TfrmOrder199Page::BankCodeChanged()
{
    const QString bic = GetTextFromComponent(edSenBic).trimmed();
    FrmCurrencyReq->SetSenderBic(bic);
    edSenAcc->setMaxLength(Order199AccountMaxLength(bic));
    // The frame is told the code before it is asked about the payment, so that the question
    // concerns the bank now entered. An empty code does not lock the period.
    const bool ownBank = !bic.isEmpty() && FrmCurrencyReq->IsKvbPayment(btUndefined);
    // The lock is recorded even when the body cannot be edited; SetValueChecks turns it into a
    // read-only check on Period.
    FPeriodLocked = ownBank;
    if (ownBank && CanEditBody()) {
        const QString period = Order199Period(BodyText(QStringLiteral("Period")), true);
        // Comparing before writing keeps a row that already holds the value from being changed by
        // a mere visit to the field.
        if (BodyText(QStringLiteral("Period")) != period)
            tblOrder().FieldByName(QStringLiteral("Period")).SetAsString(period);
        if (BodyText(QStringLiteral("on_finish")) != QLatin1String("Y"))
            tblOrder().FieldByName(QStringLiteral("on_finish")).SetAsString(QStringLiteral("Y"));
    }
    if (!OpeningBody())
        SetChecks();
}

void TfrmOrder199Page::UpdateFrameCurrency()
{
    const QString currency = Order199FrameCurrency(ceCurrency->Text(), GetTextFromComponent(edSenAcc));
    // When no currency can be told, the frame keeps the code it had.
    if (!currency.isEmpty())
        FrmCurrencyReq->SetCurrencyCode(currency);
}

void TfrmOrder199Page::SetValueChecks()
{
    const QString amountColumn = QStringLiteral("PAY_SUM");
    const QString currencyColumn = QStringLiteral("pay_curr");
    // The method runs again after many events; without this removal its checks would pile up on
    // the same columns.
    DeleteChecksOfFields({amountColumn, currencyColumn, QStringLiteral("on_finish"), QStringLiteral("Period")});
    // A read-only order counts as not enabled whatever its period. The clearing below also needs
    // an editable body, so viewing an order does not erase its amount.
    const bool enabled = Order199AmountEnabled(BodyText(QStringLiteral("Period"))) && !OrderReadOnly();
    if (!enabled && CanEditBody()) {
        // A daily withdrawal takes the whole rest at the end of the day.
        ClearFields({amountColumn, currencyColumn});
        if (BodyText(QStringLiteral("on_finish")) != QLatin1String("Y"))
            tblOrder().FieldByName(QStringLiteral("on_finish")).SetAsString(QStringLiteral("Y"));
    }
    if (!enabled) {
        AddDisabledCheck(amountColumn, QStringLiteral("Сумма платежа"));
        AddDisabledCheck(currencyColumn, QStringLiteral("Валюта платежа"));
        AddReadOnlyCheck(QStringLiteral("on_finish"), QStringLiteral("На конец операционного дня"));
    } else {
        // Amount and currency demand each other: a currency with no amount makes the amount
        // required, an amount of 100 with no currency makes the currency required, and two empty
        // fields require nothing. The currency comes from the edit, the amount from the body.
        if (!ceCurrency->Text().isEmpty())
            AddRequiredCheck(amountColumn, QStringLiteral("Сумма платежа"));
        if (!BodyText(amountColumn).isEmpty())
            AddRequiredCheck(currencyColumn, QStringLiteral("Валюта платежа"));
    }
    if (FPeriodLocked)
        AddReadOnlyCheck(QStringLiteral("Period"), QStringLiteral("Периодичность запроса"));
    // The frame takes part once it has a data set, which OpenFrames gives it, and while the row
    // can be changed.
    if (FrmCurrencyReq->ds() && FrmCurrencyReq->ds()->DataSet() && tblOrder().Active() && CanEditBody()) {
        FrmCurrencyReq->SetChecks(&tblOrder());
        FrmCurrencyReq->MarkEdits();
    }
}

void TfrmOrder199Page::CheckOrder()
{
    // The tests read the body's columns, not the edits, and none stops the next, so one bank code
    // can bring more than one error.
    const QString bic = BodyText(QStringLiteral("sen_bic"));
    const QString bicError = Order19BicError(bic, kBicCaption_Order199Page);
    if (!bicError.isEmpty())
        AddError(bicError, edSenBic);
    const QString lengthError =
        Order199AccountLengthError(bic, BodyText(QStringLiteral("sen_acc")), kAccountCaption_Order199Page);
    if (!lengthError.isEmpty())
        AddError(lengthError, edSenAcc);
    const QString centralBank = Order199CentralBankError(bic);
    if (!centralBank.isEmpty())
        AddError(centralBank, edSenBic);
}

TErrorType TfrmOrder199Page::SyntaxCheck(int ADocID)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.RememberErrorIndex();
    try {
        TfrmDescribedPage::SyntaxCheck(ADocID);
        // The frame reports under no page; its errors are this page's.
        FrmCurrencyReq->SyntaxCheck();
    } catch (...) {
        checker.ForgetErrorIndex();
        throw;
    }
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    // The base class's own return value is dropped; the checker's result is taken after the frame
    // has reported too.
    return checker.CheckResult();
}

void TfrmOrder199Page::OpenFrames(int)
{
    FrmCurrencyReq->SetNeedCheckNameOnAddress(true);
    FrmCurrencyReq->SetDataSet(&tblOrder());
    if (OrderReadOnly()) {
        // SetValueChecks marks the frame's edits for an editable body, so a read-only order has
        // them marked here.
        FrmCurrencyReq->SetReadOnly(true);
        FrmCurrencyReq->MarkEdits();
    }
}

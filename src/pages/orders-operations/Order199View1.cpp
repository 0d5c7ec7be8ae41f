/*
 * Runs a withdrawal page where the period decides whether an amount may be given and the amount
 * and its currency are weighed together. The rules object asks for new checks when the currency
 * changes or the amount is left, and the period's combo box does so directly; SetValueChecks then
 * clears or demands the fields by what the withdrawal rules answer. The amount is also limited
 * while it is typed. The requisites frame shares the body row, which OpenFrames attaches, and its
 * errors join the page's in SyntaxCheck.
 */
#include "pages/orders-operations/Order199View1.h"

#include "core/data/KVBBatchQuery.h"
#include "directories/requisites/CustomBankRequisition.h"
#include "editing/checks/FieldChecks.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/CurrencyReq3.h"
#include "pages/orders-operations/ObligationOrderRules.h"

#include <QComboBox>

namespace {

const QString kAmountColumn_Order199View1 = QStringLiteral("PAY_SUM");
const QString kCurrencyColumn_Order199View1 = QStringLiteral("pay_curr");
const QString kBicCaption_Order199View1 = QStringLiteral("БИК/BIC Банка отправителя");

// Answers with the null character for a key the withdrawal rules refuse and passes other keys
// through unchanged.
QChar NoSignKeyFilter_Order199View1(QChar key)
{
    return WithdrawalAmountKeyIgnored(QString(key)) ? QChar(0) : key;
}

class TOrder199View1Rules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& page, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // While the body is being read the controls fill one by one, and checks set then would
        // weigh a half-filled row.
        if (page.OpeningBody())
            return;
        if ((control == QLatin1String("ceCurrencyCode") && event == TControlEvent::Changed)
            || (control == QLatin1String("edPaySum") && event == TControlEvent::Left))
            page.SetChecks();
    }

    void ChecksDeclared(TfrmDescribedPage& page) const override
    {
        static_cast<TfrmOrder199View1&>(page).SetValueChecks();
    }

    void CrossCheck(TfrmDescribedPage& page) const override { static_cast<TfrmOrder199View1&>(page).CheckOrder(); }
};

} // namespace

const IPageRules& Order199View1Rules()
{
    // The rules carry no data, so one object made on first use serves every page of this format.
    static const TOrder199View1Rules rules;
    return rules;
}

TfrmOrder199View1::TfrmOrder199View1(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // Later code uses these pointers without a null test, so the description must name each of
    // these controls.
    rgPeriod = Control<QComboBox>(QStringLiteral("rgPeriod"));
    edSenAcc = Control<TkvbDBEdit>(QStringLiteral("edSenAcc"));
    edSenBic = Control<TkvbDBEdit>(QStringLiteral("edSenBic"));
    edPaySum = Control<TDBBCDStringEdit>(QStringLiteral("edPaySum"));
    ceCurrencyCode = Control<TDBCodeEdit>(QStringLiteral("ceCurrencyCode"));
    FrmCurrencyReq = Control<TFrmCurrencyReq3>(QStringLiteral("FrmCurrencyReq"));
    connect(rgPeriod, &QComboBox::activated, this, [this] {
        if (!OpeningBody())
            SetChecks();
    });
    InstallKeyFilter(edPaySum, NoSignKeyFilter_Order199View1);
    // The key filter looks at single keys, while textEdited follows each edit the user makes,
    // pasted text included. Text set by code does not raise this signal, so trimming the edit here
    // does not start the handler again.
    connect(edPaySum, &QLineEdit::textEdited, this,
            [this] { LimitNumberEditDigits(edPaySum, kWithdrawalAmountDigits, kWithdrawalAmountDecimals); });
}

TfrmOrder199View1::~TfrmOrder199View1()
{
    // Closing the body shows every control empty; the rules must not hear of it.
    Unhook();
    // An exception must not leave a destructor, or the program would end.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

// Callers cannot tell a missing column or a closed body from a blank value; each reads as empty
// text.
QString TfrmOrder199View1::BodyText(const QString& column) const
{
    const TKVBBatchQuery& body = tblOrder();
    if (!body.Active() || body.IsEmpty())
        return QString();
    const TField* field = body.FindField(column);
    return field ? field->AsString().trimmed() : QString();
}

void TfrmOrder199View1::SetValueChecks()
{
    DeleteChecksOfFields({kAmountColumn_Order199View1, kCurrencyColumn_Order199View1, QStringLiteral("on_finish")});
    // The state is worked out before anything is cleared, from the period, whether the order is
    // writable and whether the body can be edited now.
    const TWithdrawalPeriodState state =
        WithdrawalPeriodState(BodyText(QStringLiteral("Period")), !OrderReadOnly(), CanEditBody());
    if (state.clearAmount) {
        // A daily withdrawal takes the whole rest at the end of the day.
        ClearFields({kAmountColumn_Order199View1, kCurrencyColumn_Order199View1});
        // This write has no CanEditBody test of its own; it relies on clearAmount, for which that
        // answer was passed in.
        if (BodyText(QStringLiteral("on_finish")) != QLatin1String("Y"))
            tblOrder().FieldByName(QStringLiteral("on_finish")).SetAsString(QStringLiteral("Y"));
    }
    if (!state.amountEnabled) {
        AddDisabledCheck(kAmountColumn_Order199View1, QStringLiteral("Сумма платежа"));
        AddDisabledCheck(kCurrencyColumn_Order199View1, QStringLiteral("Валюта платежа"));
        AddReadOnlyCheck(QStringLiteral("on_finish"), QStringLiteral("На конец операционного дня"));
    } else {
        // The amount is read from the body and the currency from its edit, which is why the rules
        // object waits for the amount to be left before it asks for checks.
        const TWithdrawalAmountChecks checks =
            WithdrawalAmountChecks(BodyText(kAmountColumn_Order199View1), ceCurrencyCode->Text());
        if (checks.amountRequired)
            AddRequiredCheck(kAmountColumn_Order199View1, QStringLiteral("Сумма платежа"));
        if (checks.currencyRequired)
            AddRequiredCheck(kCurrencyColumn_Order199View1, QStringLiteral("Валюта платежа"));
    }
    if (FrmCurrencyReq->ds() && FrmCurrencyReq->ds()->DataSet() && tblOrder().Active()) {
        // A body that cannot be edited gets no frame checks, but the frame's edits are still
        // marked.
        if (CanEditBody())
            FrmCurrencyReq->SetChecks(&tblOrder());
        FrmCurrencyReq->MarkEdits();
    }
}

void TfrmOrder199View1::CheckOrder()
{
    const QString bic = BodyText(QStringLiteral("sen_bic"));
    QString error;
    // The message comes back with a %s placeholder, which the caption replaces before the error is
    // added.
    if (!CheckBicOrBik(bic, error))
        AddError(error.replace(QLatin1String("%s"), kBicCaption_Order199View1), edSenBic);
    // Only a BIK's account has a form to weigh; a BIC's is the foreign bank's own.
    if (bic.size() != 9)
        return;
    // A nine-character code that failed the test above still has its account weighed, so the
    // earlier message must not remain in the variable.
    error.clear();
    if (!CheckAccountNumber(bic, BodyText(QStringLiteral("sen_acc")), 1, error, false))
        AddError(error, edSenAcc);
}

TErrorType TfrmOrder199View1::SyntaxCheck(int ADocID)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.RememberErrorIndex();
    try {
        TfrmDescribedPage::SyntaxCheck(ADocID);
        // The frame reports under no page; its errors are this page's.
        FrmCurrencyReq->SyntaxCheck();
    } catch (...) {
        // The remembered index is given up on the failing path as well, so that it does not
        // outlive this check.
        checker.ForgetErrorIndex();
        throw;
    }
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    return checker.CheckResult();
}

void TfrmOrder199View1::OpenFrames(int)
{
    // The frame works on the page's own body query, so its edits need no separate save here.
    FrmCurrencyReq->SetDataSet(&tblOrder());
    if (OrderReadOnly()) {
        FrmCurrencyReq->SetReadOnly(true);
        FrmCurrencyReq->MarkEdits();
    }
}

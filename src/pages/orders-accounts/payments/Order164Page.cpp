/*
 * Runs the order page whose later version lets a currency code choose between two requisites
 * frames. Currency events arrive through the rules object, the period and the deal number through
 * signals connected in the constructor. All three are ignored while the body is opening, and
 * BodyOpened brings the page into step afterwards. The decisions are made by the Order164
 * functions on plain strings; this class reads the values from the body or the controls and
 * applies the answers to fields, frames and checks.
 */
#include "pages/orders-accounts/payments/Order164Page.h"

#include "core/data/KVBBatchQuery.h"
#include "directories/requisites/CurrencyReq2.h"
#include "directories/requisites/CustomBankRequisition.h"
#include "directories/requisites/RubleRequisitions2.h"
#include "editing/checks/FieldChecks.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/orders-accounts/payments/Order164Rules.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

const QString kAmountColumn_Order164Page = QStringLiteral("Payment_su");
const QString kBicCaption_Order164Page = QStringLiteral("БИК/BIC SWIFT Банка");

// The amount is never negative: the minus key does nothing.
QChar NoMinusKeyFilter(QChar key)
{
    return key == QLatin1Char('-') ? QChar(0) : key;
}

// Holds no state, so one object serves all the pages. The casts to TfrmOrder164Page are unchecked:
// these rules may be given only to descriptions that this page class shows.
class TOrder164PageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        auto& page = static_cast<TfrmOrder164Page&>(described);
        if (page.OpeningBody() || control != QLatin1String("ceCurrencyCode"))
            return;
        // A change may come with the code half typed, so it only switches the frames, the report
        // form and the checks. Emptying the other requisites waits for the control to be left;
        // otherwise an unfinished ruble code would count as another currency and wipe the ruble
        // requisites.
        if (event == TControlEvent::Changed) {
            page.CurrencyCodeChanged();
            page.SetChecks();
        } else if (event == TControlEvent::Left) {
            page.CurrencyCodeExit();
        }
    }

    void ChecksDeclared(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder164Page&>(described);
        if (!page.AmountEnabled())
            page.AddDisabledCheck(kAmountColumn_Order164Page, QStringLiteral("Сумма платежа"));
        if (page.ChoosesByCurrency())
            page.UpdateVariant();
    }

    void BodyOpened(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder164Page&>(described);
        // The events of the opening were skipped, so the frames are set here. On an editable order
        // this can already write rep_form, if the stored value does not fit the currency.
        if (page.ChoosesByCurrency())
            page.CurrencyCodeChanged();
        page.SetChecks();
    }
};

} // namespace

const IPageRules& Order164PageRules()
{
    // Built on the first call. The page tables take this address while their own file's globals
    // are initialised, when a global object in this file might not exist yet.
    static const TOrder164PageRules rules;
    return rules;
}

TfrmOrder164Page::TfrmOrder164Page(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // The controls are looked up by the names in the description. The first version has no edBic,
    // edDealNum, edDealDate, ceCurrencyCode or frmRubleReq, so code that uses them must test the
    // pointer or run on the later version only.
    edPayment_su = Control<QLineEdit>(QStringLiteral("edPayment_su"));
    edBic = Control<TkvbDBEdit>(QStringLiteral("edBic"));
    DBEdit2 = Control<TkvbDBEdit>(QStringLiteral("DBEdit2"));
    edDealNum = Control<TkvbDBEdit>(QStringLiteral("edDealNum"));
    edDealDate = Control(QStringLiteral("edDealDate"));
    ceCurrencyCode = Control<TDBCodeEdit>(QStringLiteral("ceCurrencyCode"));
    frmRubleReq = Control<TfrmRubleRequisitions2>(QStringLiteral("frmRubleReq"));
    FrmCurrencyReq = Control<TfrmCurrencyReq2>(QStringLiteral("FrmCurrencyReq"));
    InstallKeyFilter(edPayment_su, NoMinusKeyFilter);
    // The later version needs no limit here: its description makes the amount a decimal of
    // precision 15 and scale 2, the same 13 digits and 2 decimals.
    if (!ChoosesByCurrency())
        // The first version's amount as a plain edit: 13 digits and 2 decimals.
        connect(edPayment_su, &QLineEdit::textEdited, this, [this] { LimitNumberEditDigits(edPayment_su, 13, 2); });
    if (auto* period = Control<QComboBox>(QStringLiteral("rgPeriod")))
        connect(period, &QComboBox::activated, this, [this] {
            if (!OpeningBody())
                PeriodChanged();
        });
    // textChanged also fires when the text is set by code, as when the body is loaded, hence the
    // test for opening.
    if (edDealNum)
        connect(edDealNum, &QLineEdit::textChanged, this, [this] {
            if (!OpeningBody())
                DealNumChanged();
        });
}

TfrmOrder164Page::~TfrmOrder164Page()
{
    // Closing the body shows every control empty; the rules must not hear of it.
    Unhook();
    // An exception leaving a destructor would end the program, so it stops here.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

QString TfrmOrder164Page::BodyText(const QString& column) const
{
    // A closed body, an empty one and an unknown column all answer an empty string, so callers
    // cannot tell these from a blank value.
    const TKVBBatchQuery& body = tblOrder();
    if (!body.Active() || body.IsEmpty())
        return QString();
    const TField* field = body.FindField(column);
    return field ? field->AsString().trimmed() : QString();
}

QString TfrmOrder164Page::CurrencyCode() const
{
    // Read from the control, unlike the BodyText values, so it follows what is typed.
    return ceCurrencyCode ? ceCurrencyCode->Text().trimmed() : QString();
}

bool TfrmOrder164Page::IsRubleCurrency() const
{
    return IsOrder164RubleCurrency(CurrencyCode());
}

bool TfrmOrder164Page::AmountEnabled() const
{
    return Order164AmountEnabled(BodyText(QStringLiteral("PERIOD")));
}

void TfrmOrder164Page::PeriodChanged()
{
    // The period is read from the body, not from the combo, so the new choice has to be in the
    // body before this runs.
    if (Order164DropsAmount(BodyText(QStringLiteral("PERIOD")), CanEditBody(),
                            !BodyText(kAmountColumn_Order164Page).isEmpty()))
        ClearFields({kAmountColumn_Order164Page});
    SetChecks();
}

void TfrmOrder164Page::UpdateVariant()
{
    const QString variant = IsRubleCurrency() ? QStringLiteral("2") : QStringLiteral("1");
    ApplyVariantChecks(variant);
    // Dropped first and added back only with a deal number, so repeated calls do not pile up
    // checks and emptying the number lifts the requirement.
    DeleteCheck(QStringLiteral("deal_date"), ctRequired);
    if (Order164DealDateRequired(GetTextFromComponent(edDealNum)))
        AddRequiredCheck(QStringLiteral("deal_date"), QStringLiteral("Дата заключения"));
}

void TfrmOrder164Page::CurrencyCodeChanged()
{
    const bool ruble = IsRubleCurrency();
    // Uses both frames without a test, so it may run only where the page chooses by currency. The
    // frames are switched on a read-only order too; only the write below needs an editable body.
    frmRubleReq->DisableAllControls(!ruble);
    FrmCurrencyReq->DisableAllControls(ruble);
    if (!CanEditBody())
        return;
    const QString repForm = Order164RepFormToWrite(CurrencyCode(), BodyText(QStringLiteral("rep_form")));
    // Reached only when the stored form differs, so a fitting order is not touched.
    if (!repForm.isEmpty())
        tblOrder().FieldByName(QStringLiteral("rep_form")).SetAsString(repForm);
}

void TfrmOrder164Page::CurrencyCodeExit()
{
    // Empties the requisites of the other kind each time the control is left, even if the code did
    // not change. Any code but the ruble one empties the ruble columns.
    if (CanEditBody())
        ClearFields(Order164ColumnsToClear(CurrencyCode()));
}

void TfrmOrder164Page::DealNumChanged()
{
    SetChecks();
}

void TfrmOrder164Page::SetChecks()
{
    TfrmDescribedPage::SetChecks();
    // A page that paints its edits opens them all again: the amount of a daily return stays shut.
    if (!OrderReadOnly())
        SetControlEnabled(edPayment_su, AmountEnabled());
}

TErrorType TfrmOrder164Page::SyntaxCheck(int ADocID)
{
    if (!ChoosesByCurrency())
        return TfrmDescribedPage::SyntaxCheck(ADocID);
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    const bool ruble = IsRubleCurrency();
    const QString bic = BodyText(QStringLiteral("BIC"));
    const QString account = BodyText(QStringLiteral("FACIAL_ACC"));
    const std::vector<TOrder164Finding> findings =
        Order164Findings(CurrencyCode(), bic, account, BodyText(QStringLiteral("deal_num")),
                         BodyText(QStringLiteral("deal_date")).isEmpty());
    for (const TOrder164Finding& finding : findings) {
        // The casts give the branches one common type. The last branch takes every remaining
        // target, now the deal date, so a new target needs its own branch.
        QWidget* at = finding.target == TOrder164Target::Currency       ? static_cast<QWidget*>(ceCurrencyCode)
                      : finding.target == TOrder164Target::Bic           ? static_cast<QWidget*>(edBic)
                      : finding.target == TOrder164Target::FacialAccount ? static_cast<QWidget*>(DBEdit2)
                                                                         : edDealDate;
        checker.AddErrorInList(finding.type, finding.text, PageIndex, at);
    }
    // Only the chosen frame is checked. Neither its result nor the findings stop the bank checks
    // below, so the user gets all the errors at once.
    const bool requisitesPassed = SyntaxCheckOnPage(ruble ? static_cast<TFrameBaseTypeF&>(*frmRubleReq)
                                                          : static_cast<TFrameBaseTypeF&>(*FrmCurrencyReq),
                                                    PageIndex);
    bool bankPassed = true;
    QString errorText;
    if (ruble) {
        if (!CheckBik(bic, errorText)) {
            AddError(errorText, edBic);
            bankPassed = false;
        }
        // The text is shared by both checks; clearing it keeps a message about the bank code from
        // showing up against the account.
        errorText.clear();
        if (!CheckAccountNumber(bic, account, 1, errorText, false)) {
            AddError(errorText, DBEdit2);
            bankPassed = false;
        }
    } else if (!CheckSwiftBic(bic, errorText)) {
        // The message has a %s where the caption of the field goes.
        AddError(errorText.replace(QLatin1String("%s"), kBicCaption_Order164Page), edBic);
        bankPassed = false;
    }
    return Order164Result(findings, requisitesPassed, bankPassed);
}

void TfrmOrder164Page::OpenFrames(int)
{
    // Both frames work on the page's own body table, so their edits land in the same record. The
    // ruble frame is null on the first version and is skipped.
    for (TFrameBaseTypeF* frame : {static_cast<TFrameBaseTypeF*>(frmRubleReq), static_cast<TFrameBaseTypeF*>(FrmCurrencyReq)}) {
        if (!frame)
            continue;
        frame->SetDataSet(&tblOrder());
        if (OrderReadOnly()) {
            frame->SetReadOnly(true);
            frame->MarkEdits();
        }
    }
}

/*
 * Adds the payment code to the second-format frame and keeps its required check in step with the
 * texts it depends on. Typing in the account or the code, a currency change and SetChecks all lead
 * to UpdatePaymentCodeCheck, which declares the check only while the code is needed and still
 * empty. The length of a filled code is a separate matter, left to SyntaxCheck.
 */
#include "editing/frames/CurrencyReq5.h"

#include "directories/requisites/BankRequisiteRules.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"

namespace {

const QString kPaymentCode_CurrencyReq5 = QStringLiteral("payment_code");

} // namespace

TFrmCurrencyReq5::TFrmCurrencyReq5(QWidget* parent) : TFrmCurrencyReq4(parent)
{
    setObjectName(QStringLiteral("FrmCurrencyReq5"));
    edPaymentCode = new TkvbDBEdit(pnAddInfo);
    edPaymentCode->setObjectName(QStringLiteral("edPaymentCode"));
    edPaymentCode->SetDataSource(nullptr, kPaymentCode_CurrencyReq5);
    edPaymentCode->setMaxLength(25);
    lbPaymentCode = AddInfoRow(QStringLiteral("Код"), edPaymentCode);

    ceCurrencyCode->SetOnChange([this] {
        if (State() == ovsPresent)
            UpdatePaymentCodeCheck();
    });
    edOwAcc->SetOnChange([this] { TypedChange(edOwAcc); });
    edPaymentCode->SetOnChange([this] { TypedChange(edPaymentCode); });
}

TFrmCurrencyReq5::~TFrmCurrencyReq5() = default;

bool TFrmCurrencyReq5::NeedPaymentCode()
{
    // The account type lookup is passed as a function and called last, only after the bank code,
    // the currency and the account have met their conditions.
    return NeedsPaymentCodeFor(TrimmedText(edOwBSwift), CurrencyCode(), TrimmedText(edOwAcc),
                               [](const QString& accountType) { return IsPaymentBankAccType(accountType); });
}

void TFrmCurrencyReq5::UpdatePaymentCodeCheck()
{
    // Without this removal a code that has been filled, or is no longer needed, would stay
    // required.
    Checks().DelChecks(kPaymentCode_CurrencyReq5, nullptr);
    if (NeedPaymentCode() && TrimmedText(edPaymentCode).isEmpty())
        AddCheck(kPaymentCode_CurrencyReq5, QStringLiteral("Код"), ctRequired, QString(),
                 PaymentCodeRequiredText(TrimmedText(edOwAcc)));
}

void TFrmCurrencyReq5::SetChecks(TDataSet* DataSet)
{
    TFrmCurrencyReq4::SetChecks(DataSet);
    // Declared with the others, the payment code stays required however the
    // checks are declared again (the page does so on many of its changes).
    UpdatePaymentCodeCheck();
}

bool TFrmCurrencyReq5::SyntaxCheck()
{
    bool result = TFrmCurrencyReq4::SyntaxCheck();
    const QString error = PaymentCodeLengthError(TrimmedText(edPaymentCode));
    if (!error.isEmpty()) {
        OrderSyntaxChecker().AddErrorInList(etError, error, kNoPage, edPaymentCode);
        result = false;
    }
    return result;
}

void TFrmCurrencyReq5::TypedChange(TkvbDBEdit* edit)
{
    if (!PostTyped(edit))
        return;
    // The check is renewed before the edits are marked, so that the marks show the new state; when
    // PostTyped answers false, neither is touched.
    UpdatePaymentCodeCheck();
    MarkEdits();
}

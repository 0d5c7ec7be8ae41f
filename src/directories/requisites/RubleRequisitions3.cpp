/*
 * Extends the rouble requisites block with a payment code that is required only for certain
 * recipient accounts. SetChecks declares that requirement for the account at hand, and
 * AccountChanged declares it again whenever the account's text changes. SyntaxCheck adds the rules
 * that the declared checks do not cover.
 */
#include "directories/requisites/RubleRequisitions3.h"

#include "directories/requisites/BankRequisiteRules.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/FieldChecks.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/kvbEditReadOnly.h"

namespace {

const QString kPaymentCode = QStringLiteral("payment_code");

} // namespace

TfrmRubleRequisitions3::TfrmRubleRequisitions3(QWidget* parent) : TframeCustomBankRequisition(parent)
{
    setObjectName(QStringLiteral("frmRubleRequisitions3"));
    BuildRubleRequisiteEdits(*this, *this, true);
    edPayAccoun->SetOnChange([this] { AccountChanged(); });
}

bool TfrmRubleRequisitions3::IsBlockEmpty()
{
    return AllFieldsEmpty([this](const QString& field) { return RowText(field); }, RubleBlockFields());
}

bool TfrmRubleRequisitions3::NeedsPaymentCode()
{
    const QString account = GetTextFromComponent(edPayAccoun).trimmed();
    // An empty account asks for no payment code, so a blank block gets no requirement from here.
    return !account.isEmpty() && IsPaymentBankAccType(account);
}

bool TfrmRubleRequisitions3::SyntaxCheck()
{
    bool result = CheckBankRequisites(edBankBIC, edBankCorr, edPayAccoun);
    // Each check stands to the left of the earlier result, so && cannot skip it and the user sees
    // all the errors at once.
    result = TframeCustomBankRequisition::SyntaxCheck() && result;
    result = CheckRuble810(*this) && result;
    result = CheckAllowedChars(edKpp, QStringLiteral("0123456789"), QStringLiteral("КПП\r\n(получателя)"),
                               QStringLiteral("Значение поля \"КПП (получателя)\" должно быть цифровым")) &&
             result;
    result = CheckInnLength(*this) && result;
    // The length is checked whether or not the account asks for a code; an empty error text means
    // it passed.
    const QString lengthError = PaymentCodeLengthError(GetTextFromComponent(edPaymentCode).trimmed());
    if (!lengthError.isEmpty()) {
        OrderSyntaxChecker().AddErrorInList(etError, lengthError, kNoPage, edPaymentCode);
        result = false;
    }
    return result;
}

void TfrmRubleRequisitions3::SetChecks(TDataSet* DataSet)
{
    TframeCustomBankRequisition::SetChecks(DataSet);
    DeclareRubleRequisiteChecks(*this, MustCheckINN);
    DeclarePaymentCodeCheck();
}

void TfrmRubleRequisitions3::DeclarePaymentCodeCheck()
{
    // The message is built from the account as it is now, which is why a new account needs a new
    // declaration even when the old one asked for the code too.
    if (NeedsPaymentCode())
        AddCheck(kPaymentCode, QStringLiteral("Код"), ctRequired, QString(),
                 PaymentCodeRequiredText(GetTextFromComponent(edPayAccoun).trimmed()));
}

void TfrmRubleRequisitions3::AccountChanged()
{
    // Binding shows the row before the checks are declared; they follow then.
    if (State() != ovsPresent)
        return;
    // Removes the old requirement until GetCheckIndex finds none. Otherwise an account that no
    // longer needs the code would still demand it, and one that does would gather a second check.
    while (Checks().GetCheckIndex(kPaymentCode, ctRequired) >= 0)
        Checks().DelChecks(kPaymentCode, ctRequired);
    DeclarePaymentCodeCheck();
    MarkEdits();
}

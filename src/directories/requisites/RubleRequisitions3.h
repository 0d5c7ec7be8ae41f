#pragma once

#include "directories/requisites/BankReqRubleEdits.h"
#include "directories/requisites/CustomBankRequisition.h"

// Rouble bank requisites of the third format: those of the second with the
// KPP held to digits and the payment code that accounts of the payment bank
// account types ask for.
class TfrmRubleRequisitions3 : public TframeCustomBankRequisition, public TRubleRequisiteEdits
{
    Q_OBJECT

public:
    explicit TfrmRubleRequisitions3(QWidget* parent = nullptr);

    // Whether the recipient's INN is required.
    bool MustCheckINN = true;

    // Empty when the bank, the recipient, their accounts and INN and the
    // addition are all empty in the row (KPP and payment code do not count).
    bool IsBlockEmpty() override;
    // The bank requisites rule, the block and declared checks, the 810 rule,
    // the KPP's digits, the INN's length and the payment code's length; all
    // run, True when all pass.
    bool SyntaxCheck() override;
    // The rouble set, and the payment code when the account asks for it.
    void SetChecks(TDataSet* DataSet) override;

    // True when the account's first five characters are a payment bank account type.
    bool NeedsPaymentCode();

private:
    // The account changed: the payment code is asked for by the new one, at once.
    void AccountChanged();
    void DeclarePaymentCodeCheck();
};

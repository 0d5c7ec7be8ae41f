#pragma once

#include "editing/frames/CurrencyReq4.h"

class QLabel;
class TkvbDBEdit;

// Currency requisites of the money withdrawal order, third format: a rouble
// payment to a bank given by BIK asks, for the payment bank account types,
// for the 25-character payment code.
class TFrmCurrencyReq5 : public TFrmCurrencyReq4
{
    Q_OBJECT

public:
    explicit TFrmCurrencyReq5(QWidget* parent = nullptr);
    ~TFrmCurrencyReq5() override;

    // The beneficiary bank's code is a BIK, the currency the rouble and the
    // beneficiary account of a payment bank account type.
    bool NeedPaymentCode();
    // The payment code's checks afresh: required, with the account in the
    // text, while it is needed and empty.
    void UpdatePaymentCodeCheck();

    // The second format's checks with the payment code's.
    void SetChecks(TDataSet* DataSet) override;
    // The inherited check; a filled payment code must have 25 characters.
    bool SyntaxCheck() override;

    TkvbDBEdit* edPaymentCode = nullptr;
    QLabel* lbPaymentCode = nullptr;

private:
    // The beneficiary account or the payment code was typed: the check
    // follows it at once and the edits show it.
    void TypedChange(TkvbDBEdit* edit);
};

#pragma once

#include "editing/frames/CurrencyReq3.h"
#include "editing/frames/CurrencyReqLaterRules.h"

#include <QChar>
#include <QString>

class QEvent;
class QLabel;
class QObject;
class TkvbDBEdit;

// Currency requisites of the money withdrawal order, second format: payments
// to the depository's own banks (by BIK or BIC) with what they ask for, the
// beneficiary's INN, the purpose of payment and the currency operation code;
// a BIK is accepted wherever a bank code is; the SWIFT characters are asked
// for by the payment currency.
class TFrmCurrencyReq4 : public TFrmCurrencyReq3
{
    Q_OBJECT

public:
    using TBicType = ::TBicType;

    explicit TFrmCurrencyReq4(QWidget* parent = nullptr);
    ~TFrmCurrencyReq4() override;

    // The sender's bank code, set by the page: a BIK of 9 characters is kept
    // whole, anything else cut to its first 8 characters.
    const QString& SenderBic() const { return FSenderBic; }
    void SetSenderBic(const QString& value);
    // The payment currency, set by the page.
    const QString& CurrencyCode() const { return FCurrencyCode; }
    void SetCurrencyCode(const QString& value) { FCurrencyCode = value; }

    // True when the sender's bank code is one of the depository's own (of
    // the type, unless btUndefined).
    bool IsKvbPayment(TBicType type);

    // The inherited test, and the INN, the purpose of payment and the
    // currency operation code empty.
    bool IsBlockEmpty() override;
    // The inherited check, then the account against a BIK, the SWIFT
    // characters the currency asks for, a BIK for a rouble payment to the
    // depository, the intermediary's code and the currency operation code;
    // True when all pass.
    bool SyntaxCheck() override;
    // The first format's checks without the 57a account; for a payment to
    // the depository what it asks for by the currency.
    void SetChecks(TDataSet* DataSet) override;
    // A SWIFT BIC or a 9-digit BIK.
    bool CheckSwiftCode(const QString& text, QString& errorText) override;
    bool NeedOwnerBankChecks() override;
    // Also a payment to the depository in any currency but the rouble.
    bool NeedMediatorBankChecks() override;
    // False.
    bool NeedCheckMediatorForAccount() override;
    // The 57a account is filled.
    bool NeedCheckOwnerBankSwiftOrName() override;
    // The beneficiary bank's, the intermediary's and the beneficiary's names,
    // each unless the payment to the depository makes it needless.
    void CheckOneOfFilled(QWidget* swiftEdit, QWidget* nameEdit, const QString& caption, bool& Result) override;

    // Key handlers: Key becomes 0 when the edit may not hold it. The strict
    // one always filters by the SWIFT characters; the conditional one does so
    // only where the currency asks for them.
    void StrictSwiftSymbolsPress(QObject* Sender, QChar& Key);
    void ConditionalSwiftSymbolsPress(QObject* Sender, QChar& Key);

    TkvbDBEdit* edPurpOfPay = nullptr;
    TkvbDBEdit* edVoCode = nullptr;
    QLabel* lbOwnerINN = nullptr;
    QLabel* Label27 = nullptr; // purpose of payment
    QLabel* Label28 = nullptr; // currency operation code

protected:
    // The names and addresses are held to the SWIFT characters by the
    // currency, in SyntaxCheck; the other edits as before.
    bool CheckChars(QWidget* edit, const QString& caption) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The depository's bank codes, read on the first question and kept.
    const TKvbBankCodes& GetKvbBics();

private:
    QString FSenderBic;
    QString FCurrencyCode;
    TKvbBankCodes FKvbBics;
    bool FKvbBicsRead = false;
};

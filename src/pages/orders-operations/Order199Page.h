#pragma once

#include "editing/window/DescribedPage.h"

class QComboBox;
class TDBCodeEdit;
class TFrmCurrencyReq4;
class TkvbDBEdit;

// The rules object of the money withdrawal descriptions.
const IPageRules& Order199PageRules();

// The page of the money withdrawal order 19/9 (body table order199), both
// format versions made from their description (Order19Pages). What a table
// cannot say stays here: the receiver's requisites frame edits the same body
// row and is told the sender's bank code and the payment's currency; the
// period follows the bank (a withdrawal to the depository's own bank is
// daily) and decides whether an amount is given.
class TfrmOrder199Page : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder199Page(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder199Page() override;

    QComboBox* rgPeriod = nullptr;
    TkvbDBEdit* edSenAcc = nullptr;
    TkvbDBEdit* edSenBic = nullptr;
    TDBCodeEdit* ceCurrency = nullptr;
    TFrmCurrencyReq4* FrmCurrencyReq = nullptr;

    // The bank code told to the frame; the account's length; the period of the depository's own bank.
    void BankCodeChanged();
    // The frame's currency from the payment's currency or the account.
    void UpdateFrameCurrency();
    // The checks that follow the period, the amount and the currency.
    void SetValueChecks();
    void CheckOrder();

    // --- overridden ---
    TErrorType SyntaxCheck(int ADocID) override;

protected:
    void OpenFrames(int ADocID) override;

private:
    QString BodyText(const QString& column) const;
    bool FPeriodLocked = false;
};

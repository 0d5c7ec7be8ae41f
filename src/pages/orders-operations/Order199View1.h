#pragma once

#include "editing/window/DescribedPage.h"

class QComboBox;
class TDBBCDStringEdit;
class TDBCodeEdit;
class TFrmCurrencyReq3;
class TkvbDBEdit;

// The rules object of the withdrawal's first format.
const IPageRules& Order199View1Rules();

// The money withdrawal's first format (body table order199), made from its
// description (Order19Pages). What a table cannot say stays here: the
// receiver's requisites frame edits the same body row; the period decides
// whether an amount is given, the amount and its currency go together; the
// amount is typed without signs within 13 digits and 2 decimals.
class TfrmOrder199View1 : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder199View1(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder199View1() override;

    QComboBox* rgPeriod = nullptr;
    TkvbDBEdit* edSenAcc = nullptr;
    TkvbDBEdit* edSenBic = nullptr;
    TDBBCDStringEdit* edPaySum = nullptr;
    TDBCodeEdit* ceCurrencyCode = nullptr;
    TFrmCurrencyReq3* FrmCurrencyReq = nullptr;

    // The checks that follow the period, the amount and the currency.
    void SetValueChecks();
    // The sender's bank code, and the account against a BIK.
    void CheckOrder();

    // --- overridden ---
    TErrorType SyntaxCheck(int ADocID) override;

protected:
    void OpenFrames(int ADocID) override;

private:
    QString BodyText(const QString& column) const;
};

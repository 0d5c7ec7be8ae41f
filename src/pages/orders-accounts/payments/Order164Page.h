#pragma once

#include "editing/window/DescribedPage.h"

class QLineEdit;
class TDBCodeEdit;
class TfrmCurrencyReq2;
class TfrmRubleRequisitions2;
class TkvbDBEdit;

// The rules object of the money-return descriptions.
const IPageRules& Order164PageRules();

// The page of the money-return order 16/4 (body table order164), both format
// versions made from their description (Order164Pages). What a table cannot
// say stays here: the amount takes no minus sign and a daily return drops
// it; on the later version the currency chooses the requisites frame, the
// report form and which requisites are emptied when it is left, and the
// page's check is its own (the findings, then the chosen frame's, then the
// bank checks of the sender), answering the worst of them.
class TfrmOrder164Page : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder164Page(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder164Page() override;

    QLineEdit* edPayment_su = nullptr;
    TkvbDBEdit* edBic = nullptr;
    TkvbDBEdit* DBEdit2 = nullptr;
    TkvbDBEdit* edDealNum = nullptr;
    QWidget* edDealDate = nullptr;
    // Null on the first version.
    TDBCodeEdit* ceCurrencyCode = nullptr;
    TfrmRubleRequisitions2* frmRubleReq = nullptr;
    // The currency requisites frame of either version.
    TfrmCurrencyReq2* FrmCurrencyReq = nullptr;

    // The later version: the currency chooses the requisites.
    bool ChoosesByCurrency() const { return ceCurrencyCode != nullptr; }
    // The currency code as the page shows it.
    QString CurrencyCode() const;
    bool IsRubleCurrency() const;

    // Not for a daily return.
    bool AmountEnabled() const;
    // The amount follows the periodicity; a daily return of an editable order drops it.
    void PeriodChanged();
    // The check variant by the currency; the deal date required with a deal number.
    void UpdateVariant();
    // The frame of the currency's kind enabled; the report form it asks for written.
    void CurrencyCodeChanged();
    // The requisites of the other kind emptied.
    void CurrencyCodeExit();
    void DealNumChanged();

    // --- overridden ---
    // The described checks; the amount then enabled only on request.
    void SetChecks() override;
    TErrorType SyntaxCheck(int ADocID) override;

protected:
    void OpenFrames(int ADocID) override;

private:
    QString BodyText(const QString& column) const;
};

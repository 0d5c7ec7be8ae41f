#pragma once

#include "directories/items/BankPropItem.h"

class TfrmCurrencyReq2;

// Currency requisites of an owner: accounts are bound once the currency is chosen.
class TfrmBankPropCurItem : public TfrmBankPropItem
{
    Q_OBJECT

public:
    explicit TfrmBankPropCurItem(QWidget* parent = nullptr);
    ~TfrmBankPropCurItem() override;

    TBankPropType GetBankPropType() override { return bptCurrency; }
    // The row's currency, trimmed.
    QString GetCurrencyCode() override;

    TfrmCurrencyReq2* FrmCurrencyReq = nullptr;
};

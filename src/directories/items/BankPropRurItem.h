#pragma once

#include "directories/items/BankPropItem.h"

class TfrmRubleRequisitions2;

// Rouble requisites of an owner: the rouble frame without its KPP.
class TfrmBankPropRurItem : public TfrmBankPropItem
{
    Q_OBJECT

public:
    explicit TfrmBankPropRurItem(QWidget* parent = nullptr);
    ~TfrmBankPropRurItem() override;

    TBankPropType GetBankPropType() override { return bptRuble; }
    QString GetCurrencyCode() override { return QStringLiteral("RUB"); }

    // Whether the recipient's INN is required; the frame follows it.
    bool MustCheckINN() const { return FMustCheckINN; }
    void SetMustCheckINN(bool value);

    TfrmRubleRequisitions2* frmRubleRequisitions = nullptr;

private:
    bool FMustCheckINN = true;
};

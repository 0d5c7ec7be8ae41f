#pragma once

#include "editing/forms/DirectoryItemBase.h"
#include "pages/transit/redemption/RedemptionReport.h"

class QComboBox;
class QLineEdit;
class TkvbDateEdit;

// "Информация о выплате": one payment of the dealer's report, edited in its
// record (no dataset). Opened read-only, nothing can be typed or chosen.
class Trd_PaymentsF : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit Trd_PaymentsF(QWidget* parent = nullptr);
    ~Trd_PaymentsF() override;

    TkvbDateEdit* edCbDocDate = nullptr;
    QComboBox* cbPaymentType = nullptr;
    TkvbDateEdit* edPaymentDate = nullptr;
    QLineEdit* edStateRegNum = nullptr;
    QLineEdit* edPaymentPerBond = nullptr;
    QLineEdit* edCouponNumber = nullptr;
    QLineEdit* edDealerName = nullptr;
    QLineEdit* edDealerCode = nullptr;

    // Shows the payment; read-only locks every control.
    void Load(const RedemptionReport::TPaymentRec& payment, bool readOnly);
    // The values shown written into the payment.
    void Store(RedemptionReport::TPaymentRec& payment) const;
    bool IsReadOnly() const { return FReadOnly; }

private:
    bool FReadOnly = false;
};

// "Информация по владельцу ценных бумаг": one owner of a payment.
class Trd_OwnersF : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit Trd_OwnersF(QWidget* parent = nullptr);
    ~Trd_OwnersF() override;

    QLineEdit* edOwnerName = nullptr;
    QLineEdit* edOwnerCode = nullptr;
    QLineEdit* edInn = nullptr;
    QLineEdit* edDepoAccount = nullptr;
    QLineEdit* edSecQuantity = nullptr;
    QLineEdit* edPaymentAmount = nullptr;
    QComboBox* cbRemark = nullptr;

    void Load(const RedemptionReport::TOwnerRec& owner, bool readOnly);
    void Store(RedemptionReport::TOwnerRec& owner) const;
    bool IsReadOnly() const { return FReadOnly; }

private:
    bool FReadOnly = false;
};

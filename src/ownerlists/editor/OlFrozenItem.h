#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <QString>

class QLabel;
class QLineEdit;
class TDBBCDStringEdit;
class TDBCodeEdit;
class TDBOrder62;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The editor of one part of a balance in delivery: the user picks the depo
// debit order among the registered rests (type "2") of the owner list's
// corporate action for the account and security; its number, date and
// quantity are taken from it.
class TfrmOlFrozenItem : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmOlFrozenItem(QWidget* parent = nullptr);

    QLineEdit* edSecurityName = nullptr;
    QLineEdit* edSecurityCode = nullptr;
    TkvbDBEdit* edOrderNum = nullptr;
    TkvbDBDateEdit* edOrderDate = nullptr;
    QLabel* lbOrder = nullptr;
    TDBCodeEdit* edOrder = nullptr;
    TDBBCDStringEdit* edQuantity = nullptr;

    // Who a debit order is matched to: a saved owner list of the corporate
    // action first, else a frozen row of the open document; "code name" or empty.
    QString LinkedText(const QString& regNo) const;
    // The order now in edOrder taken into the row: number, date and quantity,
    // or emptied when it is not one of the lookup's.
    void TakeOrder();

    void SetDataSet(TDataSet* DataSet) override;
    bool SyntaxCheck() override;
    QString ValidCheck() override;
    bool CanDisableControlInSyntaxCheck() override { return true; }

protected:
    bool IsDataChanged() override { return true; }

private:
    // The lookup's rows: the debit orders of the account and security.
    void PrepareOrderLookup();
    void edOrderEnter();
    void edOrderExit();
    QString BalanceCode() const;

    TDBOrder62* FDoc = nullptr;
};

#pragma once

#include "directories/requisites/CustomBankRequisition.h"

#include <QString>

class QLabel;
class QLineEdit;
class TDBBCDStringEdit;
class TDBCodeEdit;
class TkvbDBEdit;
struct TClearingValues;

// The requisites of the settlement organisation through which income is paid
// by clearing: the depo account and section, the currency and tolerance, the
// settlement bank and its account, the bank account's owner and the default
// client of the clearing member. What is required and what must stay empty
// follows the payment destination and the bank: for destination "17" (the
// depository settles) the owner and the tolerance are not given.
//
// Its errors carry no page: the page that embeds it gives them its own.
class TfrmCliringRequisition : public TframeCustomBankRequisition
{
    Q_OBJECT

public:
    explicit TfrmCliringRequisition(QWidget* parent = nullptr);
    ~TfrmCliringRequisition() override;

    // The payment destination code; the page sets it, the frame reads it
    // whenever it declares or runs its checks.
    const QString& Destination() const { return FDestination; }
    void SetDestination(const QString& destination) { FDestination = destination; }

    // The base check, then the codes, the bank and its account, the SWIFT
    // texts, the default clearing client and the rules of destinations "14"
    // and "17". True when the run so far is a success and nothing here failed.
    bool SyntaxCheck() override;
    // The base binding; the personal account takes no more than its column holds.
    void SetDataSet(TDataSet* DataSet) override;
    // The requisites required by the destination, the owner's address by the
    // bank; the edits marked.
    void SetChecks(TDataSet* DataSet) override;
    // The edits write when they are left.
    void FixChanges() override;

    TDBCodeEdit* CEDepoAcc = nullptr;
    TDBCodeEdit* edSectionNum = nullptr;
    TDBCodeEdit* edCurrencyCode = nullptr;
    QLineEdit* edCurrencyName = nullptr;
    TDBBCDStringEdit* edTolerance = nullptr;
    TkvbDBEdit* edBankName = nullptr;
    TkvbDBEdit* edBicBik = nullptr;
    TkvbDBEdit* edBankAcc = nullptr;
    TkvbDBEdit* edAccount = nullptr;
    TDBCodeEdit* edBankAccOwnerCode = nullptr;
    QLineEdit* edBankAccOwnerName = nullptr;
    TkvbDBEdit* edForeinOwnerName = nullptr;
    TkvbDBEdit* edForeinOwnerAdr = nullptr;
    TDBCodeEdit* edClrClientCode = nullptr;
    QLineEdit* edClrClientName = nullptr;

    QLabel* lbTolerance = nullptr;
    QLabel* lbBankAccOwnerCode = nullptr;
    QLabel* lbForeinOwnerName = nullptr;
    QLabel* lbClrClientCode = nullptr;

private:
    // The bank code changed: the personal account and the owner's address
    // follow it.
    void edBicBikChange();
    // The owner's address: disabled for destination "17"; required unless the
    // bank is the Bank of Russia or the depository.
    void UpdateOwnerAddressCheck();
    // The values of the row as the edits show them, with the currency's
    // directory row.
    TClearingValues Values() const;

    QString FDestination;
};

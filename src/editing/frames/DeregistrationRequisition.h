#pragma once

#include "directories/requisites/CustomBankRequisition.h"

#include <QString>

class QLineEdit;
class TDBCodeEdit;
class TkvbDBEdit;

// The requisites of a registered bank account to be removed: the depo
// account and section it serves, its currency, the bank and the account
// number. A given account number needs the others but the section.
//
// Its errors carry no page: the page that embeds it gives them its own.
class TfrmDeregistrationRequisition : public TframeCustomBankRequisition
{
    Q_OBJECT

public:
    explicit TfrmDeregistrationRequisition(QWidget* parent = nullptr);
    ~TfrmDeregistrationRequisition() override;

    // The payment destination code; only stored.
    const QString& Destination() const { return FDestination; }
    void SetDestination(const QString& destination) { FDestination = destination; }

    // The base check, the characters of the codes, the bank code, and what a
    // given account number needs.
    bool SyntaxCheck() override;
    // The depo account required; the edits marked.
    void SetChecks(TDataSet* DataSet) override;
    // The edits write when they are left.
    void FixChanges() override;

    TDBCodeEdit* ceDepoAccCode = nullptr;
    QLineEdit* edDepoAccName = nullptr;
    TDBCodeEdit* ceSection = nullptr;
    QLineEdit* edSectionName = nullptr;
    TDBCodeEdit* ceCurrencyCode = nullptr;
    QLineEdit* edCurrencyName = nullptr;
    TkvbDBEdit* edBankBIC = nullptr;
    TkvbDBEdit* edBankAccount = nullptr;

private:
    QString FDestination;
};

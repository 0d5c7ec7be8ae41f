#pragma once

#include "editing/forms/DirectoryItemBase.h"

class QLabel;
class QLineEdit;
class TDBBCDStringEdit;
class TDBCodeEdit;

// The editor of one liability of a deals information ("Обязательство"): the
// sum to cover, the net credit position, and the participant's own account
// and a section of that account.
class TfrmDealsInfoItem : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDealsInfoItem(QWidget* parent = nullptr);
    ~TfrmDealsInfoItem() override;

    QLabel* lbPaySum = nullptr;
    TDBBCDStringEdit* edPaySum = nullptr;
    QLabel* lbCreditSum = nullptr;
    TDBBCDStringEdit* edCreditSum = nullptr;
    QLabel* lbAccountCode = nullptr;
    TDBCodeEdit* edAccountCode = nullptr;
    QLineEdit* edAccountName = nullptr;
    QLabel* lbSectionCode = nullptr;
    TDBCodeEdit* edSectionCode = nullptr;
    QLineEdit* edSectionName = nullptr;

    // The base binding, then the own code's accounts offered.
    void SetDataSet(TDataSet* DataSet) override;
    // The sum, account and section required.
    void SetChecks(TDataSet* DataSet) override;
    // The sections of the own code on the account entered offered.
    void edSectionCodeEnter();

private:
    QString FOwnCode;
};

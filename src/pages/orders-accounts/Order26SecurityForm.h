#pragma once

#include "editing/forms/DirectoryItemBase.h"

class QLineEdit;
class TDBBCDStringEdit;
class TDBCodeEdit;
class TkvbDBEdit;

// The editor of one security line of order 26: the security's depository
// code (its ISIN follows the code), and the quantity.
class TOrder26SecurityForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TOrder26SecurityForm(QWidget* parent = nullptr);
    ~TOrder26SecurityForm() override;

    TDBCodeEdit* edSecurityCode = nullptr;
    QLineEdit* edSecurityName = nullptr;
    TkvbDBEdit* edIsin = nullptr;
    TDBBCDStringEdit* edQuantity = nullptr;

    // Code and quantity required, the ISIN read-only.
    void SetChecks(TDataSet* DataSet) override;
    // The declared checks and a quantity not below zero; both run.
    bool SyntaxCheck() override;

    // A code typed or chosen on an edited line brings the security's ISIN,
    // or clears it when the lookup does not hold the code.
    void SecurityCodeCodeChange();

protected:
    // The securities lookup, told whether the order goes to another than the depository.
    void FormCreate() override;
};

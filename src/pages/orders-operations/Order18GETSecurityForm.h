#pragma once

#include "editing/forms/DirectoryItemBase.h"

class QLineEdit;
class TDBBCDStringEdit;
class TDBCodeEdit;

// The editor of one security of a selection: the security's depository code
// with its short name, and the quantity or limit of the selection, required
// while the order gives no sum to cover.
class TOrder18GETSecurityForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TOrder18GETSecurityForm(QWidget* parent = nullptr);
    ~TOrder18GETSecurityForm() override;

    TDBCodeEdit* SecurityCodeEdit = nullptr;
    QLineEdit* SecurityNameEdit = nullptr;
    TDBBCDStringEdit* QuantityEdit = nullptr;

    bool QuantityRequired() const { return FQuantityRequired; }
    void SetQuantityRequired(bool required) { FQuantityRequired = required; }

    // The code required and found.
    void SetChecks(TDataSet* DataSet) override;
    // The declared checks, the same security on an earlier row, the quantity
    // required and not below zero; True when no error was listed.
    bool SyntaxCheck() override;

private:
    bool SecurityHeldBefore() const;

    bool FQuantityRequired = true;
};

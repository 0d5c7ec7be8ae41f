#pragma once

#include "editing/forms/DirectoryItemBase.h"

class TkvbDBEdit;

// "Адрес": one address line of a rights holder, at most 70 characters.
class TISOAddressForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TISOAddressForm(QWidget* parent = nullptr);
    ~TISOAddressForm() override;

    TkvbDBEdit* AddressEdit = nullptr;

    // The line is required.
    void SetChecks(TDataSet* DataSet) override;
};

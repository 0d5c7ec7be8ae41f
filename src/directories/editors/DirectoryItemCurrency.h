#pragma once

#include "editing/forms/DirectoryItemBase.h"

class TkvbDBEdit;

// The editor of one currency of the currencies' directory: its code (the key),
// name and the central bank's digital code.
class TfrmDirectoryItemCurrency : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemCurrency(QWidget* parent = nullptr);
    ~TfrmDirectoryItemCurrency() override;

    void SetDataSet(TDataSet* DataSet) override;
    // Only the code is required: an empty one is reported and answers False;
    // nothing else of the editor is checked.
    bool SyntaxCheck() override;

    TkvbDBEdit* edCurrencyCode = nullptr;
    TkvbDBEdit* edName = nullptr;
    TkvbDBEdit* edCentralBankCode = nullptr;
};

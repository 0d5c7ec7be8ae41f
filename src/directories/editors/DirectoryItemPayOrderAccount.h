#pragma once

#include "editing/forms/DirectoryItemBase.h"

class QLabel;
class QString;
class TDBCodeEdit;
class TkvbDBEdit;

// The editor of one bank account that payment orders of a client's depo
// account section are paid from: its number, currency, bank and owner.
class TfrmDirectoryItemPayOrderAccount : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemPayOrderAccount(QWidget* parent = nullptr);
    ~TfrmDirectoryItemPayOrderAccount() override;

    // All four values are required, each named by its label.
    void SetChecks(TDataSet* DataSet) override;

    QLabel* lbNumber = nullptr;
    TkvbDBEdit* edNumber = nullptr;
    QLabel* lbCurrency = nullptr;
    TDBCodeEdit* edCurrency = nullptr;
    QLabel* lbBIC = nullptr;
    TkvbDBEdit* edBIC = nullptr;
    QLabel* lbOwner = nullptr;
    TDBCodeEdit* edOwner = nullptr;
};

// Writes the owners of the directory of owners into Excel workbooks made from
// the depository's template, at most 25000 rows each; True when written.
bool ExportOwnerListToExcel(const QString& fileName);

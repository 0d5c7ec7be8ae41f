#pragma once

#include "editing/forms/DirectoryItemBase.h"

class TkvbDBEdit;

// The editor of one data distribution centre: its code (in capitals), its
// depository code and name; no checks beyond the base editor's.
class TfrmDirectoryItemDistributionCenter : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemDistributionCenter(QWidget* parent = nullptr);
    ~TfrmDirectoryItemDistributionCenter() override;

    void SetDataSet(TDataSet* DataSet) override;

    TkvbDBEdit* edCode = nullptr;
    TkvbDBEdit* edPersonCode = nullptr;
    TkvbDBEdit* edName = nullptr;
};

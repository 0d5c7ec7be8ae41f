#pragma once

#include "editing/forms/DirectoryItemBase.h"

class QLabel;
class TDBBCDStringEdit;

// The quantity of one security balance of a shareholder.
class TfrmOISecBalancesTotaltem : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmOISecBalancesTotaltem(QWidget* parent = nullptr);

    QLabel* lbQuantity = nullptr;
    TDBBCDStringEdit* edQuantity = nullptr;

    // The quantity is required.
    void SetChecks(TDataSet* DataSet) override;
};

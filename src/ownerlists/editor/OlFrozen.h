#pragma once

#include "directories/requisites/CustomList.h"

class TRowTextColumns;

// The parts of the current balance of the current owner list in delivery
// by depo debit orders, each edited in TfrmOlFrozenItem.
class TfrmOlFrozen : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TfrmOlFrozen(QWidget* parent = nullptr);

    void SetDataSet(TDataSet* DataSet) override;
    void AfterChange() override {}

private:
    TRowTextColumns* FTextColumns = nullptr;
};

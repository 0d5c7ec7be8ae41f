#pragma once

#include "directories/requisites/CustomList.h"

// The chain of intermediaries through which a beneficiary holds the
// securities: number, depository code and short name of each, edited in
// TOrder653IntermediaryForm. The rows the list shows (a beneficiary's, while
// its dataset is filtered to it) form one chain, checked whole.
class TOrder653IntermediariesFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TOrder653IntermediariesFrame(QWidget* parent = nullptr);
    ~TOrder653IntermediariesFrame() override;

    // The base binding, then the item editor, the key field and its counter.
    void SetDataSet(TDataSet* DataSet) override;
    // The editor opens on a read-only list too, read-only.
    bool IsEditDisabled() override { return false; }
    // Each row through the editor, then the chain: numbers 1..n without gaps,
    // codes unique, each fault reported once on the grid.
    bool SyntaxCheck() override;
};

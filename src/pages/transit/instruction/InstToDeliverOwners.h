#pragma once

#include "directories/requisites/CustomList.h"
#include "editing/forms/DirectoryItemBase.h"

class TkvbDBEdit;

// One owner (trustee) of the securities an instruction moves.
class TfrmPgOwner : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmPgOwner(QWidget* parent = nullptr);
    ~TfrmPgOwner() override;

    TkvbDBEdit* edOwner = nullptr;
};

// The owners of the securities (pg_owners), each edited in TfrmPgOwner; new
// rows take their id from the owners' counter and the transit id from the
// page's index list.
class TfrmPgOwnersList : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TfrmPgOwnersList(QWidget* parent = nullptr);
    ~TfrmPgOwnersList() override;

    // The base binding, then the item dialog, the key and the counter.
    void SetDataSet(TDataSet* DataSet) override;
};

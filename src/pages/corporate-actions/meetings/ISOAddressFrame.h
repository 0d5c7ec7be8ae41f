#pragma once

#include "directories/requisites/CustomList.h"

// "Адрес": a rights holder's address, at most five lines of 70 characters,
// each edited in TISOAddressForm. The rights-holder editor gives the list the
// document's address lines filtered to its holder.
class TISOAddressFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TISOAddressFrame(QWidget* parent = nullptr);
    ~TISOAddressFrame() override;

    // The base binding, then the row editor and the key field iso_address_id.
    void SetDataSet(TDataSet* DataSet) override;
    bool IsEditDisabled() override { return false; }
    // The Add, Edit and Delete buttons enabled again for the rows shown.
    void RefreshListButtons();
};

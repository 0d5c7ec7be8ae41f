#pragma once

#include "directories/requisites/CustomList.h"

// "Сведения по налогообложению": the beneficial owners of a tax disclosure
// order with their jurisdictions, quantities and tax rates, edited in
// TTaxDisclosureForm. The page opens and saves the rows; a new row is an
// individual's.
class TTaxDisclosureFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TTaxDisclosureFrame(QWidget* parent = nullptr);
    ~TTaxDisclosureFrame() override;

    // The base binding, then the row editor and the key field tax_order_detail_id.
    void SetDataSet(TDataSet* DataSet) override;
    // The editor opens on a read-only list too, read-only.
    bool IsEditDisabled() override { return false; }

protected:
    // A new row is an individual's ("214").
    void FillOtherFields() override;
};

#pragma once

#include "directories/requisites/CustomList.h"
#include "documents/reference/SecurityLookups.h"

// The securities of a selection ("Ценные бумаги"): each security's code, its
// short name and the quantity or limit of the selection, edited one at a time
// in TOrder18GETSecurityForm. Whether the quantities are required follows
// the page's sum to cover and is handed to every editor the list makes.
class TOrder18GETSecuritiesFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TOrder18GETSecuritiesFrame(QWidget* parent = nullptr);
    ~TOrder18GETSecuritiesFrame() override;

    // The base binding, then the security editor, the key field and the name column.
    void SetDataSet(TDataSet* DataSet) override;
    // The editor opens on a read-only list too, read-only.
    bool IsEditDisabled() override { return false; }
    // The base, then the editor told whether quantities are required.
    void PrepareToSytaxCheck() override;
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;

    bool QuantityRequired() const { return FQuantityRequired; }
    void SetQuantityRequired(bool required) { FQuantityRequired = required; }

private:
    TSecurityShortNameGetter FNames;
    bool FQuantityRequired = true;
};

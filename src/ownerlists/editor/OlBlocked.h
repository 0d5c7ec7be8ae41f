#pragma once

#include "directories/requisites/CustomList.h"

class TDBOrder62;
class TRowTextColumns;

// The encumbered quantities of the current balance of the current owner
// list ("Из них обременено обязательствами"), each edited in
// TfrmOlBlockedItem. Formats before FCDR_12_02 show each row's one
// encumbrance kind in the list.
class TfrmOlBlocked : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TfrmOlBlocked(QWidget* parent = nullptr);

    // Set for the list of an order 62 (kinds from every "BLOK" entry).
    bool ForOrder62() const { return FForOrder62; }
    void SetForOrder62(bool value) { FForOrder62 = value; }
    // Whether the kind column shows (formats before FCDR_12_02).
    bool KindColumnShown() const { return FKindColumnShown; }

    // The kind of the blocked row: the first encumbrance of that row among
    // all the document's encumbrances; empty when it has none.
    static QString BlockTypeOfBlocked(TDBOrder62& doc, int blockedId);

    void SetDataSet(TDataSet* DataSet) override;
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;
    void AfterChange() override {}

private:
    bool FForOrder62 = false;
    bool FKindColumnShown = false;
    TRowTextColumns* FTextColumns = nullptr;
};

#pragma once

#include "directories/requisites/CustomList.h"

struct TRegisteredOwner;

// "Держатель прав": the persons who exercise an instruction's vote, edited in
// TISORightsHolderForm with their address lines. The instruction editor gives
// the list the document's rights holders filtered to its instruction and the
// document's address lines; a holder deleted takes its lines with it, and an
// editor not confirmed leaves them as they were.
class TISORightsHoldersFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TISORightsHoldersFrame(QWidget* parent = nullptr);
    ~TISORightsHoldersFrame() override;

    // The document's address lines (not owned).
    TDataSet* AddressDataSet = nullptr;

    // The base binding, then the row editor and the key field rights_holder_id.
    void SetDataSet(TDataSet* DataSet) override;
    bool IsEditDisabled() override { return false; }
    bool EditItem() override;
    // The holder's address lines, then the holder.
    void DeleteRecord() override;
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;
    void PrepareToSytaxCheck() override;

    // The instruction's rights holders replaced by those of the registered
    // owner: one per code of the owner, else one with its name and address.
    void AddHoldersRecords(int docId, int instructionsId, const TRegisteredOwner& owner);
};

// Adds to the dataset the address lines of the text, each with the next key,
// the document and the holder; an empty text adds none.
void AddAddressLines(TDataSet& addresses, int docId, int rightsHolderId, const QStringList& lines);
// Deletes the holder's address lines from the dataset.
void DeleteAddressLines(TDataSet* addresses, int rightsHolderId);

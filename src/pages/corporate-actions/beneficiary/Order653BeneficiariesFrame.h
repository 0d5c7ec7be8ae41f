#pragma once

#include "directories/requisites/CustomList.h"

// The beneficiaries registered with a W8TX form of a disclosure instruction:
// depository code, name and quantity of each, edited in
// TOrder653BeneficiaryForm with the beneficiary's chain of intermediaries.
// The page gives the list the document's intermediaries: a beneficiary
// deleted takes its intermediaries with it, and an editor cancelled leaves
// them as they were before it opened.
class TOrder653BeneficiariesFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TOrder653BeneficiariesFrame(QWidget* parent = nullptr);
    ~TOrder653BeneficiariesFrame() override;

    // The document's intermediaries (not owned).
    TDataSet* IntermediariesDataSet() const { return FIntermediariesDataSet; }
    void SetIntermediariesDataSet(TDataSet* dataSet) { FIntermediariesDataSet = dataSet; }

    // The base binding, then the item editor, the key field and its counter.
    void SetDataSet(TDataSet* DataSet) override;
    // The editor opens on a read-only list too, read-only.
    bool IsEditDisabled() override { return false; }
    // The base editing; an editor not confirmed with changes puts the
    // intermediaries back as they were.
    bool EditItem() override;
    // The beneficiary's intermediaries first, then the beneficiary.
    void DeleteRecord() override;
    // The editors get the intermediaries.
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;
    void PrepareToSytaxCheck() override;

private:
    TDataSet* FIntermediariesDataSet = nullptr;
};

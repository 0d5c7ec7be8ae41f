#pragma once

#include "directories/editors/DirectoryItemBankProp.h"

// The editor of one set of the depository's own payment requisites
// (clearing_organizations): the participant's editor whose sets always belong
// to the depository's code, written by the window's dataset itself.
class TfrmDirectoryItemBankPropKVB : public TfrmDirectoryItemBankProp
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemBankPropKVB(QWidget* parent = nullptr);
    ~TfrmDirectoryItemBankPropKVB() override;

    // The requisites code is the key.
    void SetDataSet(TDataSet* DataSet) override;
    // A row without a participant code that can be edited gets the
    // depository's; then as the participant's editor.
    bool EditItem(QObject* Sender = nullptr) override;
    // The dataset's own batch, all rows.
    void UpdateBatch(TDataSet* DataSet) override;
    // No help page.
    void SetHelpTopic() override;

protected:
    void ShowPersonCode(TDataSet& row) override;
};

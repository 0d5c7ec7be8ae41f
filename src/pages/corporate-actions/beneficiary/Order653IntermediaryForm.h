#pragma once

#include "editing/controls/CodeEdit.h"
#include "editing/forms/DirectoryItemBase.h"

class TDBComboBox;
class TkvbDBEdit;

// The editor of one intermediary of a beneficiary's chain: its number in the
// chain (1 to 5), its depository code from the directory of intermediaries
// and its short name, which a code chosen in the directory's dialog brings.
class TOrder653IntermediaryForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TOrder653IntermediaryForm(QWidget* parent = nullptr);
    ~TOrder653IntermediaryForm() override;

    TDBComboBox* IntermediaryNumberComboBox = nullptr;
    TDBCodeEdit* IntermediaryCodeCodeEdit = nullptr;
    TkvbDBEdit* IntermediaryNameEdit = nullptr;

    // Number, code (found in the directory) and name required.
    void SetChecks(TDataSet* DataSet) override;

    // A code chosen in the dialog on an edited row brings the directory's
    // name, or clears the name when the directory has no such code; a code
    // typed leaves the name as the user wrote it.
    void IntermediaryCodeCodeEditCodeChange(TChangeCircumstances circumstances);
};

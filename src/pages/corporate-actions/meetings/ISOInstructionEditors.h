#pragma once

#include "editing/controls/CodeEdit.h"
#include "editing/forms/DirectoryItemBase.h"
#include "pages/corporate-actions/meetings/MeetingInstructionRules.h"

#include <memory>

class QLabel;
class TDBBCDStringEdit;
class TDBCheckBox;
class TDBComboBox;
class TIndexList;
class TISORightsHoldersFrame;
class TISOVotingDetailsFrame;
class TkvbDBEdit;

// The editor of one instruction of a meeting instruction page: the account
// of a registered owner (or, in the undisclosed list, of a nominee holder) of
// the meeting's owner lists with its number of securities, the storage
// place, and, as the list keeps them, the rights holders and the votes. The
// account chosen brings its balance and its owner's rights holders. The three
// lists' editors differ in the fields and lists they show (by kind).
class TISOInstructionEditor : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    TISOInstructionEditor(TInstructionList kind, QWidget* parent);
    ~TISOInstructionEditor() override;

    TInstructionList Kind() const { return FKind; }

    TkvbDBEdit* InstructionIdentEdit = nullptr;
    TDBCheckBox* ExecutionConfirmCheckBox = nullptr;
    TDBCodeEdit* AccountIdentCodeEdit = nullptr;
    TDBBCDStringEdit* SecurityCountEdit = nullptr;
    TDBComboBox* StorageCodeComboBox = nullptr;
    TkvbDBEdit* StorageBicEdit = nullptr;
    TkvbDBEdit* StorageInfoEdit = nullptr;
    // The voting list's.
    TDBComboBox* ProxyComboBox = nullptr;
    TDBComboBox* OwnerIdentComboBox = nullptr;
    TDBComboBox* OrgIssuerComboBox = nullptr;
    TISOVotingDetailsFrame* ISOVotingDetailsFrame = nullptr;
    // The not-voted list's.
    TDBComboBox* IssuerLabelComboBox = nullptr;
    TDBBCDStringEdit* VoteOptionEdit = nullptr;
    // The voting and not-voted lists'.
    TISORightsHoldersFrame* ISORightsHoldersFrame = nullptr;

    // Given by the list before SetDataSet.
    QString ActionIdent;
    QString SecurityISIN;
    TDataSet* RightsHolderDataSet = nullptr;
    TDataSet* AddressDataSet = nullptr;
    TDataSet* VotingDetailsDataSet = nullptr;

    // The registered owners' lookup, the base binding, the row's keys, the
    // nested lists narrowed to the instruction, the storage rule.
    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;
    // The fields, the instruction's rules, then the rights holders and the votes.
    bool SyntaxCheck() override;

    // An account chosen that differs from the stored one brings its balance
    // and, where the list keeps them, its owner's rights holders.
    void AccountIdentCodeEditCodeChange(TChangeCircumstances circumstances);

protected:
    bool IsDataChanged() override;

private:
    void BuildVotingFields(class QGridLayout& grid);
    void ApplyStorageRule();
    void PassVotingContext();
    QString RowText(const char* field) const;

    const TInstructionList FKind;
    std::unique_ptr<TIndexList> FIndexList;
};

// "Инструкция": an instruction of a voting instruction (CA041).
class TISOInstructionForm : public TISOInstructionEditor
{
    Q_OBJECT

public:
    explicit TISOInstructionForm(QWidget* parent = nullptr);
};

// "Не голосовавшие владельцы": an owner who did not vote (CA042).
class TISONotVotedOwnersForm : public TISOInstructionEditor
{
    Q_OBJECT

public:
    explicit TISONotVotedOwnersForm(QWidget* parent = nullptr);
};

// "Нераскрывшиеся НД": an undisclosed nominee holder (CA043).
class TISOUnopenedListForm : public TISOInstructionEditor
{
    Q_OBJECT

public:
    explicit TISOUnopenedListForm(QWidget* parent = nullptr);
};

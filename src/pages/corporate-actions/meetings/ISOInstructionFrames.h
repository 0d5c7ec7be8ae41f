#pragma once

#include "directories/requisites/CustomList.h"
#include "pages/corporate-actions/meetings/MeetingInstructionRules.h"

// The lists of a meeting instruction page: one row per depo account of an
// owner or nominee holder, edited in the list's instruction editor. The
// rights holders, their address lines and the voting details are the page's
// datasets, shown by the editor filtered to its instruction; an instruction
// deleted takes its own with it, and an editor not confirmed leaves them as
// they were. The three lists differ only in their columns and editor.
class TISOInstructionListFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    TISOInstructionListFrame(TInstructionList kind, QWidget* parent);
    ~TISOInstructionListFrame() override;

    TInstructionList Kind() const { return FKind; }

    // Set by the page: the meeting identifier and the ISIN.
    QString ActionIdent;
    QString SecurityISIN;
    // The page's datasets (not owned); those the list keeps.
    TDataSet* RightsHolderDataSet = nullptr;
    TDataSet* AddressDataSet = nullptr;
    TDataSet* VotingDetailsDataSet = nullptr;

    // The base binding, then the list's editor, the key field instructions_id
    // and the confirmation shown as "Да" / "Нет".
    void SetDataSet(TDataSet* DataSet) override;
    bool IsEditDisabled() override { return false; }
    bool EditItem() override;
    // The instruction's rights holders with their lines and its voting details, then the instruction.
    void DeleteRecord() override;
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;
    void PrepareToSytaxCheck() override;

protected:
    // A new instruction is unconfirmed; an instruction of a voting list gets
    // a row per question of the answered bulletin.
    void FillOtherFields() override;

private:
    void GiveContext(TfrmDirectoryItemBase* editor) const;

    const TInstructionList FKind;
};

// "Инструкции" of a voting instruction (CA041).
class TISOInstructionsFrame : public TISOInstructionListFrame
{
    Q_OBJECT

public:
    explicit TISOInstructionsFrame(QWidget* parent = nullptr);
};

// "Не голосовавшие владельцы" of a list of owners who did not vote (CA042).
class TISONotVotedOwnersFrame : public TISOInstructionListFrame
{
    Q_OBJECT

public:
    explicit TISONotVotedOwnersFrame(QWidget* parent = nullptr);
};

// "Нераскрывшиеся НД" of a list of undisclosed nominee holders (CA043).
class TISOUnopenedListFrame : public TISOInstructionListFrame
{
    Q_OBJECT

public:
    explicit TISOUnopenedListFrame(QWidget* parent = nullptr);
};

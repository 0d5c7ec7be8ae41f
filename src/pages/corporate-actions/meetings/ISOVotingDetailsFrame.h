#pragma once

#include "core/text/Bcd.h"
#include "directories/requisites/CustomList.h"

// "Детали голосования": an instruction's votes, one row per question or
// candidate of the answered bulletin, made when the instruction is added and
// edited in TISOVotingDetailForm. The user neither adds nor deletes a row.
// The list's check runs the vote rules on every row and warns when a question
// has no vote.
class TISOVotingDetailsFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TISOVotingDetailsFrame(QWidget* parent = nullptr);
    ~TISOVotingDetailsFrame() override;

    // Several answers to a question are allowed (a holder's proxy, receipts' owners).
    bool IsAvailableSeveral = false;
    // The instruction's number of securities.
    TBcd SecurityCount;
    // The meeting identifier and the ISIN of the page.
    QString ActionIdent;
    QString SecurityISIN;

    // The base binding, then the row editor and the key field voting_details_id.
    void SetDataSet(TDataSet* DataSet) override;
    bool IsEditDisabled() override { return false; }
    bool CanAdd() override { return false; }
    bool CanDelete() override { return false; }
    // The rows' check, then the warning of a question without a vote.
    bool SyntaxCheck() override;

protected:
    void FillOtherFields() override;
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;
    void PrepareToSytaxCheck() override;
    bool SyntaxCheckOneRecord() override;

private:
    void GiveContext(TfrmDirectoryItemBase* editor, bool visible) const;

    bool FIsExistsNullVote = false;
};

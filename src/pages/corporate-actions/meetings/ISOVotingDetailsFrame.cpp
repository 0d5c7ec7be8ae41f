/*
 * Lists the votes of an instruction and runs the vote rules over them. The context held in the
 * public fields is set from outside and goes two ways: copied into the row editor, and passed
 * straight to the vote checker for each row. It must be up to date before an editor opens or a
 * check starts. During a check a private flag gathers whether some row has no vote, and one
 * warning is made from it at the end.
 */
#include "pages/corporate-actions/meetings/ISOVotingDetailsFrame.h"

#include "core/data/DataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DataSource.h"
#include "pages/corporate-actions/meetings/ISOVotingDetailForm.h"
#include "pages/corporate-actions/meetings/MeetingInstructionRules.h"

TISOVotingDetailsFrame::TISOVotingDetailsFrame(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("ISOVotingDetailsFrame"));
    SetLabelCaption(QStringLiteral("Детали голосования"));
    AddColumn(QStringLiteral("issuer_label"), QStringLiteral("Номер, присвоенный эмитентом"), ftString, 40);
    AddColumn(QStringLiteral("for_count"), QStringLiteral("За"), ftInteger, 20);
    AddColumn(QStringLiteral("against_count"), QStringLiteral("Против"), ftInteger, 20);
    AddColumn(QStringLiteral("abstain_count"), QStringLiteral("Воздержался"), ftInteger, 20);
}

TISOVotingDetailsFrame::~TISOVotingDetailsFrame() = default;

void TISOVotingDetailsFrame::SetDataSet(TDataSet* DataSet)
{
    TfrmCustomList::SetDataSet(DataSet);
    SetEditDialogClass(DirectoryItemClassOf<TISOVotingDetailForm>());
    SetIDFieldName(QStringLiteral("voting_details_id"));
}

void TISOVotingDetailsFrame::FillOtherFields()
{
    TfrmCustomList::FillOtherFields();
    // A new row starts as not cumulative instead of with a null; without a bound dataset nothing
    // is set.
    if (TDataSet* rows = ds() ? ds()->DataSet() : nullptr)
        rows->FieldByName(QStringLiteral("cumulative")).SetAsString(QStringLiteral("N"));
}

// The editor gets copies, so a later change of the list's context reaches it only when this is
// called again.
void TISOVotingDetailsFrame::GiveContext(TfrmDirectoryItemBase* editor, bool visible) const
{
    if (auto* form = dynamic_cast<TISOVotingDetailForm*>(editor)) {
        form->IsAvailableSeveral = IsAvailableSeveral;
        form->SecurityCount = SecurityCount;
        form->ActionIdent = ActionIdent;
        form->SecurityISIN = SecurityISIN;
        form->VisibleMode = visible;
    }
}

void TISOVotingDetailsFrame::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    TfrmCustomList::UpdateEditDialog(editor);
    GiveContext(editor, true);
}

void TISOVotingDetailsFrame::PrepareToSytaxCheck()
{
    TfrmCustomList::PrepareToSytaxCheck();
    // With visible false the form stops after its declared checks and leaves the vote rules to
    // SyntaxCheckOneRecord.
    GiveContext(EditDialogForSyntaxCheck, false);
}

bool TISOVotingDetailsFrame::SyntaxCheckOneRecord()
{
    bool nullVote = false;
    const bool ok = TVotingDetailSyntaxChecker::SyntaxCheckVote(ds()->DataSet(), IsAvailableSeveral, nullVote, false,
                                                                SecurityISIN, ActionIdent, SecurityCount);
    // The flag is gathered with "or", so a later row with votes cannot clear it: rows giving
    // false, true, false leave it true.
    FIsExistsNullVote = FIsExistsNullVote || nullVote;
    return ok;
}

bool TISOVotingDetailsFrame::SyntaxCheck()
{
    // The flag outlives a check. Without this reset, the warning would come back after the user
    // had filled in the missing votes.
    FIsExistsNullVote = false;
    const bool ok = TfrmCustomList::SyntaxCheck();
    // The warning is added once after the walk, however many questions lack a vote, and it does
    // not change the result: an instruction with unanswered questions can still pass.
    if (FIsExistsNullVote)
        OrderSyntaxChecker().AddErrorInList(etWarning,
                                            QStringLiteral("Инструкция содержит вопросы, по которым не указано ни "
                                                           "одного голоса"),
                                            kNoPage, nullptr);
    return ok;
}

#pragma once

#include "editing/window/DescribedPage.h"
#include "pages/corporate-actions/meetings/MeetingInstructionRules.h"

#include <memory>

class TDBCodeEdit;
class TISOInstructionListFrame;
class TKVBBatchQuery;
class TIndexList;

// A meeting instruction page (CA041 .. CA043, both versions) made from its
// description (MeetingInstructionPages). What a table cannot say stays here:
// the instruction list with its rights holders, address lines and voting
// details, opened with the body, saved after it in that order with every
// filter off, cancelled and closed with it; the bulletin the meeting
// identifier answers, whose securities the ISIN lookup offers; the message
// identifier and date following the document's number and date.
class TfrmMeetingInstructionPage : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmMeetingInstructionPage(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmMeetingInstructionPage() override;

    // The page of the format version shows a document of that version only
    // (MeetingPageVersionOfSchema over the ISO set of the document's version).
    static bool ShowsDocument(int version, int DocID);

    const TMeetingInstructionMember& Member() const { return *FMember; }
    TISOInstructionListFrame* ListFrame = nullptr;
    TDBCodeEdit* IsinCodeEdit = nullptr;
    TDBCodeEdit* InstructingPartyCodeEdit = nullptr;

    // The page's queries; null for one the member does not keep.
    TKVBBatchQuery* InstructionsQuery() const { return FInstructions.get(); }
    TKVBBatchQuery* RightsHolderQuery() const { return FRightsHolders.get(); }
    TKVBBatchQuery* AddressQuery() const { return FAddresses.get(); }
    TKVBBatchQuery* VotingDetailsQuery() const { return FVotingDetails.get(); }
    // The bulletin the ISIN lookup lists the securities of; -1 for none.
    int BulletinDocId() const { return FBulletin; }

    // The list's meeting identifier and ISIN from the edits.
    void PassContext();
    // The newest bulletin of the meeting identifier into the ISIN lookup.
    void FindBulletin();
    // The security's description from the lookup when the ISIN or the description differs.
    void IsinChosen();
    // The message identifier and date follow the document's number and date.
    void FollowDocument();
    // The message's meeting reference ("reference", its MtgId) is the meeting
    // identifier the page edits.
    void KeepMeetingReference();
    // The found checks of the lookups.
    void DeclareFoundChecks();
    // The list's rows through their editors, and its minimum with the member's text.
    void CheckInstructions();

    // --- overridden ---
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    std::unique_ptr<TKVBBatchQuery> MakeQuery(const char* name, const char* keys, const char* sql);
    QString BodyText(const QString& column) const;

    const TMeetingInstructionMember* FMember;
    std::unique_ptr<TKVBBatchQuery> FInstructions;
    std::unique_ptr<TKVBBatchQuery> FRightsHolders;
    std::unique_ptr<TKVBBatchQuery> FAddresses;
    std::unique_ptr<TKVBBatchQuery> FVotingDetails;
    std::unique_ptr<TIndexList> FIndexList;
    int FBulletin = -1;
};

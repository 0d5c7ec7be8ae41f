#pragma once

#include "documents/iso/ISOMessages.h"

#include "core/orm/CoreSerializationCollections.h"

// The report side of the meeting notifications, shown together by the viewer of
// form CA014 reports: the meeting notification report (a report document, row
// in meeting_notifications) and the meeting bulletin (row in
// iso_meeting_bulletin_info, linked to its notification report in doc_doc). The
// bulletin's lists exist only in its XML; its row keeps the meeting, the status,
// the issuer and the three deadlines. Neither is in the type registry.

namespace isoreports {
// The bulletin's header stores nothing.
inline constexpr TPropertyRow kNothingStored[] = {
    {"Sender", nullptr, "-"},           {"Receiver", nullptr, "-"},          {"BizMsgIdr", nullptr, "-"},
    {"MsgDefIdr", nullptr, "-"},        {"BizSvc", nullptr, "-"},            {"CreDt", nullptr, "-"},
    {"RelatedNotifyType", nullptr, "-"}, {"RelatedBizMsgIdr", nullptr, "-"}, {"DateTime", nullptr, "-"},
};
} // namespace isoreports

// --- the meeting notification report ---

using TISOReportHeader = TTableClass<"TISOReportHeader", TISOMessageHeader, isoheaders::kDefinitionOnly>;
using TMeetingNotificationReportMessage = TIsoMessage<"TMeetingNotificationReportMessage", TISOReportHeader,
                                                      TMeetingNotificationBody, "MeetingNotification", false>;
using TMeetingNotificationReport = TISODocumentClass<"TMeetingNotificationReport",
                                                     TISOReportDocument<TMeetingNotificationReportMessage>, "meeting_notifications">;

// --- the meeting bulletin ---

// A position of an account in a security: element "Pos".
class TBulletinSecurityAccount : public TOrmObject
{
    ZELT_MAPPED_CLASS(TBulletinSecurityAccount, TOrmObject)
public:
    QString AccointID;
    QString Balance;
};

// A security with its positions: element "Scty", the "Pos" elements directly inside.
class TBulletinSecurity : public TOrmObject
{
    ZELT_MAPPED_CLASS(TBulletinSecurity, TOrmObject)
public:
    QString Isin;
    TObjectList<TBulletinSecurityAccount> Accounts;
};

// A resolution: element "Rsltn".
class TBulletinQuestion : public TOrmObject
{
    ZELT_MAPPED_CLASS(TBulletinQuestion, TOrmObject)
public:
    QString IssuerLabel;
    QString Description;
    QString SolutionType;
    QString InformationOnly;
    QString State;
    QString SubmittedBySecurityHandler;
};

// An issuer label of an additional voting requirement: element "IssrLabl", its text.
class TIssuerLabel : public TOrmObject
{
    ZELT_MAPPED_CLASS(TIssuerLabel, TOrmObject)
public:
    QString Value;
};

// An additional voting requirement: element "VtAddRqrmnts", its labels directly inside.
class TBulletinRequirement : public TOrmObject
{
    ZELT_MAPPED_CLASS(TBulletinRequirement, TOrmObject)
public:
    QString Requirement;
    QString CumulativeVote;
    QString CumulativeFactor;
    QString Isin;
    QString Description;
    TObjectList<TIssuerLabel> Labels;
};

// The bulletin's body ("Document", paths relative to it).
class TBulletinBody : public TOrmObject
{
    ZELT_MAPPED_CLASS(TBulletinBody, TOrmObject)
public:
    QString MeetingID;
    QString Status;
    QString IssuerName;
    QString IssuerCode;
    TObjectList<TBulletinSecurity> Securities;
    TObjectList<TBulletinQuestion> Questions;
    TObjectList<TBulletinRequirement> Requirements;
    QString VotingDeadline;
    QString ReceiveDeadline;
    QString ChangeDeadline;

    // The deadlines as the workstation's local time: with an offset after the
    // time, the local time of that instant; a bare date, or a time without an
    // offset ("Z" counts as none), as written; invalid when empty. A text that is
    // neither an XML Schema date nor dateTime raises EConvertError. Set: the local
    // moment with the workstation's offset, empty for an invalid one.
    QDateTime GetVotingDateTime() const;
    void SetVotingDateTime(const QDateTime& local);
    QDateTime GetReceiveDateTime() const;
    void SetReceiveDateTime(const QDateTime& local);
    QDateTime GetChangeDateTime() const;
    void SetChangeDateTime(const QDateTime& local);
};

using TISOBulletinHeader = TTableClass<"TISOBulletinHeader", TISOMessageHeader, isoreports::kNothingStored>;
using TBulletinReportMessage =
    TIsoMessage<"TBulletinReportMessage", TISOBulletinHeader, TBulletinBody, "MeetingNotification", false>;

// The bulletin's row, with its document row, its link to the notification report
// and its message.
class TISOBulletinDocument : public TOrmObject
{
    ZELT_MAPPED_CLASS(TISOBulletinDocument, TOrmObject)
public:
    // A row of doc_doc: for a bulletin, doc2_id is the bulletin and doc1_id the
    // meeting notification report it belongs to.
    class TRelation : public TOrmObject
    {
        ZELT_MAPPED_CLASS(TRelation, TOrmObject)
    public:
        qint64 ID = 0;
        qint64 RelationID = 0;
    };

    void AfterConstruction() override;

    qint64 ID = 0;
    // Loaded by the repository.
    std::unique_ptr<TKVBDocument> Document;
    std::unique_ptr<TRelation> RelationDocument;
    // Made by AfterConstruction.
    std::unique_ptr<TBulletinReportMessage> ISOMessage;
};

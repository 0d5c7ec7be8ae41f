/*
 * Maps a meeting notification with its securities, questions and voting requirements to XML paths,
 * and the part of it that is stored to table columns. The body keeps each deadline as XML text and
 * offers a date-time computed from it: the text goes to the XML, the date-time to the database
 * row. TISOBulletinDocument then ties the message to the stored document, to its link row in
 * doc_doc and to the table iso_meeting_bulletin_info. The StaticClass descriptions are built on
 * first use and shared afterwards.
 */
#include "documents/iso/ISONotificationsReports.h"

#include "documents/iso/IsoDateTimes.h"

namespace {

XMLPathAttribute Path(const char* path)
{
    return XMLPathAttribute(QString::fromLatin1(path));
}

} // namespace

const TRttiClass& TBulletinSecurityAccount::StaticClass()
{
    using T = TBulletinSecurityAccount;
    // The paths start below the Pos element: the balance is found in Unit, inside Bal, inside
    // HldgBal.
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TBulletinSecurityAccount"))
        .Attributes({NodeNameAttribute(QStringLiteral("Pos"))})
        .Property(QStringLiteral("AccointID"), &T::AccointID, {Path("AcctId")})
        .Property(QStringLiteral("Balance"), &T::Balance, {Path("HldgBal/Bal/Unit")});
    return info;
}

const TRttiClass& TBulletinSecurity::StaticClass()
{
    using T = TBulletinSecurity;
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TBulletinSecurity"))
        .Attributes({NodeNameAttribute(QStringLiteral("Scty"))})
        .Property(QStringLiteral("Isin"), &T::Isin, {Path("Id/Id/ISIN")})
        .Property(QStringLiteral("Accounts"), &T::Accounts);
    return info;
}

const TRttiClass& TBulletinQuestion::StaticClass()
{
    using T = TBulletinQuestion;
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TBulletinQuestion"))
        .Attributes({NodeNameAttribute(QStringLiteral("Rsltn"))})
        .Property(QStringLiteral("IssuerLabel"), &T::IssuerLabel, {Path("IssrLabl")})
        .Property(QStringLiteral("Description"), &T::Description, {Path("Desc")})
        .Property(QStringLiteral("SolutionType"), &T::SolutionType, {Path("Tp")})
        .Property(QStringLiteral("InformationOnly"), &T::InformationOnly, {Path("ForInfOnly")})
        .Property(QStringLiteral("State"), &T::State, {Path("Sts")})
        .Property(QStringLiteral("SubmittedBySecurityHandler"), &T::SubmittedBySecurityHandler,
                  {Path("SubmittdBySctyHldr")});
    return info;
}

const TRttiClass& TIssuerLabel::StaticClass()
{
    static const TRttiClass info = TRttiClassOf<TIssuerLabel>(QStringLiteral("TIssuerLabel"))
        .Attributes({NodeNameAttribute(QStringLiteral("IssrLabl"))})
        .Property(QStringLiteral("Value"), &TIssuerLabel::Value);
    return info;
}

const TRttiClass& TBulletinRequirement::StaticClass()
{
    using T = TBulletinRequirement;
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TBulletinRequirement"))
        .Attributes({NodeNameAttribute(QStringLiteral("VtAddRqrmnts"))})
        .Property(QStringLiteral("Requirement"), &T::Requirement, {Path("AddtlVtngRqrmnts")})
        .Property(QStringLiteral("CumulativeVote"), &T::CumulativeVote, {Path("CmltvVtngIndctr")})
        .Property(QStringLiteral("CumulativeFactor"), &T::CumulativeFactor, {Path("MltplcFctr")})
        .Property(QStringLiteral("Isin"), &T::Isin, {Path("AllwdSctyId/Id/ISIN")})
        .Property(QStringLiteral("Description"), &T::Description, {Path("AllwdSctyId/Desc")})
        .Property(QStringLiteral("Labels"), &T::Labels);
    return info;
}

QDateTime TBulletinBody::GetVotingDateTime() const
{
    // Nothing is cached: the date-time is worked out from the text on each call, so a change to
    // VotingDeadline shows at once.
    return DeadlineToLocal(VotingDeadline);
}

void TBulletinBody::SetVotingDateTime(const QDateTime& local)
{
    // Replaces the text itself, so XML written later carries the new deadline. The header's
    // creation time uses the UTC conversion instead; the deadlines go through the one with an
    // offset.
    VotingDeadline = LocalDateTimeToXsdWithOffset(local);
}

QDateTime TBulletinBody::GetReceiveDateTime() const
{
    return DeadlineToLocal(ReceiveDeadline);
}

void TBulletinBody::SetReceiveDateTime(const QDateTime& local)
{
    ReceiveDeadline = LocalDateTimeToXsdWithOffset(local);
}

QDateTime TBulletinBody::GetChangeDateTime() const
{
    return DeadlineToLocal(ChangeDeadline);
}

void TBulletinBody::SetChangeDateTime(const QDateTime& local)
{
    ChangeDeadline = LocalDateTimeToXsdWithOffset(local);
}

const TRttiClass& TBulletinBody::StaticClass()
{
    using T = TBulletinBody;
    // A deadline: its text's property and path, its value's property and column.
    struct Deadline
    {
        const char* text;
        QString T::*member;
        const char* path;
        const char* value;
        QDateTime (T::*getter)() const;
        void (T::*setter)(const QDateTime&);
        const char* column;
    };
    // A lambda is used because the loops below need a builder that can still change, while the
    // static itself is const and set once.
    static const TRttiClass info = [] {
        TRttiClassOf<T> builder(QStringLiteral("TBulletinBody"));
        // Securities, Questions and Requirements are tied to XML paths but have no column, so a
        // body loaded from its row alone comes back without them.
        builder.Attributes({NodeNameAttribute(QStringLiteral("Document")), ComplexTypeAttribute()})
            .Property(QStringLiteral("MeetingID"), &T::MeetingID,
                      {Path("MtgNtfctn/Mtg/MtgId"), ColumnAttribute(QStringLiteral("meeting_ident")), MaxLengthAttribute(35)})
            .Property(QStringLiteral("Status"), &T::Status,
                      {Path("MtgNtfctn/NtfctnSts/Sts"), ColumnAttribute(QStringLiteral("notify_status")),
                       MaxLengthAttribute(4)})
            .Property(QStringLiteral("IssuerName"), &T::IssuerName,
                      {Path("MtgNtfctn/Issr/Id/NmAndAdr/Nm"), ColumnAttribute(QStringLiteral("issuer_name")),
                       MaxLengthAttribute(350)})
            .Property(QStringLiteral("IssuerCode"), &T::IssuerCode,
                      {Path("MtgNtfctn/Issr/Id/PrtryId/Issr"), ColumnAttribute(QStringLiteral("issuer_code_type")),
                       MaxLengthAttribute(35)})
            .Property(QStringLiteral("Securities"), &T::Securities, {Path("MtgNtfctn"), NotMappedAttribute()})
            .Property(QStringLiteral("Questions"), &T::Questions, {Path("MtgNtfctn"), NotMappedAttribute()})
            .Property(QStringLiteral("Requirements"), &T::Requirements,
                      {Path("MtgNtfctn/Xtnsn/XtnsnEnvlp/XtnsnDt"), NotMappedAttribute()});
        const Deadline deadlines[] = {
            {"VotingDeadline", &T::VotingDeadline, "MtgNtfctn/Vote/VoteDdln/Dt", "VotingDateTime", &T::GetVotingDateTime,
             &T::SetVotingDateTime, "voting_deadline"},
            {"ReceiveDeadline", &T::ReceiveDeadline, "MtgNtfctn/Vote/VoteMktDdln/Dt", "ReceiveDateTime",
             &T::GetReceiveDateTime, &T::SetReceiveDateTime, "receive_deadline"},
            {"ChangeDeadline", &T::ChangeDeadline, "MtgNtfctn/Vote/RvcbltyDdln/Dt", "ChangeDateTime",
             &T::GetChangeDateTime, &T::SetChangeDateTime, "change_deadline"},
        };
        // The text belongs to the XML alone; its column is declared on the matching date-time in
        // the next loop.
        for (const Deadline& d : deadlines)
            builder.Property(QString::fromLatin1(d.text), d.member, {Path(d.path), NotMappedAttribute()});
        // The values are the reverse: a column but no XML. Loading voting_deadline goes through
        // SetVotingDateTime, which fills VotingDeadline, so the path MtgNtfctn/Vote/VoteDdln/Dt
        // has its text again. The getter and setter are captured by value because the deadlines
        // array is gone once this lambda returns.
        for (const Deadline& d : deadlines)
            builder.Accessor<QDateTime>(
                QString::fromLatin1(d.value), [getter = d.getter](const T& o) { return (o.*getter)(); },
                [setter = d.setter](T& o, const QDateTime& v) { (o.*setter)(v); },
                {XMLNotMappedAttribute(), ColumnAttribute(QString::fromLatin1(d.column))});
        return TRttiClass(builder);
    }();
    return info;
}

const TRttiClass& TISOBulletinDocument::TRelation::StaticClass()
{
    // The key is doc2_id, the bulletin's side of the link, while ID holds the other document. For
    // a row with doc1_id 10 and doc2_id 25, bulletin 25 gets a relation with RelationID 25 and ID
    // 10.
    static const TRttiClass info = TRttiClassOf<TRelation>(QStringLiteral("TRelation"))
        .Attributes({TableAttribute(QStringLiteral("doc_doc"))})
        .Property(QStringLiteral("ID"), &TRelation::ID, {ColumnAttribute(QStringLiteral("doc1_id"))})
        .Property(QStringLiteral("RelationID"), &TRelation::RelationID, {PrimaryKeyAttribute(QStringLiteral("doc2_id"))});
    return info;
}

void TISOBulletinDocument::AfterConstruction()
{
    // make_unique runs only the constructor, so the message's own AfterConstruction has to be
    // called by hand. Document and RelationDocument are not made here and stay as they were.
    ISOMessage = std::make_unique<TBulletinReportMessage>();
    ISOMessage->AfterConstruction();
}

const TRttiClass& TISOBulletinDocument::StaticClass()
{
    using T = TISOBulletinDocument;
    // One ID joins the row to three tables: documents and doc_file by doc_id, doc_doc by doc2_id.
    // The last is why TRelation is keyed by that column, and why a bulletin carries the same
    // number in each of them.
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TISOBulletinDocument"))
        .Attributes({TableAttribute(QStringLiteral("iso_meeting_bulletin_info"))})
        .Property(QStringLiteral("ID"), &T::ID,
                  {PrimaryKeyAttribute(QStringLiteral("doc_id")),
                   ForeignKeyAttribute(QStringLiteral("documents"), QStringLiteral("doc_id")),
                   ForeignKeyAttribute(QStringLiteral("doc_doc"), QStringLiteral("doc2_id")),
                   ForeignKeyAttribute(QStringLiteral("doc_file"), QStringLiteral("doc_id"))})
        .Property(QStringLiteral("Document"), &T::Document)
        .Property(QStringLiteral("RelationDocument"), &T::RelationDocument)
        .Property(QStringLiteral("ISOMessage"), &T::ISOMessage);
    return info;
}

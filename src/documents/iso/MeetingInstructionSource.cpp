/*
 * Converts a stored meeting instruction between database rows and its XML message. For export,
 * LoadInstruction builds the object tree from the instruction tables, LoadOrder fetches the order
 * behind it, FillHeaderFromOrder copies the order's data into the header, and SourceXml serializes
 * the result. For import, WriteMeetingInstructionRows parses the XML into the same tree and writes
 * the instruction, holder, address and vote rows. The StaticClass descriptions tie member, XML
 * path and column together, while the loading and writing code names the columns itself, so a
 * renamed column has to change in both places.
 */
#include "documents/iso/MeetingInstructionSource.h"

#include "documents/iso/ISOMessages.h"
#include "documents/iso/IsoDateTimes.h"
#include "documents/iso/KVBDocuments.h"
#include "documents/iso/XMLSerializer.h"
#include "documents/iso/XmlDomDocument.h"

#include "core/orm/CoreSerializationCollections.h"

#include <QDateTime>
#include <QVariant>

#include <memory>

namespace {

// Null columns become a null QString, so they count as empty text and their elements can be
// dropped before the XML is returned.
QString Str(const TSourceRow& row, const char* column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    return v.isNull() ? QString() : v.toString();
}

// The full model of a stored meeting instruction: the order document over its
// message, mapped both to the tables and to the XML paths; the serializer
// writes the message from these descriptions.

// The instruction this one replaces: element "Rltd" inside the header.
class TRelatedInstruction : public TOrmObject
{
    ZELT_MAPPED_CLASS(TRelatedInstruction, TOrmObject)
public:
    qint64 ID = 0;
    // CreDt holds the XML text of the creation time; GetDateTime and SetDateTime work on that same
    // string, so there is no second copy to keep in step.
    QString Receiver, BizMsgIdr, MsgDefIdr, BizSvc, CreDt, Sender;

    // CreDt as local time; set: the local moment in UTC.
    QDateTime GetDateTime() const { return XsdDateTimeToLocal(CreDt); }
    void SetDateTime(const QDateTime& local) { CreDt = LocalDateTimeToXsdUtc(local); }
};

const TRttiClass& TRelatedInstruction::StaticClass()
{
    using T = TRelatedInstruction;
    // Built once, on the first call, and shared afterwards. The creation time is described twice
    // on purpose: CreDt goes to XML and has no column, while the DateTime accessor goes to column
    // createdate and stays out of XML. Dropping either exclusion would map the one value twice on
    // that side.
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TRelatedInstruction"))
        .Attributes({TableAttribute(QStringLiteral("iso_related_instructions")), NodeNameAttribute(QStringLiteral("Rltd"))})
        .Property(QStringLiteral("ID"), &T::ID, {PrimaryKeyAttribute(QStringLiteral("doc_id")), XMLNotMappedAttribute()})
        .Property(QStringLiteral("Receiver"), &T::Receiver,
                  {XMLPathAttribute(QStringLiteral("To/OrgId/Id/OrgId/Othr/Id")), ColumnAttribute(QStringLiteral("deposit_c"))})
        .Property(QStringLiteral("BizMsgIdr"), &T::BizMsgIdr,
                  {XMLPathAttribute(QStringLiteral("BizMsgIdr")), ColumnAttribute(QStringLiteral("contr_d_id"))})
        .Property(QStringLiteral("MsgDefIdr"), &T::MsgDefIdr,
                  {XMLPathAttribute(QStringLiteral("MsgDefIdr")), ColumnAttribute(QStringLiteral("iso_notify_type"))})
        .Property(QStringLiteral("BizSvc"), &T::BizSvc,
                  {XMLPathAttribute(QStringLiteral("BizSvc")), ColumnAttribute(QStringLiteral("order_type_id"))})
        .Property(QStringLiteral("CreDt"), &T::CreDt, {XMLPathAttribute(QStringLiteral("CreDt")), NotMappedAttribute()})
        .Accessor<QDateTime>(
            QStringLiteral("DateTime"), [](const T& o) { return o.GetDateTime(); },
            [](T& o, const QDateTime& v) { o.SetDateTime(v); },
            {ColumnAttribute(QStringLiteral("createdate")), XMLNotMappedAttribute()})
        .Property(QStringLiteral("Sender"), &T::Sender,
                  {XMLPathAttribute(QStringLiteral("Fr/OrgId/Id/OrgId/Othr/Id")), ColumnAttribute(QStringLiteral("contrag_c"))});
    return info;
}

// The business application header, with the related instruction written inside it.
class TISOFullHeader : public TISOMessageHeader
{
    ZELT_MAPPED_CLASS(TISOFullHeader, TISOMessageHeader)
public:
    // Equals the document id when a related instruction row exists and stays 0 otherwise;
    // LoadInstruction sets it together with RelatedInstruction.
    qint64 RelatedID = 0;
    // Owned by the header, and null when the instruction replaces nothing.
    std::unique_ptr<TRelatedInstruction> RelatedInstruction;
};

const TRttiClass& TISOFullHeader::StaticClass()
{
    using T = TISOFullHeader;
    // Of the header's values, the instruction's own row holds just the message type and the key of
    // the related instruction. The rest are marked as not mapped to a column: sender, receiver,
    // message number, business service and creation time are filled in from the order by
    // FillHeaderFromOrder.
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TISOFullHeader"))
        .Attributes({ComplexTypeAttribute(), NodeNameAttribute(QStringLiteral("AppHdr"))})
        .Property(QStringLiteral("Sender"), &T::Sender, {NotMappedAttribute()})
        .Property(QStringLiteral("Receiver"), &T::Receiver, {NotMappedAttribute()})
        .Property(QStringLiteral("BizMsgIdr"), &T::BizMsgIdr, {NotMappedAttribute()})
        .Property(QStringLiteral("MsgDefIdr"), &T::MsgDefIdr,
                  {ColumnAttribute(QStringLiteral("iso_notify_type")), MaxLengthAttribute(35)})
        .Property(QStringLiteral("BizSvc"), &T::BizSvc, {NotMappedAttribute()})
        .Property(QStringLiteral("CreDt"), &T::CreDt, {NotMappedAttribute()})
        .Property(QStringLiteral("RelatedNotifyType"), &T::RelatedNotifyType, {NotMappedAttribute()})
        .Property(QStringLiteral("RelatedBizMsgIdr"), &T::RelatedBizMsgIdr, {NotMappedAttribute()})
        .Accessor<QDateTime>(
            QStringLiteral("DateTime"), [](const T& o) { return o.GetDateTime(); },
            [](T& o, const QDateTime& v) { o.SetDateTime(v); }, {NotMappedAttribute(), XMLNotMappedAttribute()})
        .Property(QStringLiteral("RelatedID"), &T::RelatedID,
                  {ColumnAttribute(QStringLiteral("doc_id")),
                   ForeignKeyAttribute(QStringLiteral("iso_related_instructions"), QStringLiteral("doc_id")),
                   XMLNotMappedAttribute()})
        .Property(QStringLiteral("RelatedInstruction"), &T::RelatedInstruction);
    return info;
}

// An address line: the text of its "AdrLine" element.
class TAddress : public TOrmObject
{
    ZELT_MAPPED_CLASS(TAddress, TOrmObject)
public:
    // An address line is keyed by its own id, its holder's id and the document's id; the last two
    // also form the reference to iso_rights_holder.
    int ID = 0;
    int HolderID = 0;
    qint64 DocID = 0;
    QString Address;
};

const TRttiClass& TAddress::StaticClass()
{
    using T = TAddress;
    // The three keys are kept out of XML, since they have meaning in the tables alone. Address has
    // no path of its own because its text is the content of the AdrLine element itself.
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TAddress"))
        .Attributes({TableAttribute(QStringLiteral("iso_address")), NodeNameAttribute(QStringLiteral("AdrLine"))})
        .Property(QStringLiteral("ID"), &T::ID, {PrimaryKeyAttribute(QStringLiteral("iso_address_id")), XMLNotMappedAttribute()})
        .Property(QStringLiteral("HolderID"), &T::HolderID,
                  {PrimaryKeyAttribute(QStringLiteral("rights_holder_id")),
                   ForeignKeyAttribute(QStringLiteral("iso_rights_holder"), QStringLiteral("rights_holder_id")),
                   XMLNotMappedAttribute()})
        .Property(QStringLiteral("DocID"), &T::DocID,
                  {PrimaryKeyAttribute(QStringLiteral("doc_id")),
                   ForeignKeyAttribute(QStringLiteral("iso_rights_holder"), QStringLiteral("doc_id")), XMLNotMappedAttribute()})
        .Property(QStringLiteral("Address"), &T::Address, {ColumnAttribute(QStringLiteral("address")), MaxLengthAttribute(70)});
    return info;
}

// A holder of the rights an instruction votes for.
class TRightHolder : public TOrmObject
{
    ZELT_MAPPED_CLASS(TRightHolder, TOrmObject)
public:
    int ID = 0;
    int InstructionID = 0;
    qint64 DocID = 0;
    QString BIC, Ident, Issuer, Name;
    // Owned lines of the holder's address, in the order of iso_address_id when loaded from the
    // tables and written back one row per line.
    TObjectList<TAddress> Addresses;
    QString PostCode, Country;
};

// A text property at its path, in its column cut to its length.
template <class T>
TRttiClassOf<T>& Text(TRttiClassOf<T>& builder, const char* name, QString T::*member, const char* path,
                      const char* column, int maxLength)
{
    // T is deduced from the builder and from the member pointer, and both must agree. The member
    // therefore has to be declared in the described class itself; a pointer to an inherited member
    // has the base class's type and would not compile here. Returning the builder lets calls be
    // chained.
    return builder.Property(QString::fromLatin1(name), member,
                            {XMLPathAttribute(QString::fromLatin1(path)), ColumnAttribute(QString::fromLatin1(column)),
                             MaxLengthAttribute(maxLength)});
}

// The key columns of an instruction's detail row: its own id, the instruction's
// and the document's, none of them in XML.
template <class T>
TRttiClassOf<T>& DetailKeys(TRttiClassOf<T>& builder, const char* idColumn, int T::*instruction)
{
    // The primary key has three parts: the detail's own id, instructions_id and doc_id. The last
    // two double as the foreign key to iso_instructions. The column of the first part differs by
    // table, so it is a parameter: rights_holder_id for holders, voting_details_id for votes.
    return builder
        .Property(QStringLiteral("ID"), &T::ID, {PrimaryKeyAttribute(QString::fromLatin1(idColumn)), XMLNotMappedAttribute()})
        .Property(QStringLiteral("InstructionID"), instruction,
                  {PrimaryKeyAttribute(QStringLiteral("instructions_id")),
                   ForeignKeyAttribute(QStringLiteral("iso_instructions"), QStringLiteral("instructions_id")),
                   XMLNotMappedAttribute()})
        .Property(QStringLiteral("DocID"), &T::DocID,
                  {PrimaryKeyAttribute(QStringLiteral("doc_id")),
                   ForeignKeyAttribute(QStringLiteral("iso_instructions"), QStringLiteral("doc_id")), XMLNotMappedAttribute()});
}

const TRttiClass& TRightHolder::StaticClass()
{
    using T = TRightHolder;
    // Text and DetailKeys take the builder by non-const reference, so they need a named builder
    // rather than one chained expression. The lambda gives them one and is run on the spot, which
    // keeps the static initialized once, on first use.
    static const TRttiClass info = [] {
        TRttiClassOf<T> b(QStringLiteral("TRightHolder"));
        b.Attributes({TableAttribute(QStringLiteral("iso_rights_holder")), NodeNameAttribute(QStringLiteral("RghtsHldr"))});
        DetailKeys(b, "rights_holder_id", &T::InstructionID);
        Text(b, "BIC", &T::BIC, "BICOrBEI", "holder_bic", 11);
        Text(b, "Ident", &T::Ident, "PrtryId/Id", "holder_ident", 35);
        Text(b, "Issuer", &T::Issuer, "PrtryId/Issr", "org_issuer", 35);
        Text(b, "Name", &T::Name, "NmAndAdr/Nm", "holder_name", 350);
        // Address lines, post code and country share the parent NmAndAdr/Adr. The list's path
        // stops at that parent and TAddress supplies the node name, so a line ends up at
        // NmAndAdr/Adr/AdrLine.
        b.Property(QStringLiteral("Addresses"), &T::Addresses, {XMLPathAttribute(QStringLiteral("NmAndAdr/Adr"))});
        Text(b, "PostCode", &T::PostCode, "NmAndAdr/Adr/PstCd", "post_code", 16);
        Text(b, "Country", &T::Country, "NmAndAdr/Adr/Ctry", "country", 2);
        return TRttiClass(b);
    }();
    return info;
}

// The votes on one resolution.
class TVotingDetail : public TOrmObject
{
    ZELT_MAPPED_CLASS(TVotingDetail, TOrmObject)
public:
    int ID = 0;
    int InstructionID = 0;
    qint64 DocID = 0;
    // Counts stay as text, which keeps a missing count apart from a zero: "0" is a count given in
    // the message, an empty string is none. FirstVoteIsOwn depends on that difference.
    QString IssuerLabel, ForCount, AgainstCount, AbstainCount;
};

const TRttiClass& TVotingDetail::StaticClass()
{
    using T = TVotingDetail;
    static const TRttiClass info = [] {
        TRttiClassOf<T> b(QStringLiteral("TVotingDetail"));
        b.Attributes({TableAttribute(QStringLiteral("iso_voting_details")), NodeNameAttribute(QStringLiteral("VoteInstr"))});
        // Same key layout as a rights holder, under this table's own id column.
        DetailKeys(b, "voting_details_id", &T::InstructionID);
        Text(b, "IssuerLabel", &T::IssuerLabel, "IssrLabl", "issuer_label", 35);
        Text(b, "ForCount", &T::ForCount, "For", "for_count", 10);
        Text(b, "AgainstCount", &T::AgainstCount, "Agnst", "against_count", 10);
        Text(b, "AbstainCount", &T::AbstainCount, "Abstn", "abstain_count", 10);
        return TRttiClass(b);
    }();
    return info;
}

// One instruction of the message: an account's vote, its holders and details.
class TVotingInstruction : public TOrmObject
{
    ZELT_MAPPED_CLASS(TVotingInstruction, TOrmObject)
public:
    int ID = 0;
    qint64 DocID = 0;
    // IssuerLabel and VoteOption belong to a vote cast for the whole instruction. Votes on single
    // questions are in Details, with their own labels.
    QString Ident, ExecutionConfirmation, AccountID, OwnerID, OwnerIssuer, SecurityCount, StorageCode, StorageInfo,
        StorageBic, Proxy, IssuerLabel, VoteOption;
    // Both lists own their items; in the tables they are child rows that refer back through
    // instructions_id and doc_id.
    TObjectList<TRightHolder> Holders;
    TObjectList<TVotingDetail> Details;
};

const TRttiClass& TVotingInstruction::StaticClass()
{
    using T = TVotingInstruction;
    static const TRttiClass info = [] {
        TRttiClassOf<T> b(QStringLiteral("TVotingInstruction"));
        // DetailKeys does not fit here: this row is the parent of the detail rows, so its key has
        // two parts, its own id and doc_id, and its foreign key leads to iso_voting_instructions.
        b.Attributes({TableAttribute(QStringLiteral("iso_instructions")), NodeNameAttribute(QStringLiteral("Instr"))})
            .Property(QStringLiteral("ID"), &T::ID, {PrimaryKeyAttribute(QStringLiteral("instructions_id")), XMLNotMappedAttribute()})
            .Property(QStringLiteral("DocID"), &T::DocID,
                      {PrimaryKeyAttribute(QStringLiteral("doc_id")),
                       ForeignKeyAttribute(QStringLiteral("iso_voting_instructions"), QStringLiteral("doc_id")),
                       XMLNotMappedAttribute()});
        Text(b, "Ident", &T::Ident, "InstrId", "instruction_ident", 35);
        Text(b, "ExecutionConfirmation", &T::ExecutionConfirmation, "VoteExctnConf", "execution_confirm", 1);
        Text(b, "AccountID", &T::AccountID, "AcctDtls/AcctId", "account_ident", 35);
        Text(b, "OwnerID", &T::OwnerID, "AcctDtls/AcctOwnr/PrtryId/Id", "owner_ident", 35);
        Text(b, "OwnerIssuer", &T::OwnerIssuer, "AcctDtls/AcctOwnr/PrtryId/Issr", "org_issuer", 35);
        // Described directly instead of through Text because this column is given no maximum
        // length.
        b.Property(QStringLiteral("SecurityCount"), &T::SecurityCount,
                   {XMLPathAttribute(QStringLiteral("AcctDtls/InstdBal/Bal/Unit")),
                    ColumnAttribute(QStringLiteral("security_count"))});
        Text(b, "StorageCode", &T::StorageCode, "AcctDtls/InstdBal/SfkpgPlc/Id/PlcSfkpg", "storage_code", 4);
        Text(b, "StorageInfo", &T::StorageInfo, "AcctDtls/InstdBal/SfkpgPlc/Id/Nrrtv", "storage_info", 35);
        Text(b, "StorageBic", &T::StorageBic, "AcctDtls/InstdBal/SfkpgPlc/Id/Pty/BICOrBEI", "storage_bic", 11);
        Text(b, "Proxy", &T::Proxy, "Prxy/PrxyTp", "proxy", 35);
        // This path and the one for VoteOption lead into VoteInstr, the same element that Details
        // reads as its items. On reading, a first VoteInstr with label "1" and For "100" thus sets
        // IssuerLabel to "1" as well as creating Details[0]. WriteMeetingInstructionRows sorts out
        // which of the two owns it.
        Text(b, "IssuerLabel", &T::IssuerLabel, "VoteDtls/VoteInstrForAgndRsltn/VoteInstr/IssrLabl", "issuer_label", 35);
        Text(b, "VoteOption", &T::VoteOption, "VoteDtls/VoteInstrForAgndRsltn/VoteInstr/NoActn", "vote_option", 18);
        // Both paths name the parent element, and the item class adds its own node name: holders
        // are found at AcctDtls/RghtsHldr and votes at VoteDtls/VoteInstrForAgndRsltn/VoteInstr.
        b.Property(QStringLiteral("Holders"), &T::Holders, {XMLPathAttribute(QStringLiteral("AcctDtls"))})
            .Property(QStringLiteral("Details"), &T::Details,
                      {XMLPathAttribute(QStringLiteral("VoteDtls/VoteInstrForAgndRsltn"))});
        return TRttiClass(b);
    }();
    return info;
}

// The body: the meeting instruction's own columns, then its list and the
// foreign nominee; the paths are those of the meeting instruction body. The
// security's description is the stored one, whole: the source file has always
// carried it as stored (a "#" included).
class TMeetingNotificationFullBody : public TMeetingInstructionCABody
{
    ZELT_MAPPED_CLASS(TMeetingNotificationFullBody, TMeetingInstructionCABody)
public:
    // Takes the place of the inherited Security, which is marked below as having no column;
    // security_desc is loaded into this member instead.
    QString SecurityDescription;
    TObjectList<TVotingInstruction> Instructions;
    // The foreign nominee's name and LEI belong to the message as a whole, not to one instruction:
    // their paths lie under MtgInstr/Xtnsn, beside the Instr elements.
    QString ShareholderName;
    QString ShareholderLEI;
};

const TRttiClass& TMeetingNotificationFullBody::StaticClass()
{
    using T = TMeetingNotificationFullBody;
    // Inherited members are listed again to give them this table's columns and lengths. The
    // members added by this class also carry their own XML paths; an instruction from the list
    // sits at MtgInstr/Instr.
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TMeetingNotificationFullBody"))
        .Attributes({ComplexTypeAttribute(), NodeNameAttribute(QStringLiteral("Document"))})
        .Property(QStringLiteral("ID"), &T::ID, {ColumnAttribute(QStringLiteral("notify_ident")), MaxLengthAttribute(35)})
        .Accessor<QDateTime>(
            QStringLiteral("DateTime"), [](const T& o) { return o.GetDateTime(); },
            [](T& o, const QDateTime& v) { o.SetDateTime(v); }, {ColumnAttribute(QStringLiteral("action_date"))})
        .Property(QStringLiteral("InstructionType"), &T::InstructionType,
                  {ColumnAttribute(QStringLiteral("action_type")), MaxLengthAttribute(4)})
        .Property(QStringLiteral("Classification"), &T::Classification,
                  {ColumnAttribute(QStringLiteral("classification")), MaxLengthAttribute(4)})
        .Property(QStringLiteral("PartyID"), &T::PartyID,
                  {ColumnAttribute(QStringLiteral("instructing_party")), MaxLengthAttribute(35)})
        .Property(QStringLiteral("PartyName"), &T::PartyName,
                  {ColumnAttribute(QStringLiteral("sender_name")), MaxLengthAttribute(350)})
        .Property(QStringLiteral("Isin"), &T::Isin, {ColumnAttribute(QStringLiteral("isin")), MaxLengthAttribute(12)})
        .Property(QStringLiteral("Security"), &T::Security, {NotMappedAttribute()})
        .Property(QStringLiteral("SecurityDescription"), &T::SecurityDescription,
                  {ColumnAttribute(QStringLiteral("security_desc")), MaxLengthAttribute(140)})
        .Property(QStringLiteral("Instructions"), &T::Instructions, {XMLPathAttribute(QStringLiteral("MtgInstr"))})
        .Property(QStringLiteral("ShareholderName"), &T::ShareholderName,
                  {XMLPathAttribute(QStringLiteral("MtgInstr/Xtnsn/XtnsnEnvlp/XtnsnDt/FrgnNmn/Nm")),
                   ColumnAttribute(QStringLiteral("foreign_shareholder_name")), MaxLengthAttribute(140)})
        .Property(QStringLiteral("ShareholderLEI"), &T::ShareholderLEI,
                  {XMLPathAttribute(QStringLiteral("MtgInstr/Xtnsn/XtnsnEnvlp/XtnsnDt/FrgnNmn/LEI")),
                   ColumnAttribute(QStringLiteral("foreign_shareholder_lei")), MaxLengthAttribute(20)});
    return info;
}

using TCA041FullOrderMessage =
    TIsoMessage<"TCA041FullOrderMessage", TISOFullHeader, TMeetingNotificationFullBody, "MeetingInstruction", false>;
using TCA041Full = TIsoOrderClass<"TCA041Full", TCA041FullOrderMessage, "iso_voting_instructions">;

// A null column, or text that is not a date, gives an invalid QDateTime rather than an error.
QDateTime Moment(const TSourceRow& row, const char* column)
{
    return row.value(QString::fromLatin1(column)).toDateTime();
}

// The instruction from its tables (its rows in the order of their ids), or
// nullptr when it has no row of its own.
std::unique_ptr<TCA041Full> LoadInstruction(qlonglong docId, const TSourceRowReader& ReadRows)
{
    // This row decides whether the document is a meeting instruction at all. Without it no further
    // table is read and the caller gets nullptr.
    const QList<TSourceRow> own = ReadRows(QStringLiteral("select * from iso_voting_instructions where doc_id = %1").arg(docId));
    if (own.isEmpty())
        return nullptr;
    const TSourceRow& r = own.first();
    // CreateInstance hands back a pointer to a base type, so ownership is released and taken over
    // at once under the concrete type. The static_cast does no check at run time; it holds because
    // the instance comes from TCA041Full's own class description. The message, its header and its
    // body must exist after creation, as they are dereferenced below without a test.
    std::unique_ptr<TCA041Full> instruction(static_cast<TCA041Full*>(TCA041Full::StaticClass().CreateInstance().release()));
    instruction->ID = docId;
    TISOFullHeader& h = *instruction->ISOMessage->Header;
    // The one header value taken from the instruction's own row. The others wait for the order,
    // which MeetingInstructionSourceXml loads afterwards.
    h.MsgDefIdr = Str(r, "iso_notify_type");
    TMeetingNotificationFullBody& b = *instruction->ISOMessage->Body;
    b.ID = Str(r, "notify_ident");
    b.SetDateTime(Moment(r, "action_date"));
    b.InstructionType = Str(r, "action_type");
    b.Classification = Str(r, "classification");
    b.PartyID = Str(r, "instructing_party");
    b.PartyName = Str(r, "sender_name");
    b.Isin = Str(r, "isin");
    b.SecurityDescription = Str(r, "security_desc");
    // Reference is inherited from the base body and is not described again in this class, yet it
    // still has to be loaded here by hand.
    b.Reference = Str(r, "reference");
    b.ShareholderName = Str(r, "foreign_shareholder_name");
    b.ShareholderLEI = Str(r, "foreign_shareholder_lei");

    const QList<TSourceRow> related =
        ReadRows(QStringLiteral("select * from iso_related_instructions where doc_id = %1").arg(docId));
    // Without a row, RelatedID stays 0 and RelatedInstruction stays null, so the header carries no
    // replaced instruction.
    if (!related.isEmpty()) {
        const TSourceRow& rel = related.first();
        h.RelatedID = docId;
        h.RelatedInstruction = std::make_unique<TRelatedInstruction>();
        TRelatedInstruction& ri = *h.RelatedInstruction;
        ri.ID = docId;
        ri.Receiver = Str(rel, "deposit_c");
        ri.BizMsgIdr = Str(rel, "contr_d_id");
        ri.MsgDefIdr = Str(rel, "iso_notify_type");
        ri.BizSvc = Str(rel, "order_type_id");
        // The column is taken as local time and stored in CreDt as UTC: where local time is UTC+3,
        // 12:00 in the table becomes 09:00 in the message.
        ri.SetDateTime(Moment(rel, "createdate"));
        ri.Sender = Str(rel, "contrag_c");
    }

    // Child rows are fetched by nested queries: two per instruction, for holders and votes, and
    // one per holder for its address lines. Two instructions with three holders each take 1 + 4 +
    // 6 = 11 queries. The ordering by id keeps the output the same from run to run, which SQL does
    // not promise without it.
    for (const TSourceRow& ir : ReadRows(QStringLiteral("select * from iso_instructions where doc_id = %1 order by "
                                                 "instructions_id").arg(docId))) {
        // The list takes ownership first, and the object is then filled through the reference that
        // Add gives back.
        TVotingInstruction& i = *b.Instructions.Add(std::make_unique<TVotingInstruction>());
        // Kept as text for the child queries and converted separately for the integer member,
        // where toInt would give 0 for a value that is not a number.
        const QString instructionId = Str(ir, "instructions_id");
        i.ID = instructionId.toInt();
        i.DocID = docId;
        i.Ident = Str(ir, "instruction_ident");
        i.ExecutionConfirmation = Str(ir, "execution_confirm");
        i.AccountID = Str(ir, "account_ident");
        i.OwnerID = Str(ir, "owner_ident");
        i.OwnerIssuer = Str(ir, "org_issuer");
        i.SecurityCount = Str(ir, "security_count");
        i.StorageCode = Str(ir, "storage_code");
        i.StorageInfo = Str(ir, "storage_info");
        i.StorageBic = Str(ir, "storage_bic");
        i.Proxy = Str(ir, "proxy");
        i.IssuerLabel = Str(ir, "issuer_label");
        i.VoteOption = Str(ir, "vote_option");
        for (const TSourceRow& hr : ReadRows(QStringLiteral("select * from iso_rights_holder where doc_id = %1 and "
                                                     "instructions_id = %2 order by rights_holder_id")
                                          .arg(docId)
                                          .arg(instructionId))) {
            TRightHolder& holder = *i.Holders.Add(std::make_unique<TRightHolder>());
            const QString holderId = Str(hr, "rights_holder_id");
            holder.ID = holderId.toInt();
            // The parent keys are set by hand, because this loader assigns members from the rows
            // itself and does not go through the column mapping.
            holder.InstructionID = i.ID;
            holder.DocID = docId;
            holder.BIC = Str(hr, "holder_bic");
            holder.Ident = Str(hr, "holder_ident");
            holder.Issuer = Str(hr, "org_issuer");
            holder.Name = Str(hr, "holder_name");
            holder.PostCode = Str(hr, "post_code");
            holder.Country = Str(hr, "country");
            // Address lines are selected by document and holder, without the instruction. Holder
            // ids must therefore be unique within a document, not just within an instruction, or
            // lines of different holders would mix.
            for (const TSourceRow& ar : ReadRows(QStringLiteral("select * from iso_address where doc_id = %1 and "
                                                         "rights_holder_id = %2 order by iso_address_id")
                                              .arg(docId)
                                              .arg(holderId))) {
                TAddress& address = *holder.Addresses.Add(std::make_unique<TAddress>());
                address.ID = Str(ar, "iso_address_id").toInt();
                address.HolderID = holder.ID;
                address.DocID = docId;
                address.Address = Str(ar, "address");
            }
        }
        // These are the votes on single questions. A vote for the whole instruction is not among
        // the rows that the import writes here; it is in the instruction's issuer_label and
        // vote_option.
        for (const TSourceRow& dr : ReadRows(QStringLiteral("select * from iso_voting_details where doc_id = %1 and "
                                                     "instructions_id = %2 order by voting_details_id")
                                          .arg(docId)
                                          .arg(instructionId))) {
            TVotingDetail& d = *i.Details.Add(std::make_unique<TVotingDetail>());
            d.ID = Str(dr, "voting_details_id").toInt();
            d.InstructionID = i.ID;
            d.DocID = docId;
            d.IssuerLabel = Str(dr, "issuer_label");
            d.ForCount = Str(dr, "for_count");
            d.AgainstCount = Str(dr, "against_count");
            d.AbstainCount = Str(dr, "abstain_count");
        }
    }
    return instruction;
}

// The order of the instruction with its descriptor and its documents row (where
// it has them), or nullptr when there is no order row.
std::unique_ptr<TKVBStandardDocument> LoadOrder(qlonglong docId, const TSourceRowReader& ReadRows)
{
    // Left joins keep the order row when its descriptor or its documents row is missing. The
    // aliases tell the cases apart: order_desc_id is the order's reference, descriptor_id is null
    // when no descriptor row matches it, and document_id is null when there is no documents row.
    const QList<TSourceRow> order = ReadRows(QStringLiteral("select o.contrag_c, o.deposit_c, o.order_desc_id, od.order_desc_id "
                                                     "as descriptor_id, od.order_type_id, d.doc_id as document_id, "
                                                     "d.doc_num, d.doc_date from orders o left join order_descriptors od "
                                                     "on od.order_desc_id = o.order_desc_id left join documents d on "
                                                     "d.doc_id = o.doc_id where o.doc_id = %1")
                                          .arg(docId));
    if (order.isEmpty())
        return nullptr;
    const TSourceRow& r = order.first();
    auto document = std::make_unique<TKVBOrderDocument>();
    // Called explicitly, since make_unique runs nothing beyond the constructor. It has to come
    // before the lines below, which use Details without a null test.
    document->AfterConstruction();
    document->DocID = docId;
    TKVBOrderDetails& details = *document->Details;
    details.Contragent = Str(r, "contrag_c");
    details.Deposit = Str(r, "deposit_c");
    // The reference is kept even when the descriptor row is missing; in that case Descriptor stays
    // null and just the id is known.
    details.DescriptorID = r.value(QStringLiteral("order_desc_id")).toInt();
    if (!r.value(QStringLiteral("descriptor_id")).isNull()) {
        details.Descriptor = std::make_unique<TKVBOrderDescriptor>();
        details.Descriptor->ID = details.DescriptorID;
        details.Descriptor->Name = Str(r, "order_type_id");
    }
    if (!r.value(QStringLiteral("document_id")).isNull()) {
        document->Document = std::make_unique<TKVBDocument>();
        // The join matches documents on the order's own doc_id, so the id is docId again and need
        // not be read from the row.
        document->Document->ID = docId;
        document->Document->Number = Str(r, "doc_num");
        document->Document->DateTime = Moment(r, "doc_date");
    }
    return document;
}

// The header from the order: sender, receiver and business service, and from
// the order's document its number and creation time.
void FillHeaderFromOrder(const TKVBOrderDocument& order, TISOFullHeader& header)
{
    // Sender is the order's contragent and receiver its deposit, so the order's Details must
    // exist. The descriptor is optional, and without one the business service is left empty.
    header.Sender = order.Details->Contragent;
    header.Receiver = order.Details->Deposit;
    header.BizSvc = order.GetDescriptor() ? order.GetDescriptor()->Name : QString();
    // An order without a documents row leaves the message number and the creation time as the
    // header had them.
    if (order.Document) {
        header.BizMsgIdr = order.Document->Number;
        header.SetDateTime(order.Document->DateTime);
    }
}

QByteArray SourceXml(TCA041FullOrderMessage& message)
{
    // Serializing comes first, then the removal of empty elements, then the text. Null columns
    // were loaded as empty strings, and removing their elements after the text was made would have
    // no effect on the result.
    TXmlDomDocument document;
    TXMLSerializer(document).Serialize(message);
    document.RemoveEmptyElements();
    return document.IndentedFileText();
}

TSourceRow Values(std::initializer_list<std::pair<const char*, QString>> texts)
{
    TSourceRow row;
    // Empty text is stored as a null of string type, not as an empty string. This mirrors Str,
    // which turns null back into empty text: an instruction without a proxy is written as null and
    // loaded again as empty.
    for (const auto& [column, text] : texts)
        row.insert(QString::fromLatin1(column), text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text));
    return row;
}

// Whether the instruction's first vote is its own (a vote of every question,
// "ALL", or a count of no action) rather than its first question's: the
// reader gives that element to both.
bool FirstVoteIsOwn(const TVotingInstruction& instruction)
{
    // No votes means nothing to claim as the instruction's own; the caller then clears the label
    // and option and has no detail rows to write.
    if (instruction.Details.Count() == 0)
        return false;
    const TVotingDetail& first = *instruction.Details[0];
    const bool counted = !first.ForCount.isEmpty() || !first.AgainstCount.isEmpty() || !first.AbstainCount.isEmpty();
    // A count settles the matter before the label is looked at. Label "ALL" without counts gives
    // true; label "1" with a no-action value and no counts gives true; label "1" with For "100"
    // gives false, and so does "ALL" with For "0", because "0" is not empty.
    return !counted && (!instruction.VoteOption.isEmpty() || instruction.IssuerLabel == QLatin1String("ALL"));
}

} // namespace

// The reverse of LoadInstruction for the four detail tables. It writes no iso_voting_instructions,
// iso_related_instructions or order rows. Parents are written before their children, because write
// returns the id that the child rows refer to.
void WriteMeetingInstructionRows(const QByteArray& xml, qlonglong docId, const TSourceRowWriter& write)
{
    const std::unique_ptr<TXmlDomDocument> dom = TXmlDomDocument::FromText(xml);
    std::unique_ptr<TCA041Full> instruction(static_cast<TCA041Full*>(TCA041Full::StaticClass().CreateInstance().release()));
    TXMLSerializer(*dom).Deserialize(*instruction->ISOMessage);
    const QString doc = QString::number(docId);
    // The const reference protects the list, not the objects its items point to, so an
    // instruction's label and option can still be cleared in place below.
    const TObjectList<TVotingInstruction>& list = instruction->ISOMessage->Body->Instructions;
    for (int i = 0; i < list.Count(); ++i) {
        TVotingInstruction& one = *list[i];
        // Has to be decided before the clearing, since it reads the very label and option that are
        // cleared. The answer is used again when the detail rows are written.
        const bool ownVote = FirstVoteIsOwn(one);
        if (!ownVote) {
            // The first question's label, read for the instruction too.
            one.IssuerLabel.clear();
            one.VoteOption.clear();
        }
        // No instructions_id is passed in; the number returned by write is taken as the new row's
        // id and goes into the holder and vote rows.
        const int id = write(QStringLiteral("iso_instructions"),
                             Values({{"doc_id", doc},
                                     {"instruction_ident", one.Ident},
                                     {"execution_confirm", one.ExecutionConfirmation},
                                     {"account_ident", one.AccountID},
                                     {"owner_ident", one.OwnerID},
                                     {"org_issuer", one.OwnerIssuer},
                                     {"security_count", one.SecurityCount},
                                     {"storage_code", one.StorageCode},
                                     {"storage_info", one.StorageInfo},
                                     {"storage_bic", one.StorageBic},
                                     {"proxy", one.Proxy},
                                     {"issuer_label", one.IssuerLabel},
                                     {"vote_option", one.VoteOption}}));
        const QString instructionId = QString::number(id);
        for (int h = 0; h < one.Holders.Count(); ++h) {
            const TRightHolder& holder = *one.Holders[h];
            // The returned holder id links the address lines, just as the instruction's id links
            // the holders.
            const int holderId = write(QStringLiteral("iso_rights_holder"),
                                       Values({{"doc_id", doc},
                                               {"instructions_id", instructionId},
                                               {"holder_bic", holder.BIC},
                                               {"holder_ident", holder.Ident},
                                               {"org_issuer", holder.Issuer},
                                               {"holder_name", holder.Name},
                                               {"post_code", holder.PostCode},
                                               {"country", holder.Country}}));
            for (int a = 0; a < holder.Addresses.Count(); ++a)
                write(QStringLiteral("iso_address"), Values({{"doc_id", doc},
                                                             {"rights_holder_id", QString::number(holderId)},
                                                             {"address", holder.Addresses[a]->Address}}));
        }
        // When the first vote is the instruction's own, it is already stored in the row above, and
        // starting at 1 avoids storing it twice. Of three VoteInstr elements, a first one labelled
        // "ALL" without counts leaves two detail rows; a first one with For "100" leaves three,
        // with the instruction's label and option null.
        for (int d = ownVote ? 1 : 0; d < one.Details.Count(); ++d) {
            const TVotingDetail& detail = *one.Details[d];
            write(QStringLiteral("iso_voting_details"), Values({{"doc_id", doc},
                                                                {"instructions_id", instructionId},
                                                                {"issuer_label", detail.IssuerLabel},
                                                                {"for_count", detail.ForCount},
                                                                {"against_count", detail.AgainstCount},
                                                                {"abstain_count", detail.AbstainCount}}));
        }
    }
}

QByteArray MeetingInstructionSourceXml(qlonglong docId, const TSourceRowReader& read)
{
    // Returns an empty byte array when the document has no iso_voting_instructions row, so callers
    // can tell that case from a message.
    std::unique_ptr<TCA041Full> instruction = LoadInstruction(docId, read);
    if (!instruction)
        return {};
    // LoadOrder may give nullptr, which is why Document is tested before use. Without an order the
    // XML is still produced, with the header lacking what FillHeaderFromOrder would have added.
    // The header must be filled before SourceXml runs, as that serializes the message as it
    // stands.
    instruction->SetDocument(LoadOrder(docId, read));
    if (instruction->Document)
        FillHeaderFromOrder(*instruction->Document, *instruction->ISOMessage->Header);
    return SourceXml(*instruction->ISOMessage);
}

#include "updatelib/Update_TZ3869.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/iso/XMLSerializer.h"
#include "updatelib/steps/StepSupport.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <deque>
#include <memory>
#include <optional>

namespace {

using Row = QSqlRecord;

QString Str(const Row& row, const char* column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    return v.isNull() ? QString() : v.toString();
}

// Every row of the select, read before anything else runs on the update query.
QList<Row> ReadRows(const QString& sql)
{
    QList<Row> rows;
    QSqlQuery& q = OpenQuery(sql);
    while (q.next())
        rows.append(q.record());
    CloseQuery();
    return rows;
}

struct TRelatedInstruction final : TXmlSerializable
{
    QString Receiver, BizMsgIdr, MsgDefIdr, BizSvc, CreDt, Sender;

    QString NodeName() const override { return QStringLiteral("Rltd"); }
    QList<TXmlProperty> XmlProperties() const override
    {
        return {TXmlProperty::Text(QStringLiteral("To/OrgId/Id/OrgId/Othr/Id"), Receiver),
                TXmlProperty::Text(QStringLiteral("BizMsgIdr"), BizMsgIdr),
                TXmlProperty::Text(QStringLiteral("MsgDefIdr"), MsgDefIdr),
                TXmlProperty::Text(QStringLiteral("BizSvc"), BizSvc),
                TXmlProperty::Text(QStringLiteral("CreDt"), CreDt),
                TXmlProperty::Text(QStringLiteral("Fr/OrgId/Id/OrgId/Othr/Id"), Sender)};
    }
};

struct TISOFullHeader final : TXmlSerializable
{
    QString Sender, Receiver, BizMsgIdr, MsgDefIdr, BizSvc, CreDt, RelatedNotifyType, RelatedBizMsgIdr;
    std::optional<TRelatedInstruction> RelatedInstruction;

    QString NodeName() const override { return QStringLiteral("AppHdr"); }
    QList<TXmlProperty> XmlProperties() const override
    {
        return {TXmlProperty::Text(QStringLiteral("Fr/OrgId/Id/OrgId/Othr/Id"), Sender),
                TXmlProperty::Text(QStringLiteral("To/OrgId/Id/OrgId/Othr/Id"), Receiver),
                TXmlProperty::Text(QStringLiteral("BizMsgIdr"), BizMsgIdr),
                TXmlProperty::Text(QStringLiteral("MsgDefIdr"), MsgDefIdr),
                TXmlProperty::Text(QStringLiteral("BizSvc"), BizSvc),
                TXmlProperty::Text(QStringLiteral("CreDt"), CreDt),
                TXmlProperty::Text(QStringLiteral("Rltd/MsgDefIdr"), RelatedNotifyType),
                TXmlProperty::Text(QStringLiteral("Rltd/BizMsgIdr"), RelatedBizMsgIdr),
                TXmlProperty::Object(QString(), RelatedInstruction ? &*RelatedInstruction : nullptr)};
    }
};

struct TAddress final : TXmlSerializable
{
    QString Address;
    QString NodeName() const override { return QStringLiteral("AdrLine"); }
    QList<TXmlProperty> XmlProperties() const override { return {TXmlProperty::Text(QString(), Address)}; }
};

struct TRightHolder final : TXmlSerializable
{
    QString BIC, Ident, Issuer, Name, PostCode, Country;
    std::deque<TAddress> Addresses;

    QString NodeName() const override { return QStringLiteral("RghtsHldr"); }
    QList<TXmlProperty> XmlProperties() const override
    {
        QList<const TXmlSerializable*> addresses;
        for (const TAddress& a : Addresses)
            addresses.append(&a);
        return {TXmlProperty::Text(QStringLiteral("BICOrBEI"), BIC),
                TXmlProperty::Text(QStringLiteral("PrtryId/Id"), Ident),
                TXmlProperty::Text(QStringLiteral("PrtryId/Issr"), Issuer),
                TXmlProperty::Text(QStringLiteral("NmAndAdr/Nm"), Name),
                TXmlProperty::List(QStringLiteral("NmAndAdr/Adr"), addresses),
                TXmlProperty::Text(QStringLiteral("NmAndAdr/Adr/PstCd"), PostCode),
                TXmlProperty::Text(QStringLiteral("NmAndAdr/Adr/Ctry"), Country)};
    }
};

struct TVotingDetail final : TXmlSerializable
{
    QString IssuerLabel, ForCount, AgainstCount, AbstainCount;

    QString NodeName() const override { return QStringLiteral("VoteInstr"); }
    QList<TXmlProperty> XmlProperties() const override
    {
        return {TXmlProperty::Text(QStringLiteral("IssrLabl"), IssuerLabel),
                TXmlProperty::Text(QStringLiteral("For"), ForCount),
                TXmlProperty::Text(QStringLiteral("Agnst"), AgainstCount),
                TXmlProperty::Text(QStringLiteral("Abstn"), AbstainCount)};
    }
};

struct TVotingInstruction final : TXmlSerializable
{
    QString Ident, ExecutionConfirmation, AccountID, OwnerID, OwnerIssuer, SecurityCount, StorageCode, StorageInfo,
        StorageBic, Proxy, IssuerLabel, VoteOption;
    std::deque<TRightHolder> Holders;
    std::deque<TVotingDetail> Details;

    QString NodeName() const override { return QStringLiteral("Instr"); }
    QList<TXmlProperty> XmlProperties() const override
    {
        QList<const TXmlSerializable*> holders, details;
        for (const TRightHolder& h : Holders)
            holders.append(&h);
        for (const TVotingDetail& d : Details)
            details.append(&d);
        return {TXmlProperty::Text(QStringLiteral("InstrId"), Ident),
                TXmlProperty::Text(QStringLiteral("VoteExctnConf"), ExecutionConfirmation),
                TXmlProperty::Text(QStringLiteral("AcctDtls/AcctId"), AccountID),
                TXmlProperty::Text(QStringLiteral("AcctDtls/AcctOwnr/PrtryId/Id"), OwnerID),
                TXmlProperty::Text(QStringLiteral("AcctDtls/AcctOwnr/PrtryId/Issr"), OwnerIssuer),
                TXmlProperty::Text(QStringLiteral("AcctDtls/InstdBal/Bal/Unit"), SecurityCount),
                TXmlProperty::Text(QStringLiteral("AcctDtls/InstdBal/SfkpgPlc/Id/PlcSfkpg"), StorageCode),
                TXmlProperty::Text(QStringLiteral("AcctDtls/InstdBal/SfkpgPlc/Id/Nrrtv"), StorageInfo),
                TXmlProperty::Text(QStringLiteral("AcctDtls/InstdBal/SfkpgPlc/Id/Pty/BICOrBEI"), StorageBic),
                TXmlProperty::Text(QStringLiteral("Prxy/PrxyTp"), Proxy),
                TXmlProperty::Text(QStringLiteral("VoteDtls/VoteInstrForAgndRsltn/VoteInstr/IssrLabl"), IssuerLabel),
                TXmlProperty::Text(QStringLiteral("VoteDtls/VoteInstrForAgndRsltn/VoteInstr/NoActn"), VoteOption),
                TXmlProperty::List(QStringLiteral("AcctDtls"), holders),
                TXmlProperty::List(QStringLiteral("VoteDtls/VoteInstrForAgndRsltn"), details)};
    }
};

// The body: the properties of the meeting-instruction layout that carry
// columns here first, then the list and the foreign nominee, then the
// inherited ones it does not declare again.
struct TMeetingNotificationFullBody final : TXmlSerializable
{
    QString ID, InstructionType, Classification, PartyID, PartyName, Isin, Security, SecurityDescription;
    QString ShareholderName, ShareholderLEI, MeetingDateTime, Reference;
    std::deque<TVotingInstruction> Instructions;

    QString NodeName() const override { return QStringLiteral("Document"); }
    QList<TXmlProperty> XmlProperties() const override
    {
        QList<const TXmlSerializable*> instructions;
        for (const TVotingInstruction& i : Instructions)
            instructions.append(&i);
        return {TXmlProperty::Text(QStringLiteral("MtgInstr/Id/Id"), ID),
                TXmlProperty::Text(QStringLiteral("MtgInstr/MtgRef/Tp"), InstructionType),
                TXmlProperty::Text(QStringLiteral("MtgInstr/MtgRef/Clssfctn/Cd"), Classification),
                TXmlProperty::Text(QStringLiteral("MtgInstr/InstgPty/PrtryId/Id"), PartyID),
                TXmlProperty::Text(QStringLiteral("MtgInstr/InstgPty/NmAndAdr/Nm"), PartyName),
                TXmlProperty::Text(QStringLiteral("MtgInstr/SctyId/Id/ISIN"), Isin),
                TXmlProperty::Text(QStringLiteral("MtgInstr/SctyId/Id/OthrId/Id"), Security),
                TXmlProperty::Text(QStringLiteral("MtgInstr/SctyId/Desc"), SecurityDescription),
                TXmlProperty::List(QStringLiteral("MtgInstr"), instructions),
                TXmlProperty::Text(QStringLiteral("MtgInstr/Xtnsn/XtnsnEnvlp/XtnsnDt/FrgnNmn/Nm"), ShareholderName),
                TXmlProperty::Text(QStringLiteral("MtgInstr/Xtnsn/XtnsnEnvlp/XtnsnDt/FrgnNmn/LEI"), ShareholderLEI),
                TXmlProperty::Text(QStringLiteral("MtgInstr/MtgRef/MtgDtAndTm"), MeetingDateTime),
                TXmlProperty::Text(QStringLiteral("MtgInstr/MtgRef/MtgId"), Reference)};
    }
};

struct TCA041FullOrderMessage final : TXmlSerializable
{
    TISOFullHeader Header;
    TMeetingNotificationFullBody Body;

    QString NodeName() const override { return QStringLiteral("MeetingInstruction"); }
    QList<TXmlProperty> XmlProperties() const override
    {
        return {TXmlProperty::Object(QString(), &Header), TXmlProperty::Object(QString(), &Body)};
    }
};

QString XsdUtc(const Row& row, const char* column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    return v.isNull() ? QString() : LocalDateTimeToXsdUtc(v.toDateTime());
}

std::unique_ptr<TCA041FullOrderMessage> LoadInstruction(qlonglong docId)
{
    const QList<Row> own = ReadRows(QStringLiteral("select * from iso_voting_instructions where doc_id = %1").arg(docId));
    if (own.isEmpty())
        return nullptr;
    const Row& r = own.first();
    auto message = std::make_unique<TCA041FullOrderMessage>();
    TISOFullHeader& h = message->Header;
    h.MsgDefIdr = Str(r, "iso_notify_type");
    TMeetingNotificationFullBody& b = message->Body;
    b.ID = Str(r, "notify_ident");
    b.MeetingDateTime = XsdUtc(r, "action_date");
    b.InstructionType = Str(r, "action_type");
    b.Classification = Str(r, "classification");
    b.PartyID = Str(r, "instructing_party");
    b.PartyName = Str(r, "sender_name");
    b.Isin = Str(r, "isin");
    b.SecurityDescription = Str(r, "security_desc");
    b.Reference = Str(r, "reference");
    b.ShareholderName = Str(r, "foreign_shareholder_name");
    b.ShareholderLEI = Str(r, "foreign_shareholder_lei");

    const QList<Row> related =
        ReadRows(QStringLiteral("select * from iso_related_instructions where doc_id = %1").arg(docId));
    if (!related.isEmpty()) {
        const Row& rel = related.first();
        TRelatedInstruction& ri = h.RelatedInstruction.emplace();
        ri.Receiver = Str(rel, "deposit_c");
        ri.BizMsgIdr = Str(rel, "contr_d_id");
        ri.MsgDefIdr = Str(rel, "iso_notify_type");
        ri.BizSvc = Str(rel, "order_type_id");
        ri.CreDt = XsdUtc(rel, "createdate");
        ri.Sender = Str(rel, "contrag_c");
    }

    for (const Row& ir : ReadRows(QStringLiteral("select * from iso_instructions where doc_id = %1 order by "
                                                 "instructions_id").arg(docId))) {
        TVotingInstruction& i = b.Instructions.emplace_back();
        const QString instructionId = Str(ir, "instructions_id");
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
        for (const Row& hr : ReadRows(QStringLiteral("select * from iso_rights_holder where doc_id = %1 and "
                                                     "instructions_id = %2 order by rights_holder_id")
                                          .arg(docId)
                                          .arg(instructionId))) {
            TRightHolder& holder = i.Holders.emplace_back();
            holder.BIC = Str(hr, "holder_bic");
            holder.Ident = Str(hr, "holder_ident");
            holder.Issuer = Str(hr, "org_issuer");
            holder.Name = Str(hr, "holder_name");
            holder.PostCode = Str(hr, "post_code");
            holder.Country = Str(hr, "country");
            for (const Row& ar : ReadRows(QStringLiteral("select * from iso_address where doc_id = %1 and "
                                                         "rights_holder_id = %2 order by iso_address_id")
                                              .arg(docId)
                                              .arg(Str(hr, "rights_holder_id"))))
                holder.Addresses.emplace_back().Address = Str(ar, "address");
        }
        for (const Row& dr : ReadRows(QStringLiteral("select * from iso_voting_details where doc_id = %1 and "
                                                     "instructions_id = %2 order by voting_details_id")
                                          .arg(docId)
                                          .arg(instructionId))) {
            TVotingDetail& d = i.Details.emplace_back();
            d.IssuerLabel = Str(dr, "issuer_label");
            d.ForCount = Str(dr, "for_count");
            d.AgainstCount = Str(dr, "against_count");
            d.AbstainCount = Str(dr, "abstain_count");
        }
    }
    return message;
}

// The header from the order: sender, receiver and business service, and from
// the order's document its number and creation time.
void FillHeaderFromOrder(qlonglong docId, TISOFullHeader& header)
{
    const QList<Row> order = ReadRows(QStringLiteral("select o.contrag_c, o.deposit_c, od.order_type_id, d.doc_id as "
                                                     "document_id, d.doc_num, d.doc_date from orders o left join "
                                                     "order_descriptors od on od.order_desc_id = o.order_desc_id left "
                                                     "join documents d on d.doc_id = o.doc_id where o.doc_id = %1")
                                          .arg(docId));
    if (order.isEmpty())
        return;
    const Row& r = order.first();
    header.Sender = Str(r, "contrag_c");
    header.Receiver = Str(r, "deposit_c");
    header.BizSvc = Str(r, "order_type_id");
    if (!r.value(QStringLiteral("document_id")).isNull()) {
        header.BizMsgIdr = Str(r, "doc_num");
        header.CreDt = XsdUtc(r, "doc_date");
    }
}

QByteArray SourceXml(const TCA041FullOrderMessage& message)
{
    TXmlDomDocument document;
    TXMLSerializer(document).Serialize(message);
    document.RemoveEmptyElements();
    return document.IndentedFileText();
}

void SaveSourceFile(qlonglong docId, const QByteArray& bytes)
{
    QSqlQuery& q = OpenQuery(QStringLiteral("insert into files (file_type, compressed, archived, file_body) values "
                                            "('XML', 'N', 'N', decode('%1', 'hex')) returning file_id")
                                 .arg(QString::fromLatin1(bytes.toHex())));
    const qlonglong fileId = q.next() ? q.value(0).toLongLong() : 0;
    CloseQuery();
    ExecuteStatement(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'SRC_XML')")
                         .arg(docId)
                         .arg(fileId));
}

} // namespace

void ConvertMeetingInstructionsToSourceXml()
{
    const QList<Row> orders = ReadRows(
        QStringLiteral("select o.doc_id from orders o join order_descriptors od on od.order_desc_id = o.order_desc_id "
                       "join iso_voting_instructions vi on vi.doc_id = o.doc_id left join doc_file df on df.doc_id = "
                       "o.doc_id and df.relation_type = 'SRC_XML' where od.order_type_id in ('CA041', 'CA042', "
                       "'CA043') and df.doc_id is null order by o.doc_id"));
    for (const Row& row : orders) {
        const qlonglong docId = row.value(0).toLongLong();
        std::unique_ptr<TCA041FullOrderMessage> message = LoadInstruction(docId);
        if (!message)
            continue;
        FillHeaderFromOrder(docId, message->Header);
        SaveSourceFile(docId, SourceXml(*message));
    }
}

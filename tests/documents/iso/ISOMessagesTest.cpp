// Received ISO 20022 messages of each body family read into their document
// objects and stored in their tables, the way a received file is loaded: the
// registry's class for the current schema, the stored entity bound, the XML
// read into the message, the document object saved through the repository.
#include "IsoTestSupport.h"

#include "core/Clock.h"
#include "core/orm/CoreDBFilter.h"
#include "core/orm/CoreDBRepository.h"
#include "documents/iso/ISOMessages.h"
#include "documents/iso/ISONotificationManager.h"
#include "documents/iso/XMLSerializer.h"

#include <QTimeZone>

namespace {

// The business application header of a received file, in its own namespace.
QByteArray Header(const char* definition, const char* related = "")
{
    // The sender is read from Fr and the receiver from To, and the two identifiers differ so that
    // a swap would show. The definition goes into MsgDefIdr. The related part is inserted as ready
    // XML after CreDt, and the empty default leaves the header without it.
    return QByteArrayLiteral("<AppHdr xmlns=\"urn:iso:std:iso:20022:tech:xsd:head.001.001.01\"><Fr><OrgId><Id><OrgId><Othr>"
                             "<Id>NDC000000000</Id></Othr></OrgId></Id></OrgId></Fr><To><OrgId><Id><OrgId><Othr>"
                             "<Id>MC0001200000</Id></Othr></OrgId></Id></OrgId></To><BizMsgIdr>BM-1</BizMsgIdr><MsgDefIdr>")
           + definition + "</MsgDefIdr><BizSvc>NDC-ISO</BizSvc><CreDt>2024-05-20T08:00:00Z</CreDt>" + related
           + "</AppHdr>";
}

// A received file: the root, the header and the body in the message's namespace.
QByteArray Received(const char* root, const QByteArray& header, const char* body)
{
    // The root's name is used three times: in the opening tag, at the end of the body's namespace
    // and in the closing tag. The first piece must be a QByteArray, since two plain C strings
    // cannot be joined with a plus sign.
    return QByteArray("<") + root + ">" + header + "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:"
           + root + "\">" + body + "</Document></" + root + ">";
}

// Carries one XML text into its table and back out for comparison. Transit or a hand-made order
// row supplies the stored entity, Store reads the XML into the document object bound to it and
// saves that, and Stored picks the columns to check. The entity must exist before Store is called,
// because Store looks it up by key.
class ISOMessagesTest : public IsoDocumentsTest
{
protected:
    // The document object of the type read from the XML into the stored entity
    // with that key (tranzit_doc_id or doc_id), saved; its key.
    std::unique_ptr<TISODocument> Store(const char* typeCode, const QByteArray& xml, qint64 key)
    {
        const IISONotificationManager& registry = TISONotificationManager::GetInstance();
        const IISONotificationType* type = registry.GetTypeByID(QLatin1String(typeCode));
        // A fatal gtest assertion can be used only in a function that returns void. This helper
        // returns a value, so it throws, and the test fails with the code as the message.
        if (!type)
            throw std::runtime_error(typeCode);
        // The type needs a version for the current schema, because the result is used without a
        // check. For format set 24 the registry tests require one of each type.
        const IISOMessageVersion* version = type->GetVersionBySchemaID(registry.GetCurrentSchema()->GetID());
        std::unique_ptr<TOrmObject> made = version->GetMessageClass().CreateInstance();
        // The class is known only at run time, so the instance arrives as a TOrmObject. The
        // release hands ownership to the typed pointer, and a single pointer owns the object
        // throughout.
        std::unique_ptr<TISODocument> document(dynamic_cast<TISODocument*>(made.release()));
        // Transit documents are keyed by their version's tranzit_doc_id, the others by doc_id. The
        // key passed to Store must be of the matching sort.
        const QString keyColumn = type->GetDocumentType() == idtTranzit ? QStringLiteral("tranzit_doc_id")
                                                                        : QStringLiteral("doc_id");
        TRepository repository(db());
        // The document object names the entity class it belongs to, so the same call loads a
        // transit document or an order.
        std::unique_ptr<TOrmObject> entity =
            repository.First(document->DocumentClass(), TDBCommandFilter::MakeEqualityFilters(keyColumn, key));
        if (!entity)
            throw std::runtime_error("no stored document of that key");
        // The bound entity passes into the document object's ownership, and the local pointer is
        // empty afterwards. The cast fits because the entity was loaded as the class that the
        // document object itself asked for.
        document->SetDocument(std::unique_ptr<TKVBStandardDocument>(static_cast<TKVBStandardDocument*>(entity.release())));
        // The key must be set before Save, since it is what ties the stored row to the entity. The
        // tests look the row up by this same key.
        document->ID = document->GetDocument()->GetID();
        const std::unique_ptr<TXmlDomDocument> dom = TXmlDomDocument::FromText(xml);
        // Reading comes before saving. If the XML lacks a required root, this raises, Save is not
        // reached and no row is written.
        TXMLSerializer(*dom).Deserialize(*document->GetISOMessage());
        repository.Save(*document);
        return document;
    }

    // A transit document and its current version of the type's descriptor.
    qint64 Transit(int descriptor, int version)
    {
        // Makes a new document each time and returns the key of its version, which the tests use
        // as tranzit_doc_id. The two numbers have to fit the type code given to Store: 2SEEV012
        // has descriptor 167 and, in format set 24, version 173.
        return AddTransitVersion(AddDocument(QStringLiteral("TRANZIT")), "Y", "c-1", descriptor, version);
    }

    // The row's columns that the expectation names, as the server gives them.
    QMap<QString, QString> Stored(const char* table, const char* key, qint64 id, const QMap<QString, QString>& expected)
    {
        // Narrows the row to the expected keys, so a test lists only the columns it cares about. A
        // column that is not in the row, or a row that does not exist, shows up as "<no column>"
        // in the comparison instead of passing as an empty value. A database NULL appears as the
        // text NULL.
        const QMap<QString, QString> row = TableRow(db(), QLatin1String(table), QLatin1String(key), id);
        QMap<QString, QString> named;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            named.insert(it.key(), row.value(it.key(), QStringLiteral("<no column>")));
        return named;
    }

    // The stored moments are the workstation's local time on Moscow time.
    ScopedTimeZone moscow{QTimeZone(3 * 3600)};
};

} // namespace

// Meeting notification: the meeting's date comes as an XML Schema date and is
// stored (the program's own date form alone would store none).
TEST_F(ISOMessagesTest, AMeetingNotificationIsStoredWithItsMeetingDate)
{
    const qint64 id = Transit(167, 173);
    Store("2SEEV012",
          Received("MeetingNotification", Header("seev.001.001.06"),
                   "<MtgNtfctn><Id><Id>N-1</Id></Id><Mtg><MtgId>MTG-0001</MtgId><Tp>GMET</Tp><Clssfctn><Cd>AMET</Cd>"
                   "</Clssfctn></Mtg><MtgDtls><DtAndTm><Dt>2024-06-10</Dt></DtAndTm></MtgDtls><Issr><Id><PrtryId>"
                   "<Id>ISS-1</Id></PrtryId></Id></Issr></MtgNtfctn>"),
          id);
    // The header's service NDC-ISO is expected as NDC-I, its first five characters. The bare date
    // is stored as midnight, and the issuer code is the Id found inside PrtryId.
    const QMap<QString, QString> expected = {
        {"tranzit_doc_id", QString::number(id)}, {"sender", "NDC000000000"}, {"receiver", "MC0001200000"},
        {"iso_notify_type", "seev.001.001.06"}, {"biz_svc", "NDC-I"}, {"notify_id", "N-1"}, {"reference", "MTG-0001"},
        {"notify_date", "2024-06-10T00:00:00"}, {"notify_type", "GMET"}, {"notify_class", "AMET"},
        {"issuer_code", "ISS-1"},
    };
    EXPECT_EQ(Stored("iso_trzt_meeting_notifications", "tranzit_doc_id", id, expected), expected);
}

// Checks the conversion on the body alone, without a database, and therefore sets the zone itself
// instead of taking it from the fixture.
TEST(IsoDateTimesTest, TheMeetingDateIsReadInEachFormItCanComeIn)
{
    struct Case
    {
        const char* text;
        QVariant date;
    };
    // At UTC+3 a meeting at 22:30Z falls at 01:30 of the next day, so its date is 11 June. An
    // offset after a bare date moves nothing, and a time without an offset is taken as local.
    // Unlike the bulletin's deadlines, a time with Z is converted here, and unreadable text gives
    // an empty value instead of raising.
    const Case cases[] = {
        {"2024-06-10", QDate(2024, 6, 10)},
        {"2024-06-10+03:00", QDate(2024, 6, 10)},
        {"2024-06-10T22:30:00Z", QDate(2024, 6, 11)},
        {"2024-06-10T10:00:00", QDate(2024, 6, 10)},
        {"10.06.2024", QDate(2024, 6, 10)},
        {"", QVariant()},
        {"10 June", QVariant()},
    };
    const ScopedTimeZone moscow(QTimeZone(3 * 3600));
    for (const Case& c : cases) {
        TCA012Body body;
        body.MeetingDateTime = QLatin1String(c.text);
        EXPECT_EQ(body.GetDate(), c.date) << c.text;
    }
    // The getter accepts several forms, but the setter writes only the XML Schema date, even
    // though the dotted form could be read back as well.
    TCA012Body written;
    written.SetDate(QDate(2024, 6, 10));
    EXPECT_EQ(written.MeetingDateTime, QStringLiteral("2024-06-10"));
}

// Meeting cancellation: one element gives the notification and the reference;
// the meeting's UTC time is stored as local time, and reads back the same.
TEST_F(ISOMessagesTest, AMeetingCancellationStoresItsMeetingTimeAsLocalTimeAndReadsItBack)
{
    const qint64 id = Transit(166, 174);
    Store("2SEEV021",
          Received("MeetingCancellation", Header("seev.002.001.06"),
                   "<MtgCxl><MtgRef><MtgId>MTG-0002</MtgId><MtgDtAndTm>2024-06-10T09:00:00Z</MtgDtAndTm><Tp>XMET</Tp>"
                   "<Clssfctn><Cd>ISSU</Cd></Clssfctn></MtgRef></MtgCxl>"),
          id);
    // At UTC+3 the meeting's 09:00Z becomes 12:00. The cancellation has no issuer element, so
    // issuer_code stays NULL. The table is the one that meeting notifications use.
    const QMap<QString, QString> expected = {
        {"notify_id", "MTG-0002"}, {"reference", "MTG-0002"}, {"notify_date", "2024-06-10T12:00:00"},
        {"notify_type", "XMET"}, {"notify_class", "ISSU"}, {"issuer_code", "NULL"},
    };
    EXPECT_EQ(Stored("iso_trzt_meeting_notifications", "tranzit_doc_id", id, expected), expected);

    TRepository repository(db());
    // Loads a new object from the row instead of looking at the one just saved, so the values
    // below have really passed through the database.
    const std::unique_ptr<T2SEEV021> loaded =
        repository.First<T2SEEV021>(TDBCommandFilter::MakeEqualityFilters(QStringLiteral("tranzit_doc_id"), id));
    ASSERT_NE(loaded, nullptr);
    // The text is built anew from the stored 12:00 local time. It names the same instant as the
    // received 09:00:00Z but is written with milliseconds, so it must not be compared with the
    // received text character by character.
    EXPECT_EQ(loaded->ISOMessage->Body->MeetingDateTime, QStringLiteral("2024-06-10T09:00:00.000Z"));
    EXPECT_EQ(loaded->ISOMessage->Body->GetDateTime(), QVariant(QDateTime(QDate(2024, 6, 10), QTime(12, 0))));
    EXPECT_EQ(loaded->ISOMessage->Header->Sender, QStringLiteral("NDC000000000"));
    // The transit document is loaded along with the message and carries the key used in the
    // search.
    ASSERT_NE(loaded->Document, nullptr);
    EXPECT_EQ(loaded->Document->GetID(), id);
}

// Voting instruction received: the related definition in the header, the
// description cut at "#".
TEST_F(ISOMessagesTest, AVotingInstructionKeepsTheDescriptionBeforeItsHashAndTheRelatedDefinition)
{
    // Descriptor 172 and version 265 are those of 2SEEV041 in format set 24.
    const qint64 id = Transit(172, 265);
    Store("2SEEV041",
          Received("MeetingInstruction",
                   Header("seev.004.001.06", "<Rltd><MsgDefIdr>seev.001.001.06</MsgDefIdr><BizMsgIdr>R-1</BizMsgIdr></Rltd>"),
                   "<MtgInstr><Id><Id>I-1</Id></Id><MtgRef><MtgId>MTG-0003</MtgId><MtgDtAndTm>2024-06-10T07:00:00+00:00"
                   "</MtgDtAndTm><Tp>GMET</Tp><Clssfctn><Cd>ISSU</Cd></Clssfctn></MtgRef><InstgPty><PrtryId><Id>MC0001"
                   "</Id></PrtryId><NmAndAdr><Nm>ООО «Брокер»</Nm></NmAndAdr></InstgPty><SctyId><Id><ISIN>RU0009029540"
                   "</ISIN><OthrId><Id>1-01-0001</Id></OthrId></Id><Desc>АО#обыкн.</Desc></SctyId></MtgInstr>"),
          id);
    // The header holds two MsgDefIdr elements, its own and the one inside Rltd, and each must
    // reach its own column. The time 07:00+00:00 is stored as 10:00 local. "АО#обыкн." leaves
    // "АО", without the hash. The party's code and name come from two branches of InstgPty.
    const QMap<QString, QString> expected = {
        {"iso_notify_type", "seev.004.001.06"}, {"related_iso_notify_type", "seev.001.001.06"},
        {"instruction_id", "I-1"}, {"instruction_date", "2024-06-10T10:00:00"}, {"instruction_type", "GMET"},
        {"reference", "MTG-0003"}, {"classification", "ISSU"}, {"instruction_party_id", "MC0001"},
        {"instruction_party_name", "ООО «Брокер»"}, {"isin", "RU0009029540"}, {"security_code", "1-01-0001"},
        {"security_desc", "АО"},
    };
    EXPECT_EQ(Stored("iso_trzt_voting_instructions", "tranzit_doc_id", id, expected), expected);
}

// Processing notifications: the event time stored, a rejection without its time
// stored as NULL.
TEST_F(ISOMessagesTest, ProcessingNotificationsStoreTheirTimesAndARejectionWithoutOneStoresNull)
{
    // Both messages of this test go to one table, each under its own key, so the columns that
    // belong to the other kind must stay NULL.
    const qint64 event = Transit(175, 269);
    Store("2ADMI041",
          Received("SystemEventNotification",
                   Header("admi.004.001.02", "<Rltd><MsgDefIdr>seev.033.001.08</MsgDefIdr><BizMsgIdr>R-9</BizMsgIdr></Rltd>"),
                   "<EvtInf><EvtCd>ACPT</EvtCd><EvtDesc>Принято</EvtDesc><EvtTm>2024-05-20T08:15:00Z</EvtTm></EvtInf>"),
          event);
    // The event's time goes to reject_date, the column that rejections use too: 08:15Z becomes
    // 11:15 local. The related number R-9 is taken from inside Rltd and not from the header's own
    // BizMsgIdr, which is BM-1.
    const QMap<QString, QString> expectedEvent = {
        {"event_id", "ACPT"}, {"event_description", "Принято"}, {"reject_date", "2024-05-20T11:15:00"},
        {"related_iso_notify_type", "seev.033.001.08"}, {"related_doc_num", "R-9"}, {"linked_message_reference", "NULL"},
    };
    EXPECT_EQ(Stored("iso_trzt_processing_notifications", "tranzit_doc_id", event, expectedEvent), expectedEvent);

    const qint64 reject = Transit(177, 271);
    Store("2ADMI021",
          Received("MessageReject", Header("admi.002.001.01"),
                   "<RltdRef><Ref>BM-7</Ref></RltdRef><Rsn><RjctgPtyRsn>SCHM</RjctgPtyRsn><RsnDesc>Ошибка схемы</RsnDesc>"
                   "</Rsn>"),
          reject);
    // The rejected message is named by the body's reference, BM-7. The header's CreDt must not
    // stand in for the absent rejection time, so reject_date is NULL.
    const QMap<QString, QString> expectedReject = {
        {"linked_message_reference", "BM-7"}, {"reject_reason", "SCHM"}, {"reject_reason_description", "Ошибка схемы"},
        {"reject_date", "NULL"}, {"event_id", "NULL"},
    };
    EXPECT_EQ(Stored("iso_trzt_processing_notifications", "tranzit_doc_id", reject, expectedReject), expectedReject);
}

// The notification's type code and the event's identifier go to separate columns, and the security
// and the paying agent are read from nested elements.
TEST_F(ISOMessagesTest, ACorporateActionNotificationIsStoredWithItsSecurityAndPayingAgent)
{
    const qint64 id = Transit(226, 272);
    Store("2SEEV031",
          Received("CorporateActionNotification", Header("seev.031.001.10"),
                   "<CorpActnNtfctn><NtfctnGnlInf><NtfctnTp>NEWM</NtfctnTp></NtfctnGnlInf><CorpActnGnlInf>"
                   "<CorpActnEvtId>CA-1</CorpActnEvtId><EvtTp><Cd>DVCA</Cd></EvtTp><MndtryVlntryEvtTp><Cd>MAND</Cd>"
                   "</MndtryVlntryEvtTp><UndrlygScty><FinInstrmId><ISIN>RU0009029540</ISIN><OthrId><Id>SBER</Id></OthrId>"
                   "</FinInstrmId></UndrlygScty></CorpActnGnlInf><PngAgt><NmAndAdr><Nm>НКО АО НРД</Nm></NmAndAdr></PngAgt>"
                   "</CorpActnNtfctn>"),
          id);
    // Here notify_id takes the notification type NEWM, while the event's identifier CA-1 goes to
    // reference. The security code comes from OthrId, beside the ISIN.
    const QMap<QString, QString> expected = {
        {"notify_id", "NEWM"}, {"reference", "CA-1"}, {"action_type", "DVCA"}, {"voluntary", "MAND"},
        {"security_code", "SBER"}, {"isin", "RU0009029540"}, {"payment_agent", "НКО АО НРД"},
    };
    EXPECT_EQ(Stored("iso_trzt_corp_action_notifications", "tranzit_doc_id", id, expected), expected);
}

// Corporate-action instruction: without an option code the number counts, without
// a unit quantity the face amount to receive does.
TEST_F(ISOMessagesTest, ACorporateActionInstructionTakesTheOptionNumberAndTheFaceAmount)
{
    const qint64 id = Transit(227, 279);
    Store("2SEEV033",
          Received("CorporateActionInstruction", Header("seev.033.001.08"),
                   "<CorpActnInstr><CorpActnGnlInf><CorpActnEvtId>CA-2</CorpActnEvtId><EvtTp><Cd>BIDS</Cd></EvtTp>"
                   "<UndrlygScty><FinInstrmId><ISIN>RU000A0JX0J2</ISIN></FinInstrmId></UndrlygScty></CorpActnGnlInf>"
                   "<AcctDtls><SfkpgAcct>ACC-9</SfkpgAcct></AcctDtls><CorpActnInstr><OptnNb><Cd/><Nb>002</Nb></OptnNb>"
                   "<OptnTp><Cd>CASH</Cd></OptnTp><SctyId><OthrId><Id>OFZ-1</Id></OthrId></SctyId><SctiesQty>"
                   "<InstdOrQtyToRcv><QtyToRcv><Qty><FaceAmt>1000</FaceAmt></Qty></QtyToRcv></InstdOrQtyToRcv>"
                   "</SctiesQty></CorpActnInstr></CorpActnInstr>"),
          id);
    // The Cd of OptnNb is present but empty, so emptiness and not absence lets the number 002
    // count; it is kept as text with its zeros. The ISIN belongs to the underlying security, while
    // OFZ-1 names the one to be acquired. The inner CorpActnInstr has the same name as the outer
    // one and must be read one level deeper.
    const QMap<QString, QString> expected = {
        {"corp_action_reference", "CA-2"}, {"corp_action_type_code", "BIDS"}, {"corp_action_option_code", "002"},
        {"corp_action_option_flag", "CASH"}, {"isin", "RU000A0JX0J2"}, {"account_code", "ACC-9"}, {"unit", "1000"},
        {"acquirable_security", "OFZ-1"}, {"payment_reference", "NULL"},
    };
    EXPECT_EQ(Stored("iso_trzt_corp_action_instructions", "tranzit_doc_id", id, expected), expected);

    // Loaded again, the stored values come back through the derived properties.
    TRepository repository(db());
    const std::unique_ptr<T2SEEV033> loaded =
        repository.First<T2SEEV033>(TDBCommandFilter::MakeEqualityFilters(QStringLiteral("tranzit_doc_id"), id));
    ASSERT_NE(loaded, nullptr);
    // The row has one column for the option, whether it came as a code or as a number, and one for
    // the quantity. The getters must therefore give the received values again from that single
    // stored value.
    EXPECT_EQ(loaded->ISOMessage->Body->GetActionOptionCode(), QStringLiteral("002"));
    EXPECT_EQ(loaded->ISOMessage->Body->GetSecurityCount(), QStringLiteral("1000"));
    EXPECT_EQ(loaded->ISOMessage->Body->GetAcquirableSecurity(), QStringLiteral("OFZ-1"));
}

// An order's root is not required: a file of another root leaves the message
// empty, and the row gets its key and the definition it was given.
TEST_F(ISOMessagesTest, AnOrdersFileOfAnotherRootStoresTheKeyAndEmptyColumns)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    // An order has no transit version, so its orders row is inserted by hand under the document's
    // own key. Descriptor 212 and version 286 are those of CA331 in format set 24.
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, doc_version_id) values (%1, 212, 286)").arg(docId));
    Store("CA331", Received("SomethingElse", Header("seev.033.001.08"), "<CorpActnInstr/>"), docId);
    // Nothing below the foreign root is read, not even the header, so its seev.033.001.08 does not
    // reach iso_notify_type. The unread columns hold empty strings here, where the transit tables
    // above show NULL.
    const QMap<QString, QString> expected = {
        {"doc_id", QString::number(docId)}, {"iso_notify_type", ""}, {"corp_action_reference", ""}, {"unit", ""},
    };
    EXPECT_EQ(Stored("iso_corp_action_instructions", "doc_id", docId, expected), expected);
}

// The opposite of the order above: a transit message requires its root, and a file of another
// message type is refused.
TEST_F(ISOMessagesTest, ATransitFileWhoseRootIsWrongRaisesAndStoresNothing)
{
    const qint64 id = Transit(228, 273);
    try {
        Store("2SEEV034", Received("CorporateActionNotification", Header("seev.031.001.10"), "<CorpActnNtfctn/>"), id);
        // Reached only when Store did not raise. FAIL leaves the test at once, so the row check at
        // the end is then not run.
        FAIL() << "the root is required";
    } catch (const ERequiredNodeNotFoundException& e) {
        // The exception names the root that was looked for, not the one found in the file. The
        // full message is checked as well, because it contains that name.
        EXPECT_EQ(e.NodeName(), QStringLiteral("CorporateActionInstructionStatusAdvice"));
        EXPECT_EQ(e.message(), QStringLiteral("Узел CorporateActionInstructionStatusAdvice не найден в документе."));
    }
    // The transit document itself does exist, since Transit has made it. Only the message row must
    // be absent, because the exception left Store before its Save.
    EXPECT_TRUE(TableRow(db(), QStringLiteral("iso_trzt_corp_action_notifications"), QStringLiteral("tranzit_doc_id"), id)
                    .isEmpty());
}

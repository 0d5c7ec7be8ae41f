// ISO 20022 files loaded as documents: the message stored into its document's
// tables, the source kept and written back, the current schema checked.

#include "XmlDocsTestSupport.h"

#include "core/data/DBLib.h"
#include "documents/iso/ISOMessages.h"
#include "documents/iso/ISONotificationManager.h"
#include "documents/iso/XmlDomDocument.h"
#include "unloaders/ISOSourceXML.h"
#include "xml/LoadExceptions.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"

namespace {

// Builds small ISO messages, loads them through LoadDocFromXMLFile and compares the rows and files
// that result with the values put in. The transit tests use the type 2SEEV012; the two
// order-shaped tests first call FakeType, which fills the fixture's own registry, makes it the
// global instance and adds the matching database rows. That has to come before the load, and
// TearDown takes the instance away again. Tests of refused files compare a digest of the written
// tables before and after.
QString Notification(const QString& extra = QString())
{
    // Both markers are filled in one call, so a percent sign within the header is not taken for a
    // marker. The extra text lands after Document but still inside the root, and the identifiers
    // N-1, MTG-1 and BM-1 reappear in the rows the first test reads.
    return QStringLiteral("<MeetingNotification>%1<Document><MtgNtfctn><Id><Id>N-1</Id></Id><Mtg><MtgId>MTG-1</MtgId>"
                          "<Tp>GMET</Tp></Mtg></MtgNtfctn></Document>%2</MeetingNotification>")
        .arg(IsoAppHdr(QStringLiteral("NDC-ISO"), QStringLiteral("BM-1")), extra);
}

// An order file as the parser writes it back: declaration, one line, a final line feed.
QByteArray Instruction(const QString& service)
{
    // The exact bytes matter, because the write-back test compares whole files: the line feed
    // after the declaration and the one at the end are part of the expected output. The service
    // goes into the header and matches the type id given to FakeType.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MeetingInstruction>")
           + IsoAppHdr(service, QStringLiteral("I-1")).toUtf8()
           + "<Document><MtgInstr><Id><Id>I-1</Id></Id><MtgRef><MtgId>MTG-3</MtgId></MtgRef></MtgInstr></Document>"
             "</MeetingInstruction>\n";
}

class ISOLoadingTest : public IsoSchemaXmlDocsTest
{
protected:
    void TearDown() override
    {
        // The instance may point at m_registry, a member of this fixture. Clearing it here keeps
        // the global pointer from outliving the registry; for a test that set none it changes
        // nothing.
        TISONotificationManager::SetInstance(nullptr);
        IsoSchemaXmlDocsTest::TearDown();
    }

    // With the default name a second call in one test replaces the first file, which is fine as
    // each file is loaded before the next is written. The local file object is closed on return,
    // so the bytes are on disk when the caller uses the path.
    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("in.xml"))
    {
        QFile file(m_dir.file(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    // A registry of the schema in force and one type of the test's own, of
    // the kind given, read into the class given, on a descriptor of its own.
    template <class Type>
    void FakeType(const QString& id, int descriptor, int docVersion, TRttiClassGetter messageClass)
    {
        // The schema must be registered before it is made current and before the version below
        // looks it up by the same number.
        m_registry.RegisterSchema(24, QStringLiteral("5.0"));
        m_registry.SetCurrentSchema(24);
        std::deque<TISOMessageVersion> versions;
        versions.emplace_back(docVersion, messageClass, 233, m_registry.GetSchemaByID(24));
        // The registry takes ownership of the type, and the versions are moved into it, so the
        // local deque must not be used afterwards.
        m_registry.RegisterType(std::make_unique<Type>(id, QStringLiteral("test"), descriptor,
                                                       QStringLiteral("edoVotingInstructions"), std::move(versions)));
        // Only the address is handed over; the fixture keeps the registry, and TearDown withdraws
        // the pointer.
        TISONotificationManager::SetInstance(&m_registry);
        // The code row goes in first, since the descriptor row that follows names the same type
        // id.
        Bound(QStringLiteral("insert into order_codes (order_type_id, doc_type) values (?, 'ORDER')"), {id});
        Bound(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, isactive) "
                             "values (?, ?, 'STUB', 'Y')"),
              {descriptor, id});
    }

    // Every table a load writes, as one text.
    QString Written() { return TablesDigest({"documents", "s_change_log", "orders", "tranzit_docs", "files", "doc_file", "iso_voting_instructions", "iso_trzt_meeting_notifications"}); }

    // The statement must have exactly one placeholder, for the id. The result is text, so even a
    // count is compared as "1".
    QString Row(const QString& sql, int id) { return Bound(sql, {id}).toString(); }

    TISONotificationManager m_registry;
};

// Follows one file through the load: the document row, the message row, the packed file, and the
// file unpacked again by two routes.
TEST_F(ISOLoadingTest, ATransitNotificationIsStoredWithItsFileWhichIsWrittenBackUnpacked)
{
    const QByteArray xml = Notification().toUtf8();
    const int doc = LoadDocFromXMLFile(Write(xml), false, TDocStatus::dsUnknown, QStringLiteral("2SEEV012"));
    // The message's row is keyed by this number and not by the document id, so it has to be
    // fetched before the message table can be read.
    const int version = Row(QStringLiteral("select tranzit_doc_id from tranzit_docs where doc_id = ?"), doc).toInt();
    // Joining the columns lets one comparison cover them all. Nulls are skipped by concat_ws, so a
    // missing value shows as a shorter text, not as an empty field.
    EXPECT_EQ(Row(QStringLiteral("select concat_ws('|', d.doc_type, d.doc_num, t.order_desc_id, t.doc_version_id) "
                                 "from documents d join tranzit_docs t on t.doc_id = d.doc_id where d.doc_id = ?"),
                  doc),
              QStringLiteral("TRANZIT|BM-1|167|173"));
    EXPECT_EQ(Row(QStringLiteral("select concat_ws('|', notify_id, reference, sender, receiver) "
                                 "from iso_trzt_meeting_notifications where tranzit_doc_id = ?"),
                  version),
              QStringLiteral("N-1|MTG-1|MC0001200000|NDC000000000"));
    // All files of the document are joined, so a second file would lengthen the text and fail the
    // test. The Y is the compressed flag: the row holds packed data, while the file written below
    // must be plain.
    EXPECT_EQ(Row(QStringLiteral("select string_agg(f.file_type || ':' || f.compressed || ':' || df.relation_type, ',') "
                                 "from doc_file df join files f on f.file_id = df.file_id where df.doc_id = ?"),
                  doc),
              QStringLiteral("TRZT_PRM:Y:TRNZT_FILE"));
    EXPECT_EQ(GetISOSourceFileKind(QStringLiteral("2SEEV012")), QStringLiteral("TRNZT_FILE"));
    const QString out = m_dir.file(QStringLiteral("out.xml"));
    SaveISODocFileToXML(QStringLiteral("2SEEV012"), out, doc);
    EXPECT_EQ(ReadFile(out), xml);
    // The DOM route is given the relation type instead of the message type and must reach the same
    // stored file.
    EXPECT_EQ(LoadISODocFileToDOM(QStringLiteral("TRNZT_FILE"), doc)->XmlText(),
              Notification().toUtf8());
}

TEST_F(ISOLoadingTest, AnOrderKeepsItsSourceXmlPackedAndWritesItBackByteForByte)
{
    // The numbers 99163 and 282 come back as the descriptor and the version in the order's row,
    // which shows that the load used this registration.
    FakeType<TISOOrderNotifyType>(QStringLiteral("CA999"), 99163, 282, &TCA041::StaticClass);
    const QByteArray xml = Instruction(QStringLiteral("CA999"));
    // No type is passed, unlike for the transit notification; the file itself carries CA999 in its
    // header.
    const int doc = LoadDocFromXMLFile(Write(xml), false, TDocStatus::dsUnknown, QString());
    EXPECT_EQ(Row(QStringLiteral("select concat_ws('|', order_desc_id, doc_version_id, deposit_c, contrag_c, contr_d_id) "
                                 "from orders where doc_id = ?"),
                  doc),
              QStringLiteral("99163|282|NDC000000000|MC0001200000|I-1"));
    EXPECT_EQ(Row(QStringLiteral("select count(*) from iso_voting_instructions where doc_id = ?"), doc), QStringLiteral("1"));
    EXPECT_EQ(Row(QStringLiteral("select string_agg(f.file_name || ':' || f.file_type || ':' || f.compressed || ':' || "
                                 "df.relation_type, ',') from doc_file df join files f on f.file_id = df.file_id "
                                 "where df.doc_id = ?"),
                  doc),
              QStringLiteral("DOC.XML:RPZT_PRM:Y:SRC_XML"));
    const QString out = m_dir.file(QStringLiteral("out.xml"));
    SaveISODocFileToXML(QStringLiteral("CA999"), out, doc);
    EXPECT_EQ(ReadFile(out), xml);
    // The general writer must give the same bytes as the ISO one. FakeType adds neither a template
    // nor a statement for the descriptor, so there is nothing else registered here to build the
    // file from.
    const QString written = m_dir.file(QStringLiteral("written.xml"));
    DocToXMLFile(doc, written, false, QStringLiteral("XML"));
    EXPECT_EQ(ReadFile(written), xml);
}

// A document whose descriptor row the message cannot find (here: a type kept
// as transit documents arriving as an order) fails the load, which leaves
// nothing behind, where it would otherwise be committed without its body.
TEST_F(ISOLoadingTest, AMessageWithoutItsDocumentFailsTheLoadAndLeavesNothing)
{
    FakeType<TISOTranzitNotifyType>(QStringLiteral("CA998"), 99164, 173, &T2SEEV012::StaticClass);
    // Taken just before the load, so the later comparison shows what the failed load alone left
    // behind.
    const QString before = Written();
    const QString error =
        ErrorOf([&] { LoadDocFromXMLFile(Write(Instruction(QStringLiteral("CA998"))), false, TDocStatus::dsUnknown, {}); });
    // The id in the message is not known beforehand, so the text before and after it is checked
    // separately.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не найден документ (id = "))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral(") для сообщения ISO CA998"))) << error.toStdString();
    EXPECT_EQ(Written(), before);
}

// Uses one unexpected element, Extra, to tell the two settings apart: with NO the file loads, with
// YES the same file is refused.
TEST_F(ISOLoadingTest, IsoFilesAreCheckedAgainstTheCurrentSchemaWhenTheSettingSaysYes)
{
    const QString extra = QStringLiteral("<Extra/>");
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("VALIDATE_AT_LOADING"), QStringLiteral("NO"));
    EXPECT_GT(LoadDocFromXMLFile(Write(Notification(extra).toUtf8()), false, TDocStatus::dsUnknown, QStringLiteral("2SEEV012")), 0);
    // With the setting at NO the load must not even have created a validator.
    EXPECT_EQ(ISOFileValidatorForTest(), nullptr);

    SetControlVar(QStringLiteral("SYS"), QStringLiteral("VALIDATE_AT_LOADING"), QStringLiteral("YES"));
    // A well-formed notification still loads, so the refusal below is due to the added element and
    // not to the check being on.
    EXPECT_GT(LoadDocFromXMLFile(Write(Notification().toUtf8()), false, TDocStatus::dsUnknown, QStringLiteral("2SEEV012")), 0);
    // Taken after both successful loads, whose rows would otherwise show up as a difference.
    const QString before = Written();
    const QString error = ErrorOf<EValidateErorr>([&] {
        LoadDocFromXMLFile(Write(Notification(extra).toUtf8()), false, TDocStatus::dsUnknown, QStringLiteral("2SEEV012"));
    });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Документ не прошел проверку на соответствие формату.\r\nСтрока: 1;")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Extra"))) << error.toStdString();
    EXPECT_EQ(Written(), before);
}

} // namespace

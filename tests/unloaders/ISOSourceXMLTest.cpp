// The stored source of ISO 20022 documents and the shared validator of the
// current schema set, on the chain's database.

#include "../xmldocs/XmlDocsTestSupport.h"

#include "core/data/ZeltTrans.h"
#include "documents/iso/XmlDomDocument.h"
#include "documents/lookups/StoredTexts.h"
#include "unloaders/ISOSourceXML.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"

#include <thread>

namespace {

// One global element is declared, so "<Note>a</Note>" passes and "<Other/>", which has no
// declaration, fails.
const QByteArray kSchema = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                           "<xs:element name=\"Note\" type=\"xs:string\"/></xs:schema>";

// The validator that ValidateISOFile uses outlives a single test, so the fixture clears it on both
// sides of each test and the tests here start without one.
class ISOSourceXMLTest : public XmlDocsTest
{
protected:
    void SetUp() override
    {
        XmlDocsTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that call, so it has to be
        // asked about here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetISOFileValidatorForTest();
    }
    void TearDown() override
    {
        ResetISOFileValidatorForTest();
        XmlDocsTest::TearDown();
    }

    // A transit document of 2SEEV012 with a current version when asked; its id.
    int Transit(bool withVersion, int* version = nullptr)
    {
        const int doc = AddDocument(QStringLiteral("TRANZIT"));
        if (withVersion) {
            const int id = Bound(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                                "delivery_timed_out, order_desc_id) values (?, 'Y', 'N', 'N', 'N', 167) "
                                                "returning tranzit_doc_id"),
                                 {doc})
                               .toInt();
            if (version)
                *version = id;
        }
        return doc;
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        // WriteOnly truncates a file that is already there. The local QFile flushes and closes
        // when the function returns, so the path handed back can be read at once.
        QFile file(m_dir.file(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }
};

TEST_F(ISOSourceXMLTest, WithoutItsSourceFileTheWriterFailsAndLeavesTheTargetAsItWas)
{
    const int order = AddDocument(QStringLiteral("ORDER"));
    Bound(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (?, ?, 'ORDER_XML')"),
          {order, AddFile(QStringLiteral("XML"), "<other/>")});
    const int noVersion = Transit(false);
    int version = 0;
    const int noPrm = Transit(true, &version);
    Bound(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, store_in_kvb) values (?, ?, 'N')"),
          {version, AddFile(QStringLiteral("TRZT"), "<other/>")});
    // Each case misses the source in its own way: the order has a file, but under ORDER_XML and
    // not SRC_XML; the first transit document has no tranzit_docs row; the second has one whose
    // single file is of kind TRZT.
    const struct
    {
        const char* type;
        int doc;
    } cases[] = {{"CA041", order}, {"2SEEV012", noVersion}, {"2SEEV012", noPrm}};
    // The target already has content because a writer that opened it before finding the source
    // would truncate it, and "kept" would be gone.
    const QString target = Write(QStringLiteral("target.xml"), "kept");
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { SaveISODocFileToXML(QLatin1String(c.type), target, c.doc); }),
                  QStringLiteral("Не найден файл документа %1").arg(c.doc))
            << c.type;
        EXPECT_EQ(ReadFile(target), QByteArray("kept"));
    }
    EXPECT_EQ(ErrorOf<EAssertionFailed>([] { GetISOSourceFileKind(QStringLiteral("NOPE")); }),
              QStringLiteral("Тип ISO-документа NOPE не зарегистрирован"));
}

TEST_F(ISOSourceXMLTest, AStoredSourceIsWrittenAsItIsAndAnEmptyArchiveWritesNothing)
{
    const int order = AddDocument(QStringLiteral("ORDER"));
    // The CRLF, the spaces around the text and the two-byte UTF-8 letter would betray a parse and
    // reserialise on the way; an XML parser, for one, turns CRLF into LF.
    const QByteArray source = "<?xml version=\"1.0\"?>\r\n<MeetingInstruction> \xd0\x90 </MeetingInstruction>";
    Bound(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (?, ?, 'SRC_XML')"),
          {order, AddFile(QStringLiteral("RPZT_PRM"), source)});
    const QString target = Write(QStringLiteral("target.xml"), "old");
    SaveISODocFileToXML(QStringLiteral("CA041"), target, order);
    EXPECT_EQ(ReadFile(target), source);

    // A packed body whose archive has no entry: the file is written empty.
    const int empty = AddDocument(QStringLiteral("ORDER"));
    // The length is given because the literal contains zero bytes: without it QByteArray would
    // stop at the first one and keep four bytes.
    const QByteArray noEntries("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);
    const int file = AddFile(QStringLiteral("RPZT_PRM"), noEntries);
    Bound(QStringLiteral("update files set compressed = 'y' where file_id = ?"), {file});
    Bound(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (?, ?, 'SRC_XML')"), {empty, file});
    // The target still holds the source written in the first half, so an empty result shows that
    // the old content is cut off and not left in place.
    SaveISODocFileToXML(QStringLiteral("CA041"), target, empty);
    EXPECT_EQ(ReadFile(target), QByteArray());
}

TEST_F(ISOSourceXMLTest, AMessageForADocumentWithoutItsRowStoresNothing)
{
    const int doc = AddDocument(QStringLiteral("ORDER"));
    TXMLDocHelper xml;
    xml.LoadFromString(QStringLiteral("<MeetingInstruction><AppHdr><BizMsgIdr>I-1</BizMsgIdr></AppHdr>"
                                      "<Document/></MeetingInstruction>"));
    // Counted beforehand since the files table need not be empty; the comparison afterwards holds
    // whether nothing was inserted or the transaction was rolled back.
    const QString files = Scalar(QStringLiteral("select count(*) from files")).toString();
    EXPECT_EQ(ErrorOf([&] { InThreadTransaction([&] { LoadISONotificationFromXML(QStringLiteral("CA041"), xml, doc); }); }),
              QStringLiteral("Не найден документ (id = %1) для сообщения ISO CA041").arg(doc));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files")).toString(), files);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from iso_voting_instructions")).toString(), QStringLiteral("0"));
}

TEST_F(ISOSourceXMLTest, ThePrintFormIsTheTemplateOfTheDocumentsMessageVersion)
{
    const int order = AddDocument(QStringLiteral("ORDER"));
    // The template is reached through the order's doc_version_id: with version 282 it is the one
    // of print form 233, the row filled next.
    Bound(QStringLiteral("insert into orders (doc_id, order_desc_id, doc_version_id) values (?, 163, 282)"), {order});
    Bound(QStringLiteral("update rpt_templates set rpt_template = ? where print_form_id = 233"),
          {QByteArray("<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\"/>")});
    EXPECT_EQ(LoadISOPrintForm(QStringLiteral("CA041"), order)->XmlText(),
              QByteArray("<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\"/>"));
    Bound(QStringLiteral("update orders set doc_version_id = null where doc_id = ?"), {order});
    EXPECT_EQ(ErrorOf<EAssertionFailed>([&] { LoadISOPrintForm(QStringLiteral("CA041"), order); }),
              QStringLiteral("У документа %1 нет версии").arg(order));
}

TEST_F(ISOSourceXMLTest, APrintFormOrSchemaNotWrittenIsRefusedNamingIt)
{
    const int order = AddDocument(QStringLiteral("ORDER"));
    Bound(QStringLiteral("insert into orders (doc_id, order_desc_id, doc_version_id) values (?, 163, 282)"), {order});
    // NULL here and a text starting with the placeholder mark in the schema below both count as
    // not written; the message names the row's id and its table.
    Bound(QStringLiteral("update rpt_templates set rpt_template = null where print_form_id = 233"));
    EXPECT_EQ(ErrorOf<EStoredTextNotWritten>([&] { LoadISOPrintForm(QStringLiteral("CA041"), order); }),
              QStringLiteral("Текст «233» (печатная форма в rpt_templates) в этой сборке ещё не написан"));
    Bound(QStringLiteral("update xml_schemas set xml_schema = ? where xml_schema_id = 24"),
          {QByteArray("@PLACEHOLDER@ this build does not carry this schema yet.")});
    EXPECT_EQ(ErrorOf<EStoredTextNotWritten>([&] { ValidateISOFile(Write(QStringLiteral("note.xml"), "<Note>a</Note>")); }),
              QStringLiteral("Текст «24» (схема в xml_schemas, версия 5.0) в этой сборке ещё не написан"));
    // A build that failed must leave no validator behind, or later checks would use it and never
    // read the schema.
    EXPECT_EQ(ISOFileValidatorForTest(), nullptr);
}

// Two threads that check files first build one validator between them, which
// every later check uses.
TEST_F(ISOSourceXMLTest, TheValidatorOfTheCurrentSchemaIsBuiltOnceAndShared)
{
    Bound(QStringLiteral("update xml_schemas set xml_schema = ? where xml_schema_id = 24"), {kSchema});
    const QString valid = Write(QStringLiteral("valid.xml"), "<Note>a</Note>");
    const QString invalid = Write(QStringLiteral("invalid.xml"), "<Other/>");
    // Each thread writes its own slot, and the slots are read after both joins, so they need no
    // lock.
    QString errors[2];
    std::thread threads[2];
    // The index is copied into the lambda because the loop changes it while the thread may still
    // be running; the paths are captured by reference and live past the joins.
    for (int i = 0; i < 2; ++i)
        threads[i] = std::thread([&, i] {
            WithOwnConnection(QStringLiteral("validator%1").arg(i), [&] {
                errors[i] = ErrorOf<EValidateErorr>([&] { ValidateISOFile(i == 0 ? valid : invalid); });
            });
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(errors[0], QStringLiteral("(no error)"));
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("Документ не прошел проверку на соответствие формату."))) << errors[1].toStdString();
    const IXMLValidator* built = ISOFileValidatorForTest();
    ASSERT_NE(built, nullptr);

    // A changed schema is not read again: the validator stays the one built.
    Bound(QStringLiteral("update xml_schemas set xml_schema = null where xml_schema_id = 24"));
    // The schema row is now NULL, which would raise EStoredTextNotWritten if it were read again;
    // passing with the same pointer as before proves the reuse.
    EXPECT_EQ(ErrorOf<EValidateErorr>([&] { ValidateISOFile(valid); }), QStringLiteral("(no error)"));
    EXPECT_EQ(ISOFileValidatorForTest(), built);
}

} // namespace

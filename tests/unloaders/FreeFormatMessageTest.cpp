// The registrar's free-format message: its file written from the body row,
// the detail rows and the attached files, read back into new rows and files,
// and its body copied with its attachments.

#include "ReestrTestSupport.h"

#include "core/data/KvbTable.h"
#include "documents/files/StoredFiles.h"
#include "unloaders/registrar/FreeFormatMessageUnloaders.h"
#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QBuffer>
#include <QDir>

#include <ctime>

namespace {

// Ties a writing class to what its file must show. The rows of kClasses drive the round-trip test,
// so a further version is covered there by adding a row.
struct MessageClass
{
    // Passed to Unloader() to get the class, and compared with ClassName() of the reader that
    // FindByFile picks for the written file.
    const char* className;
    // The exact text expected in the file's version element. It can't be derived from the class
    // name: 12_01 is written with a four-digit year, FCDR_2012_01, the other three with two
    // digits.
    const char* version;
    int schemaKey; // of the version's schema in xml_schemas
};

// The keys don't follow a formula: 16, 17 and 18 are consecutive, but 17_02 has 44. Tests below
// repeat 18 for 13_01 and 16 for 12_01 as literals, so a changed key must be changed there too.
const MessageClass kClasses[] = {
    {"TReestr20vFCDR_12_01Unloader", "FCDR_2012_01", 16},
    {"TReestr20vFCDR_12_02Unloader", "FCDR_12_02", 17},
    {"TReestr20vFCDR_13_01Unloader", "FCDR_13_01", 18},
    {"TReestr20vFCDR_17_02Unloader", "FCDR_17_02", 44},
};

// Holds what XML treats specially together with whitespace that must survive: an ampersand, angle
// brackets, a tab, an empty line and "]]>". Inside CDATA only "]]>" needs handling, because it
// would end the section early.
const QString kText = QStringLiteral("Уважаемые коллеги!\nПросим сообщить & подтвердить <срок>]]>.\n\n\tС уважением");

} // namespace

// Helpers are keyed in two ways, and the ids must not be mixed. The message rows belong to a
// transit version (FillMessage, Message, Reread), while files and writing go by the document
// (Attach, Attachments, WriteBy). AddMessage yields both ids, and so does LoadBy when docOut is
// given. The detail rows take their ids from the growing m_nextId, so ordering by id gives back
// the order of insertion.
class FreeFormatMessageTest : public ReestrTest
{
protected:
    // The base SetUp comes first because Bound needs what it prepares. A skip or a fatal failure
    // inside it only returns from that function, so it has to be checked here before the database
    // is touched.
    void SetUp() override
    {
        ReestrTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // 409 is the number AddMessage passes to AddRegistrarDoc. With these rows gone, each test
        // starts without an XML descriptor for it, whatever the database held before.
        Bound(QStringLiteral("delete from sql_descriptors where order_desc_id = 409 and sql_type = 'XML'"));
    }

    // A message document of its own (no format version of its own: each class
    // writes it under its version); the current version's id in version.
    int AddMessage(int& version) { return AddRegistrarDoc(409, 0, version); }

    // A body with every column, the registrar of the kind with two
    // registration rows (one without a date nor an organisation), two phones,
    // an e-mail and two issuers.
    void FillMessage(int version, const QString& kind = QStringLiteral("LEGL"),
                     const QString& refDate = QStringLiteral("2024-04-02 15:16:17"))
    {
        // The date is bound as text and cast by the database, so a fraction such as ".001" reaches
        // the column as given. The bound values must stay in the order of the question marks:
        // version, date, kind, text.
        Bound(QStringLiteral("insert into pg_free_format_message (tranzit_doc_id, message_type, ref_doc_num, ref_doc_date, "
                             "ref_name, reg_name, reg_individual_or_entity, account_id, account_issuer, "
                             "account_scheme_name, account_type_code, account_narrative, account_holder_id, "
                             "account_holder_id_type, account_holder_id_narrative, account_holder_id_date, message_text) "
                             "values (?, 'INF', 'ИСХ-15', cast(? as timestamp), 'Запрос \"о сверке\"', "
                             "'АО «Регистратор» & Co', ?, 'LS-77', 'REGR', 'RGST', '01', 'Лицевой счет владельца', "
                             "'H-5', 'OGRN', 'Основной', date '2020-03-04', ?)"),
              {version, refDate, kind, kText});
        // The complete row goes in first and the one with gaps second. Reread relies on the
        // incomplete row being the last of the details.
        AddRegDetail(version, QStringLiteral("OGRN"), QStringLiteral("1027700000001"), QStringLiteral("2001-02-03"),
                     QStringLiteral("ИФНС № 46"));
        // The missing date and organisation end up as nulls through the nullif calls in
        // AddRegDetail.
        AddRegDetail(version, QStringLiteral("INN"), QStringLiteral("7700000001"), QString(), QString());
        for (const auto& [num, type] : {std::pair{"+7 495 000-00-01", "PHON"}, std::pair{"+7 495 000-00-02", "FAXX"}})
            Bound(QStringLiteral("insert into pg_ffm_phone (ffm_phone_id, tranzit_doc_id, phone_num, phone_type) "
                                 "values (?, ?, ?, ?)"),
                  {++m_nextId, version, QString::fromUtf8(num), QString::fromUtf8(type)});
        Bound(QStringLiteral("insert into pg_ffm_email (ffm_email_id, tranzit_doc_id, e_mail) values (?, ?, 'reg@example.ru')"),
              {++m_nextId, version});
        // A braced list is evaluated from left to right, so the first issuer gets the smaller id
        // and comes first wherever rows are ordered by id. One issuer lacks scheme_name and the
        // other lacks issuer, so both optional parts are seen present and absent.
        Bound(QStringLiteral("insert into pg_ffm_issuer (ffm_issuer_id, tranzit_doc_id, name, id, issuer, scheme_name) "
                             "values (?, ?, 'ПАО «Эмитент»', 'ISS-7', 'FCSM', null), "
                             "(?, ?, 'АО Второй', '102770000009', null, 'OGRN')"),
              {++m_nextId, version, ++m_nextId, version});
    }

    // An empty date or organisation is stored as null. For the date the nullif has to come before
    // the cast, since an empty string can't be cast to a timestamp.
    void AddRegDetail(int version, const QString& type, const QString& num, const QString& date, const QString& org)
    {
        Bound(QStringLiteral("insert into pg_ffm_entity_reg_details (ffmerd_id, tranzit_doc_id, reg_doc_type, reg_num, "
                             "date_of_incorporation, reg_org) values (?, ?, ?, ?, cast(nullif(?, '') as timestamp), "
                             "nullif(?, ''))"),
              {++m_nextId, version, type, num, date, org});
    }

    // A file of the document under the relation, stored packed or not; its id.
    int Attach(int doc, const QString& name, const QByteArray& content, bool packed,
               const QString& relation = QStringLiteral("TRNZT_FILE"))
    {
        // The data is set before the buffer is opened, because QBuffer ignores setData on an open
        // buffer. The buffer refers to no file, so the content exists only in memory until it is
        // stored.
        QBuffer stream;
        stream.setData(content);
        stream.open(QIODevice::ReadOnly);
        // The stored type is TRZT_PRM for each file made here, whatever its relation. What tells
        // an attachment from another linked file is therefore the relation in doc_file.
        const int id = AddToFiles(stream, name, QStringLiteral("TRZT_PRM"), packed);
        Bound(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (?, ?, ?)"), {doc, id, relation});
        return id;
    }

    // The body row and the detail rows of a transit version, without ids.
    QString Message(int version)
    {
        // concat_ws drops nulls together with their separator, so the incomplete registration row
        // reads "INN;7700000001" with nothing after it, and a detail table without rows leaves no
        // part at all. An empty string would keep its separator, so null and empty stay
        // distinguishable. Dates are formatted to the second: a stored 00:00:00.001 and a plain
        // midnight give the same text.
        return Bound(QStringLiteral(
                         "select concat_ws(' | ', (select concat_ws(';', message_type, ref_doc_num, "
                         "to_char(ref_doc_date, 'YYYY-MM-DD HH24:MI:SS'), ref_name, reg_name, reg_individual_or_entity, "
                         "account_id, account_issuer, account_scheme_name, account_type_code, account_narrative, "
                         "account_holder_id, account_holder_id_type, account_holder_id_narrative, "
                         "to_char(account_holder_id_date, 'YYYY-MM-DD HH24:MI:SS'), message_text) "
                         "from pg_free_format_message where tranzit_doc_id = :v), "
                         "(select string_agg(concat_ws(';', reg_doc_type, reg_num, "
                         "to_char(date_of_incorporation, 'YYYY-MM-DD'), reg_org), ',' order by ffmerd_id) "
                         "from pg_ffm_entity_reg_details where tranzit_doc_id = :v), "
                         "(select string_agg(phone_num || ';' || phone_type, ',' order by ffm_phone_id) "
                         "from pg_ffm_phone where tranzit_doc_id = :v), "
                         "(select string_agg(e_mail, ',' order by ffm_email_id) from pg_ffm_email where tranzit_doc_id = :v), "
                         "(select string_agg(concat_ws(';', name, id, issuer, scheme_name), ',' order by ffm_issuer_id) "
                         "from pg_ffm_issuer where tranzit_doc_id = :v))")
                         .replace(QLatin1String(":v"), QString::number(version)))
            .toString();
    }

    // Message() of the rows FillMessage made as they read back from their
    // file: the organisation left empty comes back as the "UKWN" written for it.
    QString Reread(int version)
    {
        // The pattern includes the blank and bar that follow the last detail row, so it matches
        // just where the organisation is absent: "INN;7700000001 |" becomes "INN;7700000001;UKWN
        // |". It would no longer match if another detail row came after this one or if the phones
        // were missing.
        return Message(version).replace(QStringLiteral(";7700000001 |"), QStringLiteral(";7700000001;UKWN |"));
    }

    // The files linked to the document: name, type, packing, relation and the
    // unpacked content, in the order of their ids.
    QString Attachments(int doc)
    {
        QStringList list;
        // Ordering by file_id makes the result follow the order in which the files were stored, so
        // expected strings can list them in that order.
        const std::unique_ptr<TKVBQuery> files = OpenParamQuery(
            QStringLiteral("select f.file_id, f.file_name, f.file_type, f.compressed, d.relation_type from files f "
                           "join doc_file d on d.file_id = f.file_id where d.doc_id = :P0 order by f.file_id"),
            {doc});
        for (files->First(); !files->Eof(); files->Next()) {
            // The same target is used for each file, so its content has to be read before the next
            // one is saved.
            const QString target = m_dir.file(QStringLiteral("content.bin"));
            SaveStoredFile(files->FieldByName(QStringLiteral("file_id")).AsInteger(), target, true, false);
            // The content is decoded as UTF-8 to fit into the string. Bytes that aren't UTF-8
            // become replacement characters, so an expected value for binary content must go
            // through the same decoding.
            list << QStringList{files->FieldByName(QStringLiteral("file_name")).AsString(),
                                files->FieldByName(QStringLiteral("file_type")).AsString(),
                                files->FieldByName(QStringLiteral("compressed")).AsString(),
                                files->FieldByName(QStringLiteral("relation_type")).AsString(),
                                QString::fromUtf8(ReadFile(target))}
                        .join(QLatin1Char(':'));
        }
        return list.join(QLatin1Char(','));
    }

    // Every table a message's load writes.
    QString Written()
    {
        // Taken before and after a refused load and compared, which shows a leftover row in a
        // detail table as well as one in the body or the files. A table the load starts writing
        // must be added here to be watched.
        return TablesDigest({"documents", "tranzit_docs", "files", "doc_file", "pg_free_format_message",
                             "pg_ffm_entity_reg_details", "pg_ffm_phone", "pg_ffm_email", "pg_ffm_issuer"});
    }

    // The temporary files of the loads left in the program's temporary folder.
    QStringList TempLeft()
    {
        // Matches by the name prefix, so other files in that folder don't count. If the prefix
        // used by the load changes, this list stays empty whatever is left behind.
        return QDir(m_dir.file(QStringLiteral("temp"))).entryList({QStringLiteral("~ffm_file*")}, QDir::Files);
    }

    // The file written by the class for the document.
    QString WriteBy(const QString& className, int doc, const QString& name)
    {
        // The document's id is passed here, not the version's.
        const QString file = m_dir.file(name);
        Unloader(className)->UnloadToFile(doc, file, false);
        return file;
    }

    // The file read by the class into a new message document; its current version.
    int LoadBy(const QString& className, const QString& file, int* docOut = nullptr)
    {
        // AddMessage sets the version before LoadFromFile is given it. The version is returned
        // because the message rows hang on it; docOut is for callers that also look at the files
        // or write the document again. An exception from the load passes through to the caller.
        int version = 0;
        const int doc = AddMessage(version);
        Unloader(className)->LoadFromFile(file, doc, version);
        if (docOut)
            *docOut = doc;
        return version;
    }

    // A received message of the body below the version.
    QString MessageFile(const QString& name, const QString& body)
    {
        // The version is fixed, so these files are meant for TReestr20vFCDR_12_02Unloader. There
        // is no header element, and the tests show that a message without one is still read.
        return WriteText(name, QStringLiteral("<FREE_FORMAT_MESSAGE_V02><version>FCDR_12_02</version>%1"
                                              "</FREE_FORMAT_MESSAGE_V02>")
                                   .arg(body));
    }

};

// Each version's class writes a file its version's schema accepts, reads it
// into the same rows and files and writes it again the same.
TEST_F(FreeFormatMessageTest, EachVersionWritesItsSchemasFileAndReadsItBackIntoTheSameRowsAndFiles)
{
    // Each pass makes its own documents and builds file names from the class name, so the passes
    // don't share rows or files.
    for (const auto& c : kClasses) {
        const QString className = QLatin1String(c.className);
        SCOPED_TRACE(c.className);
        int version = 0;
        const int doc = AddMessage(version);
        FillMessage(version);
        // One file is stored packed and the other plain. The message carries the unpacked content
        // of both, so the way of storing is not expected to survive the trip.
        Attach(doc, QStringLiteral("справка.txt"), "packed content\r\n", true);
        // The length is given because the first byte is zero: without it the array would be built
        // as an empty string. The 7 bytes are 00, 01, FF, a blank and "raw".
        Attach(doc, QStringLiteral("plain.bin"), QByteArray("\x00\x01\xff raw", 7), false);
        const QString first = WriteBy(className, doc, className + QStringLiteral("-1.xml"));
        EXPECT_TRUE(Body(first).contains(QStringLiteral("<version>%1</version>").arg(QLatin1String(c.version))));
        EXPECT_EQ(SchemaVerdict(first, c.schemaKey), QStringLiteral("(valid)"));

        // The class must be found again from the file alone, as happens with a received file. The
        // check is fatal because the reader is dereferenced next.
        std::unique_ptr<TCustomDocUnloader> reader;
        ASSERT_TRUE(UnloaderCollection().FindByFile(first, reader));
        EXPECT_EQ(reader->ClassName(), className);

        int loadedDoc = 0;
        const int loaded = LoadBy(className, first, &loadedDoc);
        // Reread and not Message on the right side: the writer puts "UKWN" for the missing
        // organisation, and the reader stores it as an ordinary value.
        EXPECT_EQ(Message(loaded), Reread(version));
        // both are stored packed under the names the message gives
        EXPECT_EQ(Attachments(loadedDoc),
                  QStringLiteral("справка.txt:TRZT_PRM:Y:TRNZT_FILE:packed content\r\n,"
                                 "plain.bin:TRZT_PRM:Y:TRNZT_FILE:")
                      + QString::fromUtf8(QByteArray("\x00\x01\xff raw", 7)));
        // The header contains the document's number, and the new document has one of its own.
        // Taking over the source's number leaves the two files comparable character by character.
        Bound(QStringLiteral("update documents set doc_num = (select doc_num from documents where doc_id = ?) "
                             "where doc_id = ?"),
              {doc, loadedDoc});
        // The second file shows that nothing written the first time was lost in the rows. "UKWN"
        // is now a stored organisation, yet it is written the same way as the null it stood for.
        EXPECT_EQ(Body(WriteBy(className, loadedDoc, className + QStringLiteral("-2.xml"))), Body(first));
        EXPECT_TRUE(TempLeft().isEmpty()) << TempLeft().join(u' ').toStdString();
    }
}

// The elements in their order, the link's date with its time, the entity's
// registration rows with "UKWN" for a missing organisation, and the text and
// the attachment in CDATA.
TEST_F(FreeFormatMessageTest, AMessageIsWrittenInTheOrderOfItsElements)
{
    int version = 0;
    const int doc = AddMessage(version);
    FillMessage(version);
    Attach(doc, QStringLiteral("a.txt"), "hello", true);
    // Absent values leave out their element: the second registration row has no
    // date_of_incorporation, the first issuer no scheme_name. The ampersand of the registrar's
    // name is escaped while the quotes of ref_name stay as they are. The attachment's body is
    // base64, "aGVsbG8=" for "hello". The number fills the first placeholder and the text the
    // second, in that order.
    const QString expected = QStringLiteral(
        "<FREE_FORMAT_MESSAGE_V02><version>FCDR_12_02</version><header><doc_num>R-%1</doc_num><doc_date>"
        "<date>2024-05-17</date></doc_date></header><message_type>INF</message_type><doc_link>"
        "<ref_doc_num>ИСХ-15</ref_doc_num><ref_doc_date><datetime>2024-04-02T15:16:17</datetime></ref_doc_date>"
        "<ref_name>Запрос \"о сверке\"</ref_name></doc_link><registrar><party_dtls><name>АО «Регистратор» &amp; Co</name>"
        "<individual_or_entity>LEGL</individual_or_entity><entity_reg_dtls><reg_doc_type>"
        "<entity_reg_doc_type_code>OGRN</entity_reg_doc_type_code></reg_doc_type><reg_num>1027700000001</reg_num>"
        "<date_of_incorporation>2001-02-03</date_of_incorporation><reg_org>ИФНС № 46</reg_org></entity_reg_dtls>"
        "<entity_reg_dtls><reg_doc_type><entity_reg_doc_type_code>INN</entity_reg_doc_type_code></reg_doc_type>"
        "<reg_num>7700000001</reg_num><reg_org>UKWN</reg_org></entity_reg_dtls></party_dtls><contacts>"
        "<phone_or_fax><phone_num>+7 495 000-00-01</phone_num><phone_type>PHON</phone_type></phone_or_fax>"
        "<phone_or_fax><phone_num>+7 495 000-00-02</phone_num><phone_type>FAXX</phone_type></phone_or_fax>"
        "<e_mail>reg@example.ru</e_mail></contacts></registrar>"
        "<issuer><id><id>ISS-7</id><issuer>FCSM</issuer></id><name>ПАО «Эмитент»</name></issuer>"
        "<issuer><id><id>102770000009</id><scheme_name>OGRN</scheme_name></id><name>АО Второй</name></issuer>"
        "<account_dtls><account_id><id>LS-77</id><issuer>REGR</issuer><scheme_name>RGST</scheme_name></account_id>"
        "<account_type><account_type_code>01</account_type_code><narrative>Лицевой счет владельца</narrative>"
        "</account_type></account_dtls><account_holder><id_2><id>H-5</id><id_type>OGRN</id_type>"
        "<narrative>Основной</narrative></id_2><id_date>2020-03-04</id_date></account_holder>"
        "<text><![CDATA[%2]]></text><add_info><files><file><name>a.txt</name><body><![CDATA[aGVsbG8=]]></body></file>"
        "</files></add_info></FREE_FORMAT_MESSAGE_V02>")
                                 .arg(doc)
                                 // a "]]>" of the text ends one section and begins the next
                                 .arg(QString(kText).replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>")));
    EXPECT_EQ(Body(WriteBy(QStringLiteral("TReestr20vFCDR_12_02Unloader"), doc, QStringLiteral("ffm.xml"))), expected);
}

// The link's date: with a time of day as "datetime", at midnight as "date";
// each reads back as it was. A registrar that is an individual writes its
// rows as identity documents and reads them back as rows.
TEST_F(FreeFormatMessageTest, TheLinksDateAndTheRegistrarsKindChooseTheirElements)
{
    // The fourth column is 2 throughout because FillMessage makes two registration rows whatever
    // the kind. One millisecond after midnight still counts as a time of day: 00:00:00.001 is
    // written as a datetime, with the fraction dropped to T00:00:00.
    const struct
    {
        const char* kind;
        const char* refDate;
        // Narrow strings in the source encoding, which is why they go through fromUtf8 before the
        // search.
        const char* written; // a part of the file
        int documents;       // elements of the registrar's documents
    } cases[] = {
        {"LEGL", "2024-04-02 15:16:17", "<ref_doc_date><datetime>2024-04-02T15:16:17</datetime></ref_doc_date>", 2},
        {"LEGL", "2024-04-02 00:00:00", "<ref_doc_date><date>2024-04-02</date></ref_doc_date>", 2},
        {"INDV", "2024-04-02 00:00:00.001", "<ref_doc_date><datetime>2024-04-02T00:00:00</datetime></ref_doc_date>", 2},
        {"INDV", "2024-04-02 00:00:00",
         "<individual_document><doc_type><individual_document_type_code>OGRN</individual_document_type_code></doc_type>"
         "<doc_num>1027700000001</doc_num><doc_date>2001-02-03</doc_date><org>ИФНС № 46</org></individual_document>"
         "<individual_document><doc_type><individual_document_type_code>INN</individual_document_type_code></doc_type>"
         "<doc_num>7700000001</doc_num><org>UKWN</org></individual_document>",
         2},
    };
    const QString className = QStringLiteral("TReestr20vFCDR_13_01Unloader");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        int version = 0;
        const int doc = AddMessage(version);
        FillMessage(version, QLatin1String(c.kind), QLatin1String(c.refDate));
        // The counter gives each case a file of its own.
        const QString file = WriteBy(className, doc, QStringLiteral("kind%1.xml").arg(++n));
        const QString body = Body(file);
        EXPECT_TRUE(body.contains(QString::fromUtf8(c.written))) << body.toStdString();
        // Comparing with QLatin1String compares characters; two plain char pointers would be
        // compared by address.
        const QString element = c.kind == QLatin1String("LEGL") ? QStringLiteral("<entity_reg_dtls>")
                                                                  : QStringLiteral("<individual_document>");
        EXPECT_EQ(body.count(element), c.documents);
        EXPECT_EQ(SchemaVerdict(file, 18), QStringLiteral("(valid)"));
        // The kind has to come back too: Message contains reg_individual_or_entity, so INDV rows
        // read back as LEGL would fail the comparison below.
        const int loaded = LoadBy(className, file);
        EXPECT_EQ(Message(loaded), Reread(version));
        // Both element names end up in the same table, so the rows are counted there for either
        // kind.
        EXPECT_EQ(Bound(QStringLiteral("select count(*) from pg_ffm_entity_reg_details where tranzit_doc_id = ?"), {loaded})
                      .toInt(),
                  c.documents);
    }
}

// The link's time is read as the wall-clock time the file gives, whatever the
// workstation's time zone: it is written back as it came.
TEST_F(FreeFormatMessageTest, TheLinksTimeIsReadAsItIsWritten)
{
    // A null result means the variable was not set, which differs from set but empty. The
    // restoring code below needs that difference to leave the environment as it was.
    const QByteArray zone = qgetenv("TZ");
    // A zone away from UTC is needed to see an error: in Moscow, at UTC+3, a conversion to UTC
    // would turn 15:16:17 into 12:16:17. In a UTC environment the same mistake would go unnoticed.
    qputenv("TZ", "Europe/Moscow");
    // Makes the C library take up the changed variable; it is called again after the old value is
    // put back.
    tzset();
    const QString file = MessageFile(QStringLiteral("time.xml"),
                                     QStringLiteral("<doc_link><ref_doc_date><datetime>2024-04-02T15:16:17</datetime>"
                                                    "</ref_doc_date></doc_link>"));
    int doc = 0;
    const int version = LoadBy(QStringLiteral("TReestr20vFCDR_12_02Unloader"), file, &doc);
    // The database turns the value into text, so no date conversion on the client's side takes
    // part in this check.
    const QString stored = Bound(QStringLiteral("select to_char(ref_doc_date, 'YYYY-MM-DD HH24:MI:SS') "
                                                "from pg_free_format_message where tranzit_doc_id = ?"),
                                 {version})
                               .toString();
    // Written while the zone is still Moscow, so that the writing direction is tested under it as
    // well. Two opposite shifts would cancel out in the file, which is why the stored value is
    // checked separately.
    const QString written = Body(WriteBy(QStringLiteral("TReestr20vFCDR_12_02Unloader"), doc, QStringLiteral("time2.xml")));
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
    // The comparisons come after the zone is restored; until then the results are just kept in
    // strings.
    EXPECT_EQ(stored, QStringLiteral("2024-04-02 15:16:17"));
    EXPECT_TRUE(written.contains(QStringLiteral("<datetime>2024-04-02T15:16:17</datetime>"))) << written.toStdString();
}

// Only the document's attachments travel with it: the file it was received as
// and its signature are linked to it under other relations.
TEST_F(FreeFormatMessageTest, OnlyTheAttachmentsAreEmbedded)
{
    int version = 0;
    const int doc = AddMessage(version);
    FillMessage(version);
    // The three files have the same file type and differ in relation, so the choice can rest on
    // the relation alone. The third uses Attach's default, TRNZT_FILE.
    Attach(doc, QStringLiteral("letter.xml"), "<signed exchange file/>", false, QStringLiteral("ORDER_XML"));
    Attach(doc, QStringLiteral("letter.xml.sgn"), "signature", false, QStringLiteral("TRNZT_OLD"));
    Attach(doc, QStringLiteral("only.txt"), "the attachment", true);
    const QString body = Body(WriteBy(QStringLiteral("TReestr20vFCDR_17_02Unloader"), doc, QStringLiteral("only.xml")));
    // The closing bracket in the pattern keeps the enclosing files element out of the count.
    EXPECT_EQ(body.count(QStringLiteral("<file>")), 1);
    EXPECT_TRUE(body.contains(QStringLiteral("<name>only.txt</name>"))) << body.toStdString();
    // Covers both other files, since the signature's name begins with the same text.
    EXPECT_FALSE(body.contains(QStringLiteral("letter.xml")));
}

// A received message: names reduced to bare file names, two attachments of
// one name both stored, line breaks kept; what cannot be read refused with
// the rows and files as they were and no temporary file left.
TEST_F(FreeFormatMessageTest, AReceivedMessageIsReadWholeOrRefused)
{
    // Both names reduce to "x", which gives the two attachments of one name. The bodies are base64
    // for "one" and "two"; the second is broken by a line end in the middle, which the reader must
    // skip.
    const QString files = QStringLiteral(
        "<add_info><files><file><name>../../x</name><body>b25l</body></file>"
        "<file><name>/etc/x</name><body>dH\r\ndv</body></file></files></add_info>");
    const QString good = QStringLiteral("<message_type>INF</message_type><text><![CDATA[первая\nвторая\n\nтретья]]></text>")
                         + files;
    // Each case changes one thing in the good message. A result with a bar means the load succeeds
    // and gives the text, the bar and the attachments; without a bar it is the exact error text;
    // empty means that some error must occur, whatever its wording. The limit of 4000 is counted
    // in characters: the letter U+0416 takes two bytes in UTF-8, so the accepted text is 8000
    // bytes long.
    const struct
    {
        const char* name;
        // Empty leaves the message unchanged. Otherwise each occurrence is replaced, so the
        // fragment should be one that occurs once.
        QString from;
        QString to;
        QString result; // the text and the attachments, or the error
    } cases[] = {
        {"as written", QString(), QString(),
         QStringLiteral("первая\nвторая\n\nтретья|x:TRZT_PRM:Y:TRNZT_FILE:one,x:TRZT_PRM:Y:TRNZT_FILE:two")},
        {"drive and folders", QStringLiteral("../../x"), QStringLiteral("C:\\temp\\..\\отчет\t.pdf"),
         QStringLiteral("первая\nвторая\n\nтретья|отчет.pdf:TRZT_PRM:Y:TRNZT_FILE:one,x:TRZT_PRM:Y:TRNZT_FILE:two")},
        {"text of 4000", QStringLiteral("первая\nвторая\n\nтретья"), QString(4000, QChar(0x0416)),
         QString(4000, QChar(0x0416)) + QStringLiteral("|x:TRZT_PRM:Y:TRNZT_FILE:one,x:TRZT_PRM:Y:TRNZT_FILE:two")},
        {"text of 4001", QStringLiteral("первая\nвторая\n\nтретья"), QString(4001, QChar(0x0416)),
         QStringLiteral("Количество символов в поле message_text превышает максимально допустимое значение 4000")},
        {"name of nothing", QStringLiteral("../../x"), QStringLiteral("../.."),
         QStringLiteral("Недопустимое имя вложенного файла «../..»")},
        {"no body", QStringLiteral("<body>dH\r\ndv</body>"), QString(),
         QStringLiteral("Не найден элемент XML file/body")},
        {"body no base64", QStringLiteral("dH\r\ndv"), QStringLiteral("@@@"), QString()},
        {"date no date", QStringLiteral("<message_type>"),
         QStringLiteral("<doc_link><ref_doc_date><date>02.04.2024</date></ref_doc_date></doc_link><message_type>"),
         QStringLiteral("'02.04.2024' is not a valid date")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = good;
        if (!c.from.isEmpty()) {
            // Without this, a fragment no longer present in the message would leave it unchanged,
            // and the case would test something else.
            ASSERT_TRUE(text.contains(c.from));
            text.replace(c.from, c.to);
        }
        const QString file = MessageFile(QStringLiteral("in%1.xml").arg(++n), text);
        if (c.result.contains(QLatin1Char('|'))) {
            int doc = 0;
            const int version = LoadBy(QStringLiteral("TReestr20vFCDR_12_02Unloader"), file, &doc);
            // The text is selected by itself and not through Message, so its line breaks are
            // compared exactly and the absent columns don't matter.
            EXPECT_EQ(Bound(QStringLiteral("select message_text from pg_free_format_message where tranzit_doc_id = ?"),
                            {version})
                              .toString()
                          + QLatin1Char('|') + Attachments(doc),
                      c.result);
        } else {
            int version = 0;
            // The document is made and the digest taken before the transaction starts. The
            // rollback then removes what the load wrote but leaves the document, so the two
            // digests can be equal.
            const int doc = AddMessage(version);
            const QString before = Written();
            // the caller's transaction discards what the load wrote before it failed
            db().transaction();
            // The exception is turned into its text here, so the rollback runs whether the load
            // fails or not. A load that unexpectedly succeeds gives "(no error)".
            const QString error = ErrorOf(
                [&] { Unloader(QStringLiteral("TReestr20vFCDR_12_02Unloader"))->LoadFromFile(file, doc, version); });
            db().rollback();
            if (c.result.isEmpty())
                EXPECT_NE(error, QStringLiteral("(no error)"));
            else
                EXPECT_EQ(error, c.result);
            EXPECT_EQ(Written(), before);
        }
        // Checked after both outcomes. A rollback doesn't reach files on disk, so a failing load
        // has to remove its temporary files itself.
        EXPECT_TRUE(TempLeft().isEmpty()) << TempLeft().join(u' ').toStdString();
    }
}

// Needs no fixture, as the function is called on the class without an object or a database.
TEST(AttachmentNames, AReceivedNameIsReducedToABareFileName)
{
    // Both kinds of slash separate folders, and a drive prefix goes even without one: "C:a.txt"
    // gives "a.txt". Control characters inside the name are dropped and outer blanks trimmed,
    // while inner blanks stay. A last part that is empty or ".." gives an empty name; the load
    // refuses such an attachment, as the "../.." case above shows.
    const std::pair<const char*, const char*> names[] = {
        {"report.pdf", "report.pdf"},    {"../../x", "x"},       {"/etc/x", "x"},        {"C:\\temp\\a.txt", "a.txt"},
        {"C:a.txt", "a.txt"},            {"dir/..", ""},         {"..", ""},             {"a\tb\x01.txt", "ab.txt"},
        {" name with blanks ", "name with blanks"}, {"folder/", ""},
    };
    for (const auto& [given, bare] : names)
        EXPECT_EQ(TReestr20vFCDR_12_01Unloader::BareAttachmentName(QString::fromUtf8(given)), QString::fromUtf8(bare))
            << given;
}

// A file the version's schema refuses: a type of four letters, a text too long.
TEST_F(FreeFormatMessageTest, TheSchemaRefusesWhatTheReaderCannotStore)
{
    int version = 0;
    const int doc = AddMessage(version);
    FillMessage(version);
    const QString file = WriteBy(QStringLiteral("TReestr20vFCDR_12_01Unloader"), doc, QStringLiteral("valid.xml"));
    // Fatal, because refusals of the altered files mean something only if the unaltered one is
    // accepted.
    ASSERT_EQ(SchemaVerdict(file, 16), QStringLiteral("(valid)"));
    const QString body = QString::fromUtf8(ReadFile(file));
    // Each pair spoils one element. The ref_name from FillMessage has 17 characters, so 60 more
    // make it 77. The last pair names a version that is valid elsewhere, which shows that a schema
    // accepts its own version's text and not that of another.
    const std::pair<QString, QString> faults[] = {
        {QStringLiteral("<message_type>INF</message_type>"), QStringLiteral("<message_type>INFO</message_type>")},
        {QStringLiteral("<ref_name>"), QStringLiteral("<ref_name>") + QString(60, QLatin1Char('x'))},
        {QStringLiteral("<version>FCDR_2012_01</version>"), QStringLiteral("<version>FCDR_12_02</version>")},
    };
    int n = 0;
    for (const auto& [from, to] : faults) {
        SCOPED_TRACE(to.left(40).toStdString());
        // Each fault is applied to a fresh copy of the valid body, so the faults don't add up.
        const QString bad = WriteText(QStringLiteral("bad%1.xml").arg(++n),
                                      Body(file).replace(from, to));
        EXPECT_NE(SchemaVerdict(bad, 16), QStringLiteral("(valid)"));
    }
}

TEST_F(FreeFormatMessageTest, ACopyHasTheRowsAndNewFilesOfTheAttachments)
{
    int source = 0;
    const int sourceDoc = AddMessage(source);
    FillMessage(source);
    // The id is kept to check later that the copy is not linked to this same row.
    const int attached = Attach(sourceDoc, QStringLiteral("a.txt"), "first", true);
    Attach(sourceDoc, QStringLiteral("b.txt"), "second", false);
    // Linked under another relation, so it must be missing from the copy.
    Attach(sourceDoc, QStringLiteral("old.xml"), "earlier", false, QStringLiteral("ORDER_XML"));
    // a body moved to the archive: the files row holds none
    const int archived = Attach(sourceDoc, QStringLiteral("c.txt"), "third", false);
    // The body has to be copied to files_arh before the update below clears it in files.
    Bound(QStringLiteral("insert into files_arh (file_id, file_body) select file_id, file_body from files where file_id = ?"),
          {archived});
    Bound(QStringLiteral("update files set archived = 'Y', file_body = null where file_id = ?"), {archived});
    int destination = 0;
    // Left without a body: the rows compared below can come only from CopyBody.
    const int destinationDoc = AddMessage(destination);

    // Takes the ids of the two versions, unlike WriteBy, which takes a document; the files must
    // still arrive at the document of the destination version.
    Unloader(QStringLiteral("TReestr20vFCDR_17_02Unloader"))->CopyBody(source, destination);

    // Compared without Reread: copying doesn't go through a file, so the missing organisation
    // stays null and no "UKWN" appears.
    EXPECT_EQ(Message(destination), Message(source));
    // Each copy keeps its packing, Y, N and N, whereas a load from a message stores its
    // attachments packed. The third content shows that an archived body is found and copied too.
    EXPECT_EQ(Attachments(destinationDoc),
              QStringLiteral("a.txt:TRZT_PRM:Y:TRNZT_FILE:first,b.txt:TRZT_PRM:N:TRNZT_FILE:second,"
                             "c.txt:TRZT_PRM:N:TRNZT_FILE:third"));
    // The link must lead to a new files row. With a shared row the names and contents above would
    // look the same, so this is checked by id.
    EXPECT_EQ(Bound(QStringLiteral("select count(*) from doc_file where doc_id = ? and file_id = ?"),
                    {destinationDoc, attached})
                  .toInt(),
              0);
    // Two detail rows in each version make four different ids.
    EXPECT_EQ(Bound(QStringLiteral("select count(distinct ffmerd_id) from pg_ffm_entity_reg_details "
                                   "where tranzit_doc_id in (?, ?)"),
                    {source, destination})
                  .toInt(),
              4);
}

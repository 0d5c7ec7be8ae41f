// The fixed-format repository messages: the header every message shares, the
// master agreement questionnaire written and read back, the reading of a
// received header, the copying of a document's rows and scanned copies, and
// the converters' rows in the program's registry.

#include "../xmldocs/XmlDocsTestSupport.h"

#include "ErrorOf.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/RepozitLookups.h"
#include "unloaders/UnloaderTable.h"
#include "unloaders/repository/RpzDocCopier.h"
#include "unloaders/repository/RpzRF002Unloader.h"
#include "unloaders/repository/RpzUnloaders.h"
#include "xml/XMLDocHelper.h"

#include <QDir>
#include <QFile>

namespace {

// Tests the master agreement questionnaire's converter by building a repository document in the
// tables, writing it, and loading the text, changed where a case needs it, into another document.
// AddRpzDoc makes the document with its header row, FillQuestionnaire the body and persons,
// AddScan an attached file; HeaderRow, BodyRow and PersonRows read them back without keys, so that
// source and result can be compared. Further tests cover the row copier, the registry, lookups and
// the print form. RpzRow finds the registration a converter is constructed with and throws when
// the class is not registered.
const TUnloaderRegistration& RpzRow(const char* className)
{
    for (const TUnloaderRegistration& row : UnloaderRegistrationTable())
        if (row.ClassName == QLatin1String(className))
            return row;
    throw std::runtime_error(className);
}

} // namespace

class RpzUnloaderTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        // The client rows below need a base fixture that is ready, so a skipped or failed one
        // stops here.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The copier is one shared instance holding what it learned of the tables when it was
        // made. Dropping it before and after each test keeps one test's altered tables from
        // reaching the next.
        TrpzDocCopier::Forget();
        AddClient(QStringLiteral("RPZSENDER001"), QStringLiteral("ООО «Отправитель»"));
        AddClient(QStringLiteral("NDC000000000"), QStringLiteral("НРД"));
        AddClient(QStringLiteral("PARTY1CODE01"), QStringLiteral("АО Первая"));
        AddClient(QStringLiteral("PARTY2CODE02"), QStringLiteral("АО Вторая"));
    }
    void TearDown() override
    {
        TrpzDocCopier::Forget();
        CountersXmlDocsTest::TearDown();
    }

    // A new converter for each call, so that nothing kept from one write or load can influence the
    // next.
    static std::unique_ptr<TrpzRF002Unloader> Rf002()
    {
        return std::make_unique<TrpzRF002Unloader>(RpzRow("TrpzRF002Unloader"));
    }

    // The same code goes into both code columns, so these tests cannot tell by which of the two a
    // name is looked up.
    void AddClient(const QString& code, const QString& name)
    {
        Bound(QStringLiteral("insert into rpz_clients (kvb_code, rpztr_code, short_name, in_use) values (?, ?, ?, 'Y')"),
              {code, code, name});
    }

    // A repository document numbered num of 1 March 2024 with its header row.
    int AddRpzDoc(const QString& num = QStringLiteral("MSG-1"), const QString& originator = QString(),
                  const QString& refNum = QStringLiteral("REF-7"), const QVariant& refDate = QStringLiteral("2024-02-20"),
                  const QString& refAction = QStringLiteral("REGI"))
    {
        // With the defaults the document has no originator and a full reference: REF-7 of
        // 2024-02-20 with the action REGI.
        const int doc = AddDocument(QStringLiteral("REPOZIT"), QStringLiteral("EDIT"), QStringLiteral("WORK"), num);
        // Empty texts become null and so does a null QVariant for the date, so a test leaves out a
        // part of the reference by passing it empty. order_desc_id and doc_version_id are not set;
        // a test that goes through the program's writer adds them itself.
        Bound(QStringLiteral("insert into repozit_docs (doc_id, msgAction, msgSender, msgReceiver, originator, "
                             "ref_doc_num, ref_doc_date, ref_msg_action) values (?, 'NEWM', 'RPZSENDER001', "
                             "'NDC000000000', nullif(?, ''), nullif(?, ''), cast(? as timestamp), nullif(?, ''))"),
              {doc, originator, refNum, refDate, refAction});
        return doc;
    }

    // The questionnaire's body row, two parties and two reporters (the second
    // reporter numbered first, so that person_id order is not insertion order).
    void FillQuestionnaire(int doc, const QString& templateDetails = QStringLiteral("Примерные условия НАУФОР"))
    {
        // The four dates differ from one another, so two swapped columns would show. maFileName is
        // not set, which leaves the attached scan as the source of that name in the message.
        Bound(QStringLiteral("insert into rpz_ma_reg_request (doc_id, maId, maDate, maExpireDate, maRealDate, "
                             "templateDetails, match_type, effectiveDate, ma_payer) values (?, 'NONREF', "
                             "timestamp '2024-01-15 00:00:00', timestamp '2026-01-15 00:00:00', "
                             "timestamp '2024-02-01 00:00:00', ?, 'MATH', timestamp '2024-01-16 00:00:00', 'Party1')"),
              {doc, templateDetails});
        // PARTY1 has a trade reference and a client, PARTY2 below has neither, so one
        // questionnaire tests both the filled and the empty form of a party.
        AddPerson(doc, 9001, QStringLiteral("PARTY1"), QStringLiteral("PARTY1CODE01"), QStringLiteral("TR-1"),
                  QStringLiteral("Клиент 1"), QStringLiteral("PARTY1CODE01"));
        AddPerson(doc, 9002, QStringLiteral("PARTY2"), QStringLiteral("PARTY2CODE02"), QString(), QString(),
                  QStringLiteral("PARTY2CODE02"));
        AddReporter(doc, 9004, QStringLiteral("PARTY2CODE02"), QStringLiteral("SWAP"), QStringLiteral("Party2"));
        AddReporter(doc, 9003, QStringLiteral("PARTY1CODE01"), QStringLiteral("REPO"), QStringLiteral("all"));
    }

    void AddPerson(int doc, int id, const QString& type, const QString& code, const QString& tradeRef,
                   const QString& client, const QString& baseReporter)
    {
        Bound(QStringLiteral("insert into rpz_persons (person_id, doc_id, person_type, code, tradeRef, client, "
                             "base_reporter) values (?, ?, ?, ?, nullif(?, ''), nullif(?, ''), ?)"),
              {id, doc, type, code, tradeRef, client, baseReporter});
    }

    // Reporters share the table with the parties but use rep_dfi_type and rep_party. A party's
    // tradeRef, client and base_reporter stay null here and read as dashes in PersonRows.
    void AddReporter(int doc, int id, const QString& code, const QString& dfiType, const QString& party)
    {
        Bound(QStringLiteral("insert into rpz_persons (person_id, doc_id, person_type, code, rep_dfi_type, rep_party) "
                             "values (?, ?, 'REPORTER', ?, ?, ?)"),
              {id, doc, code, dfiType, party});
    }

    // A scanned copy of the document; its file id.
    int AddScan(int doc, const QString& name, const QByteArray& body)
    {
        // The body is stored as it is and marked 'N' for not compressed. The file belongs to the
        // document only through the doc_file row added next, by which the copying test also finds
        // its files.
        const int file = Bound(QStringLiteral("insert into files (file_name, file_type, file_body, compressed) "
                                              "values (?, 'RPZT_SCN', ?, 'N') returning file_id"),
                               {name, body})
                             .toInt();
        Bound(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (?, ?, 'REPOZIT_FILE')"),
              {doc, file});
        return file;
    }

    // The filled questionnaire ends in MATH|2024-01-16|Party1|- because maFileName is null. The
    // other columns have no dash for null: concat_ws would drop them and shorten the text, which
    // still shows as a difference.
    QString BodyRow(int doc)
    {
        return Bound(QStringLiteral("select concat_ws('|', maId, maDate::date, maExpireDate::date, maRealDate::date, "
                                    "templateDetails, match_type, effectiveDate::date, ma_payer, "
                                    "coalesce(maFileName, '-')) from rpz_ma_reg_request where doc_id = ?"),
                     {doc})
            .toString();
    }

    // A null column reads as a dash, so PARTY2 gives PARTY2|PARTY2CODE02|-|-|PARTY2CODE02|-|-. The
    // rows are sorted by person_id but do not show it: a copy under new keys is equal only if it
    // kept the source's order.
    QString PersonRows(int doc)
    {
        return Bound(QStringLiteral("select string_agg(concat_ws('|', person_type, coalesce(code, '-'), "
                                    "coalesce(tradeRef, '-'), coalesce(client, '-'), coalesce(base_reporter, '-'), "
                                    "coalesce(rep_dfi_type, '-'), coalesce(rep_party, '-')), '; ' order by person_id) "
                                    "from rpz_persons where doc_id = ?"),
                     {doc})
            .toString();
    }

    // Nine places with a dash for null. The last two, ma_id and reg_id, are left unset by
    // AddRpzDoc and filled when a received header is stored.
    QString HeaderRow(int doc)
    {
        return Bound(QStringLiteral("select concat_ws('|', coalesce(msgAction, '-'), coalesce(msgSender, '-'), "
                                    "coalesce(msgReceiver, '-'), coalesce(originator, '-'), coalesce(ref_doc_num, '-'), "
                                    "coalesce(ref_doc_date::date::text, '-'), coalesce(ref_msg_action, '-'), "
                                    "coalesce(ma_id, '-'), coalesce(reg_id, '-')) from repozit_docs where doc_id = ?"),
                     {doc})
            .toString();
    }

    // The date is read with its time, which tells a date taken from a message, at 00:00:00, from
    // the document's first one at 10:00:00.
    QString DocRow(int doc)
    {
        return Bound(QStringLiteral("select doc_num || '|' || doc_date::text from documents where doc_id = ?"), {doc})
            .toString();
    }

    // Uses the converter directly, so the document needs neither a descriptor nor a format
    // version.
    QString WriteRf002(int doc, const QString& name)
    {
        const QString file = m_dir.file(name);
        Rf002()->UnloadToFile(doc, file, false);
        return file;
    }

    // A file of the message text (Windows-1251, as the repository's files are).
    QString WriteMessage(const QString& name, const QString& body)
    {
        // The bytes have to agree with the declared encoding, or the parser would misread the
        // Cyrillic texts. The body must come without a declaration of its own, as Body returns it.
        return m_dir.write(name, QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>") + UnicodeToAnsi(body));
    }

    // Counts of body rows and persons: a full load of the questionnaire gives 1/4, two parties and
    // two reporters, and a refused one 0/0.
    QString Rows(int doc)
    {
        return Bound(QStringLiteral("select (select count(*) from rpz_ma_reg_request where doc_id = ?) || '/' || "
                                    "(select count(*) from rpz_persons where doc_id = ?)"),
                     {doc, doc})
            .toString();
    }
};

// --- the header ---

TEST_F(RpzUnloaderTest, HeaderIsWrittenInItsOrderWithTheRepositoryIdsAndTheClientsNames)
{
    // The reference date is null, so ref_dtls is expected with its number and action and without a
    // ref_doc_date element.
    const int doc = AddRpzDoc(QStringLiteral("MSG-1"), QString(), QStringLiteral("REF-7"), QVariant(),
                              QStringLiteral("REGI"));
    const QString file = WriteRf002(doc, QStringLiteral("header.xml"));
    // The raw bytes are needed for the encoding declaration, which the text returned by Body does
    // not include.
    const QByteArray bytes = ReadFile(file);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>")) << bytes.left(80).constData();
    // No questionnaire row was added, so the root holds the header alone and the whole text can be
    // compared, including the order of its elements.
    EXPECT_EQ(Body(file),
              QStringLiteral("<MA_REG_REQUEST><header><Version>1.0</Version><msgDate>2024-03-01</msgDate>"
                             "<msgAction>NEWM</msgAction>"
                             "<msgSender><id_2><id>RPZSENDER001</id><id_type>RPZR</id_type></id_2>"
                             "<name>ООО «Отправитель»</name></msgSender>"
                             "<msgReceiver><id_2><id>NDC000000000</id><id_type>RPZR</id_type></id_2>"
                             "<name>НРД</name></msgReceiver>"
                             "<msgId>MSG-1</msgId>"
                             "<ref_dtls><ref_doc_num>REF-7</ref_doc_num><ref_msg_action>REGI</ref_msg_action></ref_dtls>"
                             "</header></MA_REG_REQUEST>"));
}

TEST_F(RpzUnloaderTest, HeaderWritesTheOriginatorWhenItHasOneAndNoReferenceWhenAllOfItIsEmpty)
{
    // An originator is given and the three parts of the reference are empty. The whole ref_dtls
    // element must then be missing, not written without content.
    const int doc = AddRpzDoc(QStringLiteral("MSG-2"), QStringLiteral("PARTY1CODE01"), QString(), QVariant(), QString());
    const QString body = Body(WriteRf002(doc, QStringLiteral("originator.xml")));
    EXPECT_TRUE(body.contains(QStringLiteral("</msgReceiver><originator><id_2><id>PARTY1CODE01</id><id_type>RPZR"
                                             "</id_type></id_2><name>АО Первая</name></originator><msgId>")))
        << body.toStdString();
    EXPECT_FALSE(body.contains(QStringLiteral("ref_dtls"))) << body.toStdString();

    // Here the action alone is empty: its element is left out while the number and the date stay.
    const int dated = AddRpzDoc(QStringLiteral("MSG-3"), QString(), QStringLiteral("REF-8"),
                                QStringLiteral("2024-02-20"), QString());
    EXPECT_TRUE(Body(WriteRf002(dated, QStringLiteral("dated.xml")))
                    .contains(QStringLiteral("<ref_dtls><ref_doc_num>REF-8</ref_doc_num>"
                                             "<ref_doc_date>2024-02-20</ref_doc_date></ref_dtls>")));
}

// --- SaveRpzHeader ---

TEST_F(RpzUnloaderTest, ReceivedHeaderStoresTheRepositoryIdsTheAgreementAndOnRequestNumberAndDate)
{
    // The sender carries an OGRN id ahead of its repository id. NDC000000000 is expected below, so
    // the reader has to choose by the id type RPZR and not take the first id.
    const QString header = QStringLiteral(
        "<header><Version>1.0</Version><msgDate>2024-04-02</msgDate><msgAction>CONF</msgAction>"
        "<msgSender><id_2><id>1027700000001</id><id_type>OGRN</id_type></id_2>"
        "<id_2><id>NDC000000000</id><id_type>RPZR</id_type></id_2></msgSender>"
        "<msgReceiver><id_2><id>RPZSENDER001</id><id_type>RPZR</id_type></id_2></msgReceiver>"
        "<msgId>IN-55</msgId><ref_dtls><ref_doc_num>MSG-1</ref_doc_num><ref_doc_date>2024-03-01</ref_doc_date>"
        "<ref_msg_action>NEWM</ref_msg_action></ref_dtls></header>");
    const struct
    {
        const char* name;
        QString message;
        // Decides whether the number and date of the documents row are replaced by msgId and
        // msgDate; a header found in the message goes into repozit_docs either way.
        bool updateDocument;
        // Expected HeaderRow text, ending in ma_id and reg_id.
        const char* header;
        const char* document;
    } cases[] = {
        {"agreement message, documents updated",
         QStringLiteral("<MA_REG_REQUEST>") + header + QStringLiteral("<ma_general><maId>MA-2024-1</maId></ma_general></MA_REG_REQUEST>"),
         true, "CONF|NDC000000000|RPZSENDER001|-|MSG-1|2024-03-01|NEWM|MA-2024-1|MA-2024-1", "IN-55|2024-04-02 00:00:00"},
        {"deal message keeps its UTI, documents untouched",
         QStringLiteral("<REPO_REG_REQUEST>") + header
             + QStringLiteral("<repo_general><maId>MA-9</maId><dealUTI>UTI-42</dealUTI></repo_general></REPO_REG_REQUEST>"),
         false, "CONF|NDC000000000|RPZSENDER001|-|MSG-1|2024-03-01|NEWM|MA-9|UTI-42", "OLD-1|2024-03-01 10:00:00"},
        {"no header changes nothing",
         QStringLiteral("<MA_REG_REQUEST><ma_general><maId>MA-2024-1</maId></ma_general></MA_REG_REQUEST>"), true,
         "NEWM|RPZSENDER001|NDC000000000|-|REF-7|2024-02-20|REGI|-|-", "OLD-1|2024-03-01 10:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with known values, OLD-1 and the reference REF-7, so that the case without a
        // header can show that nothing was touched.
        const int doc = AddRpzDoc(QStringLiteral("OLD-1"));
        TXMLDocHelper xml;
        xml.LoadFromString(QStringLiteral("<?xml version=\"1.0\"?>") + c.message);
        // The agreement message puts MA-2024-1 into both ma_id and reg_id. The deal message keeps
        // MA-9 as the agreement and takes its UTI-42 as reg_id.
        TrpzDocumentUnloader::SaveRpzHeader(xml, doc, c.updateDocument);
        EXPECT_EQ(HeaderRow(doc), QLatin1String(c.header));
        EXPECT_EQ(DocRow(doc), QLatin1String(c.document));
    }
}

// --- the questionnaire ---

TEST_F(RpzUnloaderTest, QuestionnaireIsWrittenValidAndReadBackIntoTheSameRows)
{
    const int doc = AddRpzDoc();
    FillQuestionnaire(doc);
    AddScan(doc, QStringLiteral("agreement.pdf"), QByteArray("%PDF-1.4 agreement"));
    const QString file = WriteRf002(doc, QStringLiteral("ma.xml"));
    // The schema is checked before the file is read back, since a round trip alone would accept a
    // format error that the writer and the reader share.
    EXPECT_EQ(SchemaVerdict(file, 14), QStringLiteral("(valid)"));
    // The expected block also fixes the order of the elements, shows the dates without their time
    // and has the scan's name in maFileName.
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<ma_general><maId>NONREF</maId><ma_info><maDate>2024-01-15</maDate><maFileName>agreement.pdf</maFileName>"
        "<maExpireDate>2026-01-15</maExpireDate><maRealDate>2024-02-01</maRealDate>"
        "<templateDetails>Примерные условия НАУФОР</templateDetails><match_type>MATH</match_type>"
        "<effectiveDate>2024-01-16</effectiveDate></ma_info>"
        "<PARTY1><tradeRef>TR-1</tradeRef><MACOUNTERPARTY><id_2><id>PARTY1CODE01</id><id_type>RPZR</id_type></id_2>"
        "<name>АО Первая</name></MACOUNTERPARTY><party_first_client>Клиент 1</party_first_client>"
        "<base_reporter1><id_2><id>PARTY1CODE01</id><id_type>RPZR</id_type></id_2><name>АО Первая</name>"
        "</base_reporter1></PARTY1>")))
        << body.toStdString();
    // reporters in person_id order
    EXPECT_LT(body.indexOf(QStringLiteral("<rep_dfi_type>REPO")), body.indexOf(QStringLiteral("<rep_dfi_type>SWAP")));
    // The payer closes the message, after the reporters.
    EXPECT_TRUE(body.endsWith(QStringLiteral("<ma_payer>Party1</ma_payer></ma_general></MA_REG_REQUEST>")));

    const int loaded = AddRpzDoc(QStringLiteral("MSG-LOADED"));
    // The message carries the name of the scan but not its body, so the file row has to exist
    // beforehand; the load renames it from scan.tmp to agreement.pdf.
    const int loadedScan = AddScan(loaded, QStringLiteral("scan.tmp"), QByteArray("x"));
    Rf002()->LoadFromFile(file, loaded, 0);
    EXPECT_EQ(BodyRow(loaded), BodyRow(doc));
    EXPECT_EQ(PersonRows(loaded), PersonRows(doc));
    EXPECT_FALSE(PersonRows(loaded).contains(QStringLiteral("АО"))); // names are not stored
    EXPECT_EQ(Bound(QStringLiteral("select file_name from files where file_id = ?"), {loadedScan}).toString(),
              QStringLiteral("agreement.pdf"));

    // the same from a message the caller has parsed, which stays the caller's
    TXMLDocHelper parsed;
    parsed.LoadFromFile(file, true);
    // This document has no scan although the message names one, so the load also has to succeed
    // with no file row to rename.
    const int fromMemory = AddRpzDoc(QStringLiteral("MSG-MEMORY"));
    Rf002()->LoadFromXMLDoc(parsed, fromMemory);
    EXPECT_EQ(BodyRow(fromMemory), BodyRow(doc));
    EXPECT_EQ(PersonRows(fromMemory), PersonRows(doc));
    // Had the converter taken the parsed message over, there would be nothing left here to read;
    // the root is asserted since it is used next.
    ASSERT_NE(parsed.Root(), nullptr);
    EXPECT_EQ(parsed.GetText(parsed.Root(), QStringLiteral("ma_general/maId")), QStringLiteral("NONREF"));
}

TEST_F(RpzUnloaderTest, QuestionnaireCutsLongTextsAndReadsOnlyRepositoryIds)
{
    const int doc = AddRpzDoc();
    FillQuestionnaire(doc);
    const QString file = WriteRf002(doc, QStringLiteral("long.xml"));
    EXPECT_FALSE(Body(file).contains(QStringLiteral("maFileName"))); // no scan, no name

    // Body gives the text without its declaration, which WriteMessage adds again after the
    // changes.
    QString text = Body(file);
    // 300 characters go in and 254 are expected in the row: a long text is cut, not refused.
    text.replace(QStringLiteral("<templateDetails>Примерные условия НАУФОР</templateDetails>"),
                 QStringLiteral("<templateDetails>%1</templateDetails>").arg(QString(300, QLatin1Char('t'))));
    // The search text includes the MACOUNTERPARTY tag, so that only the party's own id changes its
    // type. The base reporter of PARTY2 has the same code and stays RPZR.
    const QString ogrn = QStringLiteral("<MACOUNTERPARTY><id_2><id>PARTY2CODE02</id><id_type>OGRN</id_type>");
    text.replace(QStringLiteral("<MACOUNTERPARTY><id_2><id>PARTY2CODE02</id><id_type>RPZR</id_type>"), ogrn);
    // Proves that the replacement took place; with the old type still there the code would be read
    // and the last check would fail for another reason.
    ASSERT_TRUE(text.contains(ogrn)) << text.toStdString();
    const QString changed = WriteMessage(QStringLiteral("changed.xml"), text);
    const int loaded = AddRpzDoc(QStringLiteral("MSG-LOADED"));
    Rf002()->LoadFromFile(changed, loaded, 0);
    EXPECT_EQ(Bound(QStringLiteral("select templateDetails from rpz_ma_reg_request where doc_id = ?"), {loaded}).toString(),
              QString(254, QLatin1Char('t')));
    // The party's code has to be null, since an OGRN id is not a repository id, while the base
    // reporter, still of type RPZR, is stored.
    EXPECT_EQ(Bound(QStringLiteral("select coalesce(code, '(unset)') || '|' || base_reporter from rpz_persons "
                                   "where doc_id = ? and person_type = 'PARTY2'"),
                    {loaded})
                  .toString(),
              QStringLiteral("(unset)|PARTY2CODE02"));
}

TEST_F(RpzUnloaderTest, SchemaRefusesWhatTheFormatDoesNotAllow)
{
    const int doc = AddRpzDoc();
    FillQuestionnaire(doc);
    const QString file = WriteRf002(doc, QStringLiteral("valid.xml"));
    const QString text = QString::fromUtf8(ReadFile(file));
    // Each case swaps one valid piece for one the schema must refuse; an empty replacement takes
    // the element out.
    const struct
    {
        const char* name;
        QString from;
        QString to;
    } cases[] = {
        {"no ma_payer", QStringLiteral("<ma_payer>Party1</ma_payer>"), QString()},
        {"id type outside its list", QStringLiteral("<id_type>RPZR</id_type>"), QStringLiteral("<id_type>SWIFT</id_type>")},
        {"match type outside its list", QStringLiteral("<match_type>MATH</match_type>"),
         QStringLiteral("<match_type>XXXX</match_type>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // If the piece were not in the message, the copy would stay valid and the case would test
        // nothing.
        ASSERT_TRUE(text.contains(c.from));
        QString changed = text;
        // replace changes each occurrence, so in the second case the header's ids get the wrong
        // type as well as the parties'.
        changed.replace(c.from, c.to);
        const QString refused = m_dir.write(QStringLiteral("refused.xml"), changed.toUtf8());
        EXPECT_NE(SchemaVerdict(refused, 14), QStringLiteral("(valid)"));
    }
}

TEST_F(RpzUnloaderTest, BadMessagesAreRefusedAndLeaveNoRow)
{
    const struct
    {
        const char* name;
        QByteArray body;
        // A part of the message that has to appear: the file's name when the text does not parse,
        // the missing element's name when it does.
        const char* error;
    } cases[] = {
        {"does not parse", QByteArray("<MA_REG_REQUEST><header>"), "bad.xml"},
        {"no ma_general", UnicodeToAnsi(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>"
                                                      "<MA_REG_REQUEST><header><Version>1.0</Version></header>"
                                                      "</MA_REG_REQUEST>")),
         "ma_general"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int doc = AddRpzDoc();
        const QString file = m_dir.write(QStringLiteral("bad.xml"), c.body);
        const QString error = ErrorOf([&] { Rf002()->LoadFromFile(file, doc, 0); });
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
        EXPECT_EQ(Rows(doc), QStringLiteral("0/0"));
        // The level belongs to the thread and not to the converter. A load that failed without
        // ending its transaction would leave later statements of the test running inside it.
        EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);
    }

    // a second load into one document fails on the body row and adds no person
    const int source = AddRpzDoc();
    FillQuestionnaire(source);
    const QString file = WriteRf002(source, QStringLiteral("twice.xml"));
    const int doc = AddRpzDoc(QStringLiteral("TWICE"));
    Rf002()->LoadFromFile(file, doc, 0);
    // One body row and four persons from the first load, the state that the failed second load
    // must leave.
    EXPECT_EQ(Rows(doc), QStringLiteral("1/4"));
    EXPECT_NE(ErrorOf([&] { Rf002()->LoadFromFile(file, doc, 0); }), QStringLiteral("(no error)"));
    // Persons kept from the failed load would make this 1/8.
    EXPECT_EQ(Rows(doc), QStringLiteral("1/4"));
    EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);
}

TEST_F(RpzUnloaderTest, ScanNameWithAFolderIsRefusedBeforeAnythingIsWritten)
{
    const int source = AddRpzDoc();
    FillQuestionnaire(source);
    // The scan gives the message a maFileName element, whose text is then replaced by a name with
    // a folder part.
    AddScan(source, QStringLiteral("agreement.pdf"), QByteArray("%PDF"));
    const QString text = QString::fromUtf8(ReadFile(WriteRf002(source, QStringLiteral("scan.xml"))));
    for (const char* name : {"../evil.pdf", "sub/evil.pdf"}) {
        SCOPED_TRACE(name);
        QString changed = text;
        changed.replace(QStringLiteral("agreement.pdf"), QLatin1String(name));
        const QString file = m_dir.write(QStringLiteral("evil.xml"), changed.toUtf8());
        const int doc = AddRpzDoc();
        // The target has a scan of its own, so a load that renamed it before refusing the message
        // would be seen.
        const int scan = AddScan(doc, QStringLiteral("kept.pdf"), QByteArray("x"));
        // The error has to quote the refused name, both for a path leading upwards and for one
        // leading into a subfolder.
        EXPECT_TRUE(ErrorOf([&] { Rf002()->LoadFromFile(file, doc, 0); }).contains(QLatin1String(name)));
        EXPECT_EQ(Rows(doc), QStringLiteral("0/0"));
        EXPECT_EQ(Bound(QStringLiteral("select file_name from files where file_id = ?"), {scan}).toString(),
                  QStringLiteral("kept.pdf"));
    }
}

// --- copying ---

TEST_F(RpzUnloaderTest, CopyBodyCopiesRowsPersonsUnderFreshKeysAndScans)
{
    const int source = AddRpzDoc();
    FillQuestionnaire(source);
    AddScan(source, QStringLiteral("one.pdf"), QByteArray("first body"));
    AddScan(source, QStringLiteral("two.pdf"), QByteArray("second body"));
    // The target is a bare document without a repozit_docs row, so CopyBody has to make the header
    // row too.
    const int copy = AddDocument(QStringLiteral("REPOZIT"));
    Rf002()->CopyBody(source, copy);

    EXPECT_EQ(HeaderRow(copy), HeaderRow(source));
    EXPECT_EQ(BodyRow(copy), BodyRow(source));
    EXPECT_EQ(PersonRows(copy), PersonRows(source));
    // The source's persons are numbered from 9001, so a copied key would be found here. The check
    // relies on the key counter of the test database staying below that number.
    EXPECT_EQ(Bound(QStringLiteral("select count(*) from rpz_persons where doc_id = ? and person_id >= 9001"), {copy})
                  .toInt(),
              0);
    // The sources are stored with 'N' and their copies with 'Y', so the two file_body columns
    // cannot be compared directly; the bodies are saved to files and compared below.
    EXPECT_EQ(Bound(QStringLiteral("select string_agg(f.file_name || '=' || f.file_type || '/' || f.compressed, ',' "
                                   "order by f.file_name) from doc_file df join files f on f.file_id = df.file_id "
                                   "where df.doc_id = ? and df.relation_type = 'REPOZIT_FILE'"),
                    {copy})
                  .toString(),
              QStringLiteral("one.pdf=RPZT_SCN/Y,two.pdf=RPZT_SCN/Y"));
    // the copies' bodies read back as the sources'
    const std::unique_ptr<TKVBQuery> files = OpenParamQuery(
        QStringLiteral("select f.file_id, f.file_name from doc_file df join files f on f.file_id = df.file_id "
                       "where df.doc_id = :P0 order by f.file_name"),
        {copy});
    QStringList bodies;
    for (files->First(); !files->Eof(); files->Next()) {
        const QString target = m_dir.file(QStringLiteral("read-") + files->FBNS(QStringLiteral("file_name")));
        // The name comes from the copied row and gets a prefix, so that the two bodies land in two
        // separate files of the test's folder.
        SaveStoredFile(files->FBNI(QStringLiteral("file_id")), target, true, false);
        bodies << QString::fromLatin1(ReadFile(target));
    }
    EXPECT_EQ(bodies, QStringList({QStringLiteral("first body"), QStringLiteral("second body")}));
    // Copying a scan goes through a working folder named with RPZT_COPY, which must be gone once
    // the copy is made.
    EXPECT_TRUE(QDir(StoreTempDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).filter(QStringLiteral("RPZT_COPY")).isEmpty());
}

TEST_F(RpzUnloaderTest, CopierCopiesWholeDocumentAndDetailTables)
{
    const int source = AddRpzDoc();
    const int copy = AddDocument(QStringLiteral("REPOZIT"));
    // SetUp dropped the earlier instance, so the first use here makes the copier from the tables
    // as they are now.
    TrpzDocCopier& copier = TrpzDocCopier::Instance();
    // no rows: nothing copied, nothing raised
    copier.CopyTable(QStringLiteral("rpz_ma_reg_request"), source, copy);
    EXPECT_EQ(Rows(copy), QStringLiteral("0/0"));
    // a detail table named in capitals: fresh keys from the counter, one per row
    FillQuestionnaire(source);
    copier.CopyTable(QStringLiteral("RPZ_PERSONS"), source, copy);
    // the reporters keep their order: the source's keys are taken in their order
    EXPECT_EQ(PersonRows(copy), PersonRows(source));
    EXPECT_EQ(Bound(QStringLiteral("select count(distinct person_id) from rpz_persons where doc_id = ?"), {copy}).toInt(), 4);
    // Each key of the copy is looked up among the source's: an equal sort order does not prove
    // that the keys are new.
    EXPECT_EQ(Bound(QStringLiteral("select count(*) from rpz_persons p where doc_id = ? and exists "
                                   "(select 1 from rpz_persons s where s.doc_id = ? and s.person_id = p.person_id)"),
                    {copy, source})
                  .toInt(),
              0);
    // doc_id is never a copied column, in any case
    for (const TrpzDocCopier::TrpzDocTableInfo* info :
         {copier.Find(QStringLiteral("repozit_docs")), copier.Find(QStringLiteral("rpz_persons"))}) {
        // Find gives null for a table the copier does not know, so it is asserted before use.
        ASSERT_NE(info, nullptr);
        EXPECT_FALSE(info->IsCopiedColumn(QStringLiteral("DOC_ID")));
        EXPECT_FALSE(info->IsCopiedColumn(QStringLiteral("doc_id")));
        // The code column is a check for rpz_persons, where it has to be copied; the second half
        // lets repozit_docs pass without it.
        EXPECT_TRUE(info->IsCopiedColumn(QStringLiteral("code")) || info->TableName() == QLatin1String("repozit_docs"));
    }
    // A detail table's own key is left out as well, because the copier supplies a new one; the
    // letter case of the name does not matter.
    EXPECT_FALSE(copier.Find(QStringLiteral("rpz_persons"))->IsCopiedColumn(QStringLiteral("Person_ID")));
    // A table outside the copier's lists is refused with an error that names it, even though it
    // exists in the database.
    EXPECT_EQ(ErrorOf([&] { copier.CopyTable(QStringLiteral("orders"), source, copy); }),
              QStringLiteral("Информация о таблице orders не найдена."));
}

TEST_F(RpzUnloaderTest, CopierCopiesEveryWholeDocumentRowAndIsMadeAgainAfterAFailedCreation)
{
    // a whole-document table with several rows of the source gets all of them
    Exec(QStringLiteral("alter table rpz_margins drop constraint if exists pk_rpz_margins"));
    const int source = AddRpzDoc();
    const int copy = AddDocument(QStringLiteral("REPOZIT"));
    // Read for the failure message alone, to show the table's columns when the count is wrong.
    const QString columns = Column(QStringLiteral("select string_agg(column_name, ',' order by ordinal_position) "
                                                  "from information_schema.columns where table_name = 'rpz_margins' "
                                                  "and table_schema = current_schema()"));
    // Three rows under one doc_id, made possible by dropping the table's key above. A copier that
    // took the first row and stopped would give 1.
    Bound(QStringLiteral("insert into rpz_margins (doc_id) values (?), (?), (?)"), {source, source, source});
    TrpzDocCopier::Instance().CopyTable(QStringLiteral("rpz_margins"), source, copy);
    EXPECT_EQ(Bound(QStringLiteral("select count(*) from rpz_margins where doc_id = ?"), {copy}).toInt(), 3)
        << columns.toStdString();

    // a table of the lists missing: no copier; back again: made on the next use
    TrpzDocCopier::Forget();
    // Renaming makes the table missing without losing it. The instance was dropped just before,
    // because one already made would not look at the tables again.
    Exec(QStringLiteral("alter table rpz_deals rename to rpz_deals_away"));
    // The creation has to fail as a whole and name the missing table.
    EXPECT_EQ(ErrorOf([] { TrpzDocCopier::Instance(); }), QStringLiteral("Информация о таблице rpz_deals не найдена."));
    Exec(QStringLiteral("alter table rpz_deals_away rename to rpz_deals"));
    // The failed attempt must not have left a half-made instance: with the table back, the next
    // use builds a complete one without another Forget.
    EXPECT_NE(TrpzDocCopier::Instance().Find(QStringLiteral("rpz_deals")), nullptr);
}

// --- the registry ---

TEST_F(RpzUnloaderTest, RegistryRowsThirtyToThirtyNineTakeTheRepositoryFactories)
{
    TUnloaderHooks hooks;
    hooks.Fill(QStringLiteral("RegisterRpzUnloaders"), RpzUnloaderFactories());
    const TUnloaderCollection registry(hooks.Apply(UnloaderRegistrationTable()));
    QStringList rows;
    // Items counts from 0, so the indexes 29 to 38 are the rows thirty to thirty-nine.
    for (int i = 29; i < 39; ++i)
        rows << registry.Items(i).DocType;
    EXPECT_EQ(rows.join(QLatin1Char(',')),
              QStringLiteral("MA_REG_REQUEST,REPO_REG_REQUEST,SWAPCURRENCY_REG_REQUEST,CLT_MA_TRADE_STATUS_ADVICE,"
                             "MA_TRADE_STATEMENT_REQUEST,REPO_MOD_REQUEST,SWAPCURRENCY_MOD_REQUEST,CLEAR_OFF_MARKET,"
                             "CONTRACT_INFORMATION_LIST,STATUS_ADVICE"));
    std::unique_ptr<TCustomDocUnloader> unloader;
    // The type is given in small letters and still found, so its letter case does not count.
    ASSERT_TRUE(registry.FindByTypeVersion(QStringLiteral("ma_reg_request"), QStringLiteral("1.0"), 355, unloader));
    EXPECT_EQ(unloader->ClassName(), QStringLiteral("TrpzRF002Unloader"));
    // Two order types lead to the same converter; the pointer is emptied each time so that an
    // earlier result cannot pass for a new one.
    for (int orderType : {355, 356}) {
        unloader.reset();
        ASSERT_TRUE(registry.FindByOrderType(orderType, unloader)) << orderType;
        EXPECT_EQ(unloader->ClassName(), QStringLiteral("TrpzRF002Unloader"));
    }
    // The version is compared as text: 1 is not 1.0.
    EXPECT_FALSE(registry.FindByTypeVersion(QStringLiteral("MA_REG_REQUEST"), QStringLiteral("1"), 355, unloader));

    // a written questionnaire is taken back by its converter
    const int doc = AddRpzDoc();
    FillQuestionnaire(doc);
    const QString file = WriteRf002(doc, QStringLiteral("registry.xml"));
    // Closes the circle: the text written by the converter has to be enough for the registry to
    // choose that converter again.
    ASSERT_TRUE(registry.FindByFile(file, unloader));
    EXPECT_EQ(unloader->ClassName(), QStringLiteral("TrpzRF002Unloader"));
}

// The program's writer asks the registry by the descriptor's template name and
// the document's format version (its document version's schema).
TEST_F(RpzUnloaderTest, ProgramsWriterWritesTheQuestionnaireThroughTheRegistry)
{
    TUnloaderHooks hooks;
    hooks.Fill(QStringLiteral("RegisterRpzUnloaders"), RpzUnloaderFactories());
    const TUnloaderCollection registry(hooks.Apply(UnloaderRegistrationTable()));
    // The registry is local to this test, so the earlier collection has to be put back before it
    // goes out of scope.
    const TUnloaderCollection* previous = SetDocToXMLUnloaders(&registry);
    const int doc = AddRpzDoc();
    // AddRpzDoc leaves both ids unset, and the writer needs them to find the template name and the
    // format version.
    Bound(QStringLiteral("update repozit_docs set order_desc_id = 355, doc_version_id = 66 where doc_id = ?"), {doc});
    FillQuestionnaire(doc);
    const QString file = m_dir.file(QStringLiteral("program.xml"));
    // The error is caught as text so that the earlier collection is restored even when the writing
    // fails; it is asserted after that.
    const QString error = ErrorOf([&] { DocToXMLFile(doc, file, false, QStringLiteral("XML")); });
    SetDocToXMLUnloaders(previous);
    ASSERT_EQ(error, QStringLiteral("(no error)"));
    EXPECT_EQ(SchemaVerdict(file, 14), QStringLiteral("(valid)"));
    // The way through the registry must give the same text as the converter used directly.
    EXPECT_EQ(Body(file), Body(WriteRf002(doc, QStringLiteral("direct.xml"))));
}

// --- lookups ---

TEST_F(RpzUnloaderTest, DocumentOrderTypeIsFoundThroughItsBodyRows)
{
    const int repo = AddRpzDoc();
    // A row with nothing but doc_id is enough, since the type is found by which body table has a
    // row for the document.
    Bound(QStringLiteral("insert into rpz_repo_request (doc_id) values (?)"), {repo});
    // The expected type is read from order_descriptors; min settles on one if several descriptors
    // share the table.
    EXPECT_EQ(GetRepozitDocOrderType(repo),
              Bound(QStringLiteral("select min(order_type_id::text) from order_descriptors "
                                   "where body_table = 'rpz_repo_request'"))
                  .toString());
    // Two empty answers would also be equal above, so the type is checked for content too.
    EXPECT_FALSE(GetRepozitDocOrderType(repo).isEmpty());
    const int ma = AddRpzDoc();
    FillQuestionnaire(ma);
    EXPECT_EQ(GetRepozitDocOrderType(ma), QStringLiteral("RF002"));
    // A header row without a body row gives an empty type, not an error.
    EXPECT_EQ(GetRepozitDocOrderType(AddRpzDoc()), QString());
    EXPECT_TRUE(RepozitDocBodyTables().contains(QStringLiteral("rpz_ma_reg_request"), Qt::CaseInsensitive));
    // Status advices are kept out of the list of body tables, so a row in such a table cannot
    // decide a document's type.
    for (const QString& table : RepozitDocBodyTables())
        EXPECT_FALSE(table.contains(QStringLiteral("status_advice"), Qt::CaseInsensitive)) << table.toStdString();
}

TEST_F(RpzUnloaderTest, SmallLookupsAnswerTheirDefaultsWithoutARow)
{
    const int doc = AddRpzDoc();
    EXPECT_EQ(GetRepozitMsgAction(doc), QStringLiteral("NEWM"));
    // A document without a header row gives the text -1, not an empty string.
    EXPECT_EQ(GetRepozitMsgAction(AddDocument(QStringLiteral("REPOZIT"))), QStringLiteral("-1"));
    // The lookup takes a whole query and puts the document id in for :P0.
    EXPECT_TRUE(DocRowExists(QStringLiteral("select 1 from repozit_docs where doc_id = :P0"), doc));
    EXPECT_FALSE(DocRowExists(QStringLiteral("select 1 from rpz_ma_reg_request where doc_id = :P0"), doc));
    EXPECT_EQ(TRepozitAnketaDoc::GetRegisterDocId(doc), -1);
    // Only a row in repozit_ankets ties a document to its register document; before that the
    // answer is the number -1.
    const int anketa = AddDocument(QStringLiteral("REPOZIT"));
    Bound(QStringLiteral("insert into repozit_ankets (doc_id, register_doc_id) values (?, ?)"), {anketa, doc});
    EXPECT_EQ(TRepozitAnketaDoc::GetRegisterDocId(anketa), doc);
}

TEST_F(RpzUnloaderTest, QuestionnaireChangesFollowTheirTables)
{
    // 355, 377 and 385 are changed by a document of their own type, while 357 goes to 361 and 359
    // to 363. The purpose is looked up by the change type, not by the questionnaire's.
    const struct
    {
        int anketa;
        int change;
        const char* purpose;
    } cases[] = {{355, 355, "RERE"}, {357, 361, "RERE"}, {359, 363, "RERE"}, {377, 377, "REGI"}, {385, 385, "RERE"}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetAnketaChangeOrderType(c.anketa), c.change);
        EXPECT_EQ(GetAnketaChangePurpose(c.change), QLatin1String(c.purpose));
    }
    // 361 is a change type and no questionnaire, and 357 below is the reverse, so each lookup must
    // refuse the other's values with its own message.
    EXPECT_EQ(ErrorOf([] { GetAnketaChangeOrderType(361); }),
              QStringLiteral("Не удалось определить тип документа на изменение анкеты"));
    EXPECT_EQ(ErrorOf([] { GetAnketaChangePurpose(357); }),
              QStringLiteral("Не удалось определить назначение документа на изменение анкеты"));
}

TEST_F(RpzUnloaderTest, DictionaryListsGiveCodeAndTextAfterAnOptionalEmptyEntry)
{
    // Both lists start with an old entry to show that filling them replaces their content.
    QStringList items{QStringLiteral("stale")};
    QStringList values{QStringLiteral("stale")};
    FillRepozitDictLists(items, values, QStringLiteral("match_type_et"), true);
    ASSERT_GE(values.size(), 2);
    EXPECT_EQ(items.first(), QString());
    EXPECT_EQ(values.first(), QString());
    EXPECT_EQ(values.size(), items.size());
    EXPECT_TRUE(values.contains(QStringLiteral("MATH")));
    // The two lists run in parallel: the position of a code in values is the position of its text
    // in items.
    const int math = int(values.indexOf(QStringLiteral("MATH")));
    EXPECT_TRUE(items.at(math).startsWith(QStringLiteral("MATH - "))) << items.at(math).toStdString();
    // Without the leading empty entry the query's one row is all that remains, so the entries of
    // the first fill are gone too.
    FillCodeLists(items, values, QStringLiteral("select 'X' as code, 'Икс' as display_value"), false);
    EXPECT_EQ(items, QStringList{QStringLiteral("X - Икс")});
    EXPECT_EQ(values, QStringList{QStringLiteral("X")});
}

// The stored print form shows the header and the questionnaire with the
// parties' codes and names.
TEST_F(RpzUnloaderTest, PrintFormShowsTheHeaderAndTheQuestionnaireWithTheirNames)
{
    const int doc = AddRpzDoc(QStringLiteral("MSG-PRINT"), QStringLiteral("PARTY2CODE02"));
    FillQuestionnaire(doc);
    const QString file = WriteRf002(doc, QStringLiteral("print.xml"));
    // The template is stored as bytes and decoded as UTF-8; it comes from the database, so the
    // test covers the form the program itself uses.
    const QString xsl = QString::fromUtf8(
        Bound(QStringLiteral("select rpt_template from rpt_templates where print_form_id = 91")).toByteArray());
    // Shows a missing or different template here, before the transformation fails in a less
    // telling way.
    ASSERT_TRUE(xsl.contains(QStringLiteral("MA_REG_REQUEST"))) << xsl.left(200).toStdString();
    TXMLDocHelper xml;
    xml.LoadFromFile(file, true);
    // The form is made from the written message, which has dates as 2024-03-01 and must show them
    // as 01.03.2024.
    const QString html = xml.TransformWithXSL(xsl);
    for (const char* text :
         {"Анкета генерального соглашения № MSG-PRINT от 01.03.2024", "NDC000000000 НРД", "RPZSENDER001 ООО «Отправитель»",
          "<td>PARTY2CODE02 АО Вторая</td>", "<td>NONREF</td>", "<td>15.01.2024</td>", "Примерные условия НАУФОР",
          "<td>PARTY1CODE01 АО Первая</td>", "<td>REF-7</td>", "<td>Party1</td>"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << text << "\n" << html.toStdString();
    // The reporters appear in person_id order, 9003 before 9004, although they were inserted the
    // other way round.
    EXPECT_LT(html.indexOf(QStringLiteral("<td>REPO</td>")), html.indexOf(QStringLiteral("<td>SWAP</td>")));
}

// A stored scan name that would lead out of the copies' folder is refused
// before anything is written there.
TEST_F(RpzUnloaderTest, CopyBodyRefusesAScanNameWithAFolderPart)
{
    const int source = AddRpzDoc();
    // The name goes straight into the files table, past the check made when a message is loaded,
    // so the copying has to check it itself.
    AddScan(source, QStringLiteral("../outside.pdf"), QByteArray("body"));
    const int copy = AddDocument(QStringLiteral("REPOZIT"));
    // The refused name has to be quoted in the error.
    EXPECT_TRUE(ErrorOf([&] { Rf002()->CopyBody(source, copy); }).contains(QStringLiteral("../outside.pdf")));
    // No such file may appear beside the copies' folder or in the test's own folder, and the check
    // after these finds no working folder left behind.
    EXPECT_FALSE(QFile::exists(StoreTempDir() + QStringLiteral("../outside.pdf")));
    EXPECT_FALSE(QFile::exists(m_dir.file(QStringLiteral("outside.pdf"))));
    EXPECT_TRUE(QDir(StoreTempDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).filter(QStringLiteral("RPZT_COPY")).isEmpty());
}

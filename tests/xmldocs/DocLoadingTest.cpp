// Loading XML files as documents on the chain's database: what each kind of
// file becomes, what is refused, and that a refusal leaves nothing behind.

#include "XmlDocsTestSupport.h"

#include "core/Clock.h"
#include "core/data/DBLib.h"
#include "core/startup/Login.h"
#include "documents/iso/ISOMessages.h"
#include "documents/iso/ISONotificationManager.h"
#include "documents/ports/DocLoader.h"
#include "documents/ports/XsdFileCheck.h"
#include "unloaders/ISOSourceXML.h"
#include "unloaders/UnloaderCollection.h"
#include "xml/LoadExceptions.h"
#include "xml/docs/DocLoaderPorts.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Stands in for a format's unloader: accepts a file by its root element alone
// and records what it was asked to load.
class TRecordingUnloader : public TCustomDocUnloader
{
public:
    using TCustomDocUnloader::TCustomDocUnloader;
    // Looks for "<" followed by the document type anywhere in the file's bytes, without parsing
    // it. A file that cannot be opened is not accepted.
    bool IsMyFile(const QString& fileName) const override
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("<" + DocType().toUtf8());
    }
    // The base implementation runs first and the call is noted after it, so a load that throws in
    // the base leaves no entry. An entry reads "type document version", for example "SPCEX_DOC 12
    // 34", with 0 as the version when the document is an order.
    void LoadFromFile(const QString& fileName, int docId, int tranzitDocId) override
    {
        TCustomDocUnloader::LoadFromFile(fileName, docId, tranzitDocId);
        Calls << QStringLiteral("%1 %2 %3").arg(DocType()).arg(docId).arg(tranzitDocId);
    }
    void CopyBody(int, int) override {}
    // Static because the unloaders are made by the registry's factory and a test never holds one.
    // The list outlives a test, so SetUp() empties it.
    static QStringList Calls;
};
QStringList TRecordingUnloader::Calls;

// Gives the rows of the test registry one class and one factory; they differ in number and in the
// document type, which is also the root element the unloader recognises.
TUnloaderRegistration Registration(int no, const char* docType)
{
    TUnloaderRegistration row;
    row.No = no;
    row.ClassName = QStringLiteral("TRecordingUnloader");
    row.DocType = QLatin1String(docType);
    row.Factory = MakeUnloader<TRecordingUnloader>;
    return row;
}

// The schema of the statement of holdings used wherever a test validates one.
const QByteArray kHoldingsXsd =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"STATEMENT_OF_HOLDINGS\">"
    "<xs:complexType><xs:sequence><xs:element name=\"version\" type=\"xs:string\"/><xs:element name=\"header\">"
    "<xs:complexType><xs:sequence><xs:element name=\"doc_num\" type=\"xs:string\"/><xs:element name=\"doc_date\">"
    "<xs:complexType><xs:sequence><xs:element name=\"date\" type=\"xs:date\"/></xs:sequence></xs:complexType>"
    "</xs:element></xs:sequence></xs:complexType></xs:element><xs:element name=\"issuer\" minOccurs=\"0\">"
    "<xs:complexType><xs:sequence><xs:element name=\"name\" type=\"xs:string\"/></xs:sequence></xs:complexType>"
    "</xs:element><xs:element name=\"end_date\" type=\"xs:date\" minOccurs=\"0\"/></xs:sequence></xs:complexType>"
    "</xs:element></xs:schema>";

// The document version of the statement of holdings in format FCDR_17_02.
constexpr int kHoldingsVersion = 1520;

QString Holdings(const QString& number, const QString& endDate = QStringLiteral("2024-02-29"))
{
    // The end date is put in as given, so a test can break the schema's xs:date with a text such
    // as "29.02.2024" while the rest of the file stays valid. The version is what leads the loader
    // to the descriptor and to the schema.
    return QStringLiteral("<STATEMENT_OF_HOLDINGS><version>FCDR_17_02</version><header><doc_num>%1</doc_num>"
                          "<doc_date><date>2024-03-01</date></doc_date></header><issuer><name>ПАО «Эмитент»</name>"
                          "</issuer><end_date>%2</end_date></STATEMENT_OF_HOLDINGS>")
        .arg(number, endDate);
}

QString Batch(const QString& type, const QString& number, const QString& body, const QString& version = QString(),
              const QString& header = QString())
{
    // All five texts go into one arg() call, which replaces the markers in a single pass, so a
    // "%1" inside a body would stay as it is. A null version leaves the attribute out altogether,
    // while a blank one writes version=" ", and the loader is tested with both.
    return QStringLiteral("<Batch><Documents_amount>1</Documents_amount><Document%1><ORDER_HEADER><deposit_c>DEP"
                          "</deposit_c><contrag_c>CTR</contrag_c><contr_d_id>%2</contr_d_id><createdate>2024-03-01"
                          "</createdate><order_t_id>%3</order_t_id>%4</ORDER_HEADER>%5</Document></Batch>")
        .arg(version.isNull() ? QString() : QStringLiteral(" version=\"%1\"").arg(version), number, type, header, body);
}

// A repository message of the chain's descriptor 801 (CM021, FpML 4.3).
QString Repository(const QString& messageId, const QString& attachment = QString(),
                   const QString& correlation = QStringLiteral("C-1"))
{
    // A null attachment leaves out the whole documentation block, so the message names no PDF at
    // all. The message number and the correlation together identify a message in the duplicate
    // check, which is why both can be set.
    return QStringLiteral("<nonpublicExecutionReport><header><messageId>%1</messageId><sentBy>MC0001200000</sentBy>"
                          "<sendTo>KVB000000000</sendTo><creationTimestamp>2024-03-01T10:00:00</creationTimestamp>"
                          "<ImplementationSpecification><version>4.3</version></ImplementationSpecification></header>"
                          "<correlationId>%2</correlationId><trade><fxSwap/>%3</trade>"
                          "<party id=\"Sender\"><partyId>MC0001200000</partyId></party></nonpublicExecutionReport>")
        .arg(messageId, correlation,
             attachment.isNull() ? QString()
                                 : QStringLiteral("<documentation><attachment><name>%1</name></attachment>"
                                                  "</documentation>")
                                       .arg(attachment));
}

// The business application header of an ISO file.
QString AppHdr(const QString& service, const QString& number = QStringLiteral("BM-1"))
{
    // The markers are filled as number first, service second, the reverse of the parameters. The
    // sender stands in Fr and the receiver in To; the loader takes the order's two parties from
    // them.
    return QStringLiteral("<AppHdr><Fr><OrgId><Id><OrgId><Othr><Id>MC0001200000</Id></Othr></OrgId></Id></OrgId></Fr>"
                          "<To><OrgId><Id><OrgId><Othr><Id>NDC000000000</Id></Othr></OrgId></Id></OrgId></To>"
                          "<BizMsgIdr>%1</BizMsgIdr><MsgDefIdr>seev.004.001.06</MsgDefIdr><BizSvc>%2</BizSvc>"
                          "<CreDt>2024-05-20T08:00:00Z</CreDt></AppHdr>")
        .arg(number, service);
}

// Gives each test a database with a known operation mode and a schema for the statement of
// holdings, a registry of recording unloaders, and a temporary folder for the files to load.
// Load() writes a text to a file and loads it; Row() and Written() then read back what reached the
// tables.
class DocLoadingTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        // The base class may have skipped the test or failed, and a return from its SetUp() does
        // not end this one. Nothing below may run without the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The registry is shared by the whole program, so the previous one is remembered and put
        // back in TearDown(); this one is a member and dies with the fixture.
        m_previousUnloaders = SetDocToXMLUnloaders(&m_registry);
        TRecordingUnloader::Calls.clear();
        // The mode is set for every test, since the loader refuses some order types depending on
        // it.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OPERMODE"), QStringLiteral("USER"));
        // The schema is found through the document version, the same link the loader follows, so
        // its stored text is replaced by the short one that fits the files built by Holdings().
        Bound(QStringLiteral("update xml_schemas set xml_schema = ? where xml_schema_id = "
                             "(select xml_schema_id from doc_versions where doc_version_id = ?)"),
              {kHoldingsXsd, kHoldingsVersion});
    }
    void TearDown() override
    {
        SetDocToXMLUnloaders(m_previousUnloaders);
        // One test switches automation on to lift the check of characters in order numbers; the
        // switch is not part of the database and has to be reset here.
        SetAutomationStart(false);
        CountersXmlDocsTest::TearDown();
    }

    // A second call with the same name overwrites the first file. The text reaches the disk when
    // the QFile is destroyed on return, so the path is ready to be read by the caller.
    QString Write(const QString& text, const QString& name = QStringLiteral("in.xml"))
    {
        QFile file(m_dir.file(name));
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        return file.fileName();
    }
    int Load(const QString& text, bool denyDuplicates = false, const QString& orderType = QString())
    {
        // The unknown status leaves the choice to the loader, which stores an order loaded this
        // way as IMPORT. The file is in.xml each time, and that name shows up in the stored file
        // rows.
        return LoadDocFromXMLFile(Write(text), denyDuplicates, TDocStatus::dsUnknown, orderType);
    }

    // Every table a load writes, as one text.
    QString Written() { return TablesDigest({"documents", "s_change_log", "orders", "tranzit_docs", "tranzit_doc_add_fields", "rpz2_docs", "files", "doc_file", "tranzit_files_dtl"}); }

    // The descriptor reads its bodies by a template of the test's own (and is active).
    void BindTemplate(int orderDescId, const QString& version, const QString& text)
    {
        // The template's code is built from the descriptor's number, so one test can bind several
        // descriptors without a clash of names.
        const int id = AddTemplate(QStringLiteral("T_LOAD_%1").arg(orderDescId), version, text);
        Bound(QStringLiteral("update order_descriptors set xml_template_id = ?, isactive = 'Y' where order_desc_id = ?"),
              {id, orderDescId});
    }

    // The id is the statement's single parameter. Several columns are usually joined with '|' in
    // the SQL, so that one comparison covers them all; as concat_ws() skips nulls, columns that
    // may be null are wrapped in coalesce().
    QString Row(const QString& sql, int id) { return Bound(sql, {id}).toString(); }

    // The first two types are loaded through their unloader in the tests below. The third makes
    // the list of owners known to the registry, although a version of it with an active transit
    // descriptor goes another way.
    TUnloaderCollection m_registry{{Registration(1, "SPCEX_DOC"), Registration(2, "IdentificationVerificationRequest"),
                                    Registration(3, "REGISTER_OF_SHAREHOLDERS")}};
    const TUnloaderCollection* m_previousUnloaders = nullptr;
};

TEST_F(DocLoadingTest, AnOrderIsStoredWithItsHeaderBodyAndJournal)
{
    // The marker <#sec_c> ties the element of that name to the column sec_c of the body table,
    // which is how S1 gets into order10.
    BindTemplate(123, QStringLiteral("1"), QStringLiteral("<MF010><#sec_c></MF010>"));
    const int doc = Load(Batch(QStringLiteral("13/0"), QStringLiteral("N-1"), QStringLiteral("<MF010><sec_c>S1</sec_c></MF010>"),
                               QString(), QStringLiteral("<execute_dt>2024-03-02 10:20:30</execute_dt>")));
    // The document's date comes from createdate, which has no time, hence midnight. The loader
    // adds the rest itself: the status IMPORT and the two flags for unread and not created by the
    // user.
    EXPECT_EQ(Row(QStringLiteral("select concat_ws('|', doc_type, doc_num, doc_status, keep_status, doc_read, user_created, "
                                 "to_char(doc_date, 'YYYY-MM-DD HH24:MI')) from documents where doc_id = ?"),
                  doc),
              QStringLiteral("ORDER|N-1|IMPORT|WORK|N|N|2024-03-01 00:00"));
    // execute_dt keeps its time to the second. The file has no expiry date, so that column is null
    // and coalesce() turns it into the "-" seen in the expected text.
    EXPECT_EQ(Row(QStringLiteral("select concat_ws('|', order_desc_id, deposit_c, contrag_c, contr_d_id, "
                                 "to_char(execute_dt, 'YYYY-MM-DD HH24:MI:SS'), coalesce(expirat_dt::text, '-'), created_by) "
                                 "from orders where doc_id = ?"),
                  doc),
              QStringLiteral("123|DEP|CTR|N-1|2024-03-02 10:20:30|-|%1").arg(userId));
    EXPECT_EQ(Row(QStringLiteral("select sec_c from order10 where doc_id = ?"), doc), QStringLiteral("S1"));
    EXPECT_EQ(Row(QStringLiteral("select count(*) from s_change_log where doc_id = ? and event_id = 'CREATEDOC'"), doc),
              QStringLiteral("1"));
}

// Every refusal, before or after the first rows were written, leaves every
// table as it was.
TEST_F(DocLoadingTest, RefusalsLeaveEveryTableAsItWas)
{
    // The template also asks for a column that order10 does not have. The last case fills that
    // element, so it gets past the header checks and fails while the body is being stored.
    BindTemplate(123, QStringLiteral("1"), QStringLiteral("<MF010><#sec_c><#nope></MF010>"));
    // Builds a path that leaves the temporary folder and comes back into it, so it leads to the
    // scan.pdf written below. The file exists, and the refusal is therefore due to the folder in
    // the name and not to a missing file.
    const QString folderPart = QStringLiteral("../") + QFileInfo(m_dir.file(QStringLiteral("x"))).dir().dirName()
                               + QStringLiteral("/scan.pdf");
    Write(QStringLiteral("%PDF"), QStringLiteral("scan.pdf"));
    const struct
    {
        QString xml;
        bool validate;
        QString error; // a trailing "*": the message begins so
    } cases[] = {
        {QStringLiteral("<Batch><Document></Batch>"), false, QStringLiteral("Некорректный xml-документ. (*")},
        {QStringLiteral("<Batch><Documents_amount>2</Documents_amount></Batch>"), false,
         QStringLiteral("Не поддерживается загрузка нескольких поручений из одного документа (файла)")},
        {QStringLiteral("<Batch><Documents_amount>1</Documents_amount></Batch>"), false,
         QStringLiteral("Неправильный формат документа - нет элемента <Document>")},
        {QStringLiteral("<Batch><Documents_amount>1</Documents_amount><Document/></Batch>"), false,
         QStringLiteral("Неправильный формат документа - нет элемента <ORDER_HEADER>")},
        {QStringLiteral("<Batch><Documents_amount>1</Documents_amount><Document><MF036/><ORDER_HEADER/></Document></Batch>"),
         false,
         QStringLiteral("В загружаемом документе ожидался блок [ORDER_HEADER], а получен [MF036].\rВозможно следует "
                        "изменить порядок блоков в xml файле, чтобы он соответствовал формату.")},
        {QStringLiteral("<Batch><Documents_amount>1</Documents_amount><Document><ORDER_HEADER><contr_d_id>1</contr_d_id>"
                        "</ORDER_HEADER></Document></Batch>"),
         false, QStringLiteral("Неправильный формат документа - Не удалось определить тип документа, отсутствует поле <order_t_id>")},
        {Holdings(QStringLiteral("H-1"), QStringLiteral("29.02.2024")), true,
         QStringLiteral("Документ не прошел проверку на соответствие формату.\r\nСтрока: 1; Символ: *")},
        {Repository(QStringLiteral("M-1"), folderPart), false,
         QStringLiteral("Недопустимое имя файла вложения «%1»").arg(folderPart)},
        {Repository(QStringLiteral("M-1"), QStringLiteral("/etc/passwd")), false,
         QStringLiteral("Недопустимое имя файла вложения «/etc/passwd»")},
        {Batch(QStringLiteral("13/0"), QStringLiteral("N-1"), QStringLiteral("<MF010><sec_c>S1</sec_c><nope>1</nope></MF010>")),
         false, QStringLiteral("Тег: nope\r\nОшибка: Поле с именем \"nope\" в таблице не найдено")},
    };
    // One digest serves all cases: each has to restore the same state, so a row left by an earlier
    // case would also show up in the later ones.
    const QString before = Written();
    for (const auto& c : cases) {
        // Validation is switched on for the one case that needs a schema fault; the others have to
        // be refused by the loader's own checks.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("VALIDATE_AT_LOADING"), c.validate ? "YES" : "NO");
        const QString error = ErrorOf([&] { Load(c.xml); });
        // For a message whose ending comes from the XML parser, the trailing "*" is cut off and
        // the beginning alone is compared.
        if (c.error.endsWith(QLatin1Char('*')))
            EXPECT_TRUE(error.startsWith(c.error.chopped(1))) << error.toStdString() << "\n" << c.xml.toStdString();
        else
            EXPECT_EQ(error, c.error) << c.xml.toStdString();
        EXPECT_EQ(Written(), before) << c.xml.toStdString();
        // Level 0 means that the refusal has also closed its transaction. An open one would hide
        // its rows in this session's rollback or swallow the next load.
        EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);
    }
}

TEST_F(DocLoadingTest, ASchemaFaultNamesItsLineAndElementAndSaysWhereToLookFurther)
{
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("VALIDATE_AT_LOADING"), QStringLiteral("YES"));
    // The line break puts the faulty element on the second line, so the expected 2 cannot be
    // mistaken for a default of 1. "вчера" is no xs:date, which makes end_date the element to be
    // named.
    const QString xml = Holdings(QStringLiteral("H-1")).replace(QStringLiteral("<end_date>"), QStringLiteral("\n<end_date>"))
                            .replace(QStringLiteral("2024-02-29"), QStringLiteral("вчера"));
    // The exception is caught here and not turned into text by ErrorOf(), because its line and
    // reason are read as fields.
    try {
        Load(xml);
        FAIL() << "loaded";
    } catch (const EValidateErorr& e) {
        EXPECT_EQ(e.Line, 2);
        EXPECT_TRUE(e.Reason.contains(QStringLiteral("end_date"))) << e.Reason.toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("\rДля анализа ошибок в XML документе используйте штатные средства."
                                                        "\rПодробнее об этом можно узнать в руководстве пользователя.")))
            << e.message().toStdString();
    }
}

TEST_F(DocLoadingTest, TheVersionIsTheDocumentsAttributeElseTheNewestActiveTemplateOfTheType)
{
    BindTemplate(123, QStringLiteral("1"), QStringLiteral("<MF010><#sec_c></MF010>"));
    // A second, inactive descriptor of the type in version 2.
    const int id = AddTemplate(QStringLiteral("T_LOAD_2"), QStringLiteral("2"), QStringLiteral("<MF010><#base_on></MF010>"));
    // Descriptor 99123 has the same order type and body table as 123 but is inactive, so the two
    // differ in what the version lookup sees.
    Bound(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, isactive, xml_template_id) "
                         "values (99123, '13/0', 'order10', 'N', ?)"),
          {id});
    const QString body = QStringLiteral("<MF010><sec_c>S</sec_c><base_on>B</base_on></MF010>");
    const struct
    {
        QString version;
        int descriptor;
    } cases[] = {{QStringLiteral("2"), 99123}, {QStringLiteral(" "), 123}, {QString(), 123}};
    int n = 0;
    for (const auto& c : cases) {
        // The number grows with each case (V-1, V-2, V-3), so the three orders stay apart in the
        // database.
        const int doc = Load(Batch(QStringLiteral("13/0"), QStringLiteral("V-%1").arg(++n), body, c.version));
        EXPECT_EQ(Row(QStringLiteral("select order_desc_id from orders where doc_id = ?"), doc).toInt(), c.descriptor)
            << c.version.toStdString();
    }
}

TEST_F(DocLoadingTest, OrderTypesAreRefusedByOperationModeAndTheSettlementSetting)
{
    // Both types get a working template, so a refusal further down comes from the mode or the
    // setting and not from a missing format.
    BindTemplate(179, QStringLiteral("6"), QStringLiteral("<MF010><#sec_c></MF010>"));
    BindTemplate(510, QStringLiteral("1"), QStringLiteral("<MF18P><#sec_c></MF18P>"));
    const struct
    {
        const char* type;
        const char* version;
        const char* mode;
        bool suo;
        // Type 10 loads in the mode AUTOIE and is refused in USER and ONLINE. Type 18/PAR depends
        // on the setting: in the same mode USER it loads with it and is refused without it. Type
        // 05 is refused even with AUTOIE and the setting on.
        bool loads;
    } cases[] = {
        {"10", "6", "AUTOIE", false, true}, {"10", "6", "USER", false, false},  {"10", "6", "ONLINE", false, false},
        {"18/PAR", "1", "USER", true, true}, {"18/PAR", "1", "USER", false, false}, {"05", "1", "AUTOIE", true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OPERMODE"), QLatin1String(c.mode));
        // The setting is written for each case, because the value of the previous case would
        // otherwise still be in force.
        ParamStore()->SetPBNB(QStringLiteral("ENABLE_SUO"), c.suo);
        const QString type = QLatin1String(c.type);
        // The block's name has to match the root of the template bound to the type: MF010 for type
        // 10 and MF18P for the other. Type 05 gets the latter too, which does not matter as it is
        // refused because of its type.
        const QString body = type == QLatin1String("10") ? QStringLiteral("<MF010><sec_c>S</sec_c></MF010>")
                                                         : QStringLiteral("<MF18P><sec_c>S</sec_c></MF18P>");
        // The path is kept because the refusal quotes it, so the expected message can be put
        // together from the same variable.
        const QString file = Write(Batch(type, QStringLiteral("M-%1").arg(++n), body, QLatin1String(c.version)));
        const QString error = ErrorOf([&] { LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString()); });
        EXPECT_EQ(error, c.loads ? QStringLiteral("(no error)")
                                 : QStringLiteral("Файл «%1» с документом типа %2 не загружен в ПО ТАЛВ, так как формат "
                                                  "данного сообщения не поддерживается ПО ТАЛВ.")
                                       .arg(file, type))
            << c.type << " " << c.mode << " " << c.suo;
    }
}

TEST_F(DocLoadingTest, IsoOrdersAreRefusedOrLookedUpByTheirBusinessService)
{
    // CA021 is the business service in the header; the message names it as the document type,
    // where a plain order would show its order type.
    const QString refused = Write(QStringLiteral("<MeetingInstruction>%1<Document/></MeetingInstruction>")
                                      .arg(AppHdr(QStringLiteral("CA021"))));
    EXPECT_EQ(ErrorOf([&] { LoadDocFromXMLFile(refused, false, TDocStatus::dsUnknown, QString()); }),
              QStringLiteral("Файл «%1» с документом типа CA021 не загружен в ПО ТАЛВ, так как формат данного сообщения "
                             "не поддерживается ПО ТАЛВ.")
                  .arg(refused));

    // The service AC023 leads to descriptor 272, while the root element is what the recording
    // unloader recognises as its own.
    const int doc = Load(QStringLiteral("<IdentificationVerificationRequest>%1<Document/></IdentificationVerificationRequest>")
                             .arg(AppHdr(QStringLiteral("AC023"), QStringLiteral("AC-1"))));
    // The receiver in To becomes deposit_c, the sender in Fr becomes contrag_c, and the number of
    // the business message becomes the order's number.
    EXPECT_EQ(Row(QStringLiteral("select concat_ws('|', order_desc_id, deposit_c, contrag_c, contr_d_id) from orders "
                                 "where doc_id = ?"),
                  doc),
              QStringLiteral("272|NDC000000000|MC0001200000|AC-1"));
    // The body is handed to the unloader with the new document's id and a version of 0, since an
    // order has no transit version.
    EXPECT_EQ(TRecordingUnloader::Calls, QStringList{QStringLiteral("IdentificationVerificationRequest %1 0").arg(doc)});
}

TEST_F(DocLoadingTest, OrderNumbersAreCheckedForDuplicatesAndCharacters)
{
    BindTemplate(123, QStringLiteral("1"), QStringLiteral("<MF010><#sec_c></MF010>"));
    const QString body = QStringLiteral("<MF010><sec_c>S</sec_c></MF010>");
    const QString order = Batch(QStringLiteral("13/0"), QStringLiteral("D-1"), body);
    Load(order, true);
    // The same file is loaded a second time, so number and date both agree with the stored order.
    // The check depends on the flag: without it, the next load stores the order again.
    EXPECT_EQ(ErrorOf([&] { Load(order, true); }),
              QStringLiteral("Документ с таким номером и датой формирования уже есть в базе данных"));
    EXPECT_EQ(ErrorOf([&] { Load(order, false); }), QStringLiteral("(no error)"));

    // The slash is not among the permitted characters. The refusal applies to a normal start of
    // the program; under automation the same file is accepted and the number is stored unchanged.
    const QString slashed = Batch(QStringLiteral("13/0"), QStringLiteral("D/2"), body);
    EXPECT_EQ(ErrorOf([&] { Load(slashed); }),
              QStringLiteral("Исходящий номер документа может содержать только следующие символы: \r"
                             "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()'+:?\r\n"));
    SetAutomationStart(true);
    EXPECT_EQ(Row(QStringLiteral("select doc_num from documents where doc_id = ?"), Load(slashed)), QStringLiteral("D/2"));
}

TEST_F(DocLoadingTest, ATransitNumberOfMoreThan35CharactersIsRefused)
{
    // Tests the limit from both sides: 36 characters are refused, 35 are stored in full, which the
    // length read back from the table confirms.
    EXPECT_EQ(ErrorOf([&] { Load(Holdings(QString(36, QLatin1Char('7')))); }),
              QStringLiteral("Исходящий номер документа не может быть больше 35 символов"));
    const int doc = Load(Holdings(QString(35, QLatin1Char('7'))));
    EXPECT_EQ(Row(QStringLiteral("select length(doc_num) from documents where doc_id = ?"), doc), QStringLiteral("35"));
}

TEST_F(DocLoadingTest, ATransitFileWithoutBodyTableIsStoredAsItsFileWithItsAdditionalFields)
{
    const int doc = Load(Holdings(QStringLiteral("H-1")));
    // A document can have several transit versions, so the current one is asked for; the file and
    // the additional fields hang on its id and not on the document's.
    const int version =
        Row(QStringLiteral("select tranzit_doc_id from tranzit_docs where doc_id = ? and is_current = 'Y'"), doc).toInt();
    // The number and date come from the file's header and the document version from its version
    // element. The conversation id is generated, so just its length of 36 can be compared.
    EXPECT_EQ(Row(QStringLiteral("select concat_ws('|', d.doc_type, d.doc_num, to_char(d.doc_date, 'YYYY-MM-DD'), "
                                 "t.order_desc_id, t.doc_version_id, t.store_in_kvb, t.encrypted, length(t.conversation_id)) "
                                 "from documents d join tranzit_docs t on t.doc_id = d.doc_id where d.doc_id = ?"),
                  doc),
              QStringLiteral("TRANZIT|H-1|2024-03-01|141|%1|Y|N|36").arg(kHoldingsVersion));
    // Follows the file from the document's link to the stored file and on to its transit details.
    // The name it will be sent under is generated too, so the query takes its first letter alone.
    EXPECT_EQ(Row(QStringLiteral("select concat_ws('|', f.file_name, f.file_type, f.compressed, df.relation_type, "
                                 "tf.tranzit_doc_id, left(tf.sendfilename, 1)) from doc_file df "
                                 "join files f on f.file_id = df.file_id join tranzit_files_dtl tf on tf.file_id = f.file_id "
                                 "where df.doc_id = ?"),
                  doc),
              QStringLiteral("in.xml|TRZT_PRM|Y|TRNZT_FILE|%1|W").arg(version));
    // The end date and issuer come from the file; it has no start date, so that column stays null
    // and is shown as "-".
    EXPECT_EQ(Row(QStringLiteral("select concat_ws('|', issuer_name, to_char(end_date, 'YYYY-MM-DD'), "
                                 "coalesce(start_date::text, '-')) from tranzit_doc_add_fields where tranzit_doc_id = ?"),
                  version),
              QStringLiteral("ПАО «Эмитент»|2024-02-29|-"));
    // Writing the document out again must give the bytes that were loaded, although the file is
    // stored compressed. Comparing UTF-8 bytes also covers the Cyrillic name and its quotation
    // marks.
    const QString written = m_dir.file(QStringLiteral("out.xml"));
    DocToXMLFile(doc, written, false, QStringLiteral("XML"));
    EXPECT_EQ(ReadFile(written), Holdings(QStringLiteral("H-1")).toUtf8());
}

TEST_F(DocLoadingTest, ValidationOfTransitFilesRunsOnlyWhenTheSettingSaysYes)
{
    // Not of the schema, yet loadable.
    const QString invalid =
        Holdings(QStringLiteral("H-1")).replace(QStringLiteral("</STATEMENT_OF_HOLDINGS>"), QStringLiteral("<extra/></STATEMENT_OF_HOLDINGS>"));
    const struct
    {
        const char* setting;
        // The setting is compared exactly: "YES" switches validation on, while "yes", "NO" and an
        // empty value leave it off, and the file with the extra element is loaded.
        bool loads;
    } cases[] = {{"YES", false}, {"yes", true}, {"NO", true}, {"", true}};
    for (const auto& c : cases) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("VALIDATE_AT_LOADING"), QLatin1String(c.setting));
        // Asks for the validation exception by type, so the case tells a schema fault from a load
        // that went through.
        EXPECT_EQ(ErrorOf<EValidateErorr>([&] { Load(invalid); }) == QLatin1String("(no error)"), c.loads) << c.setting;
    }
}

TEST_F(DocLoadingTest, TreasuryStatementsTakeTheirNumberFromTheCounterAndGoToTheTreasury)
{
    // The counter is read before the load, so the expected number is this value plus one. The
    // file's own FILE-1 must not be used.
    const QString before = GetCounterList()->GetCounter(QStringLiteral("TRZT_NUM"));
    const int doc = Load(QStringLiteral("<SPCEX_DOC version=\"2.0\"><DOC_NUM>FILE-1</DOC_NUM></SPCEX_DOC>"));
    const int version =
        Row(QStringLiteral("select tranzit_doc_id from tranzit_docs where doc_id = ?"), doc).toInt();
    EXPECT_EQ(Row(QStringLiteral("select doc_num from documents where doc_id = ?"), doc),
              QString::number(before.toInt() + 1));
    // The file carries no date, and the document gets today's. The comparison is made in the
    // database, so the clock that wrote the date also judges it.
    EXPECT_EQ(Row(QStringLiteral("select (doc_date::date = current_date)::text from documents where doc_id = ?"), doc),
              QStringLiteral("true"));
    // Recipient and contragent are both the treasury's code, although the file names neither, and
    // delivery is due the same day.
    EXPECT_EQ(Row(QStringLiteral("select concat_ws('|', recipient_code, contragent_code, (max_delivery_time = current_date)::text) "
                                 "from tranzit_docs where tranzit_doc_id = ?"),
                  version),
              QStringLiteral("TRROSKAZNA01|TRROSKAZNA01|true"));
    // Unlike an order, a transit document is passed on with its version id as well, so the last
    // number here is not 0.
    EXPECT_EQ(TRecordingUnloader::Calls, QStringList{QStringLiteral("SPCEX_DOC %1 %2").arg(doc).arg(version)});
}

TEST_F(DocLoadingTest, AnOwnerListGoesToTheTransitKindWhenAnActiveDescriptorHasItsVersion)
{
    const struct
    {
        const char* version;
        const char* outcome;
    } cases[] = {
        {"FCDR_13_01", "TRANZIT|335"},
        {"1.0", "ORDER|146"},
        // The registrar's list shares the template of version 3, and is active.
        {"3", "ORDER|503"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString xml =
            QStringLiteral("<REGISTER_OF_SHAREHOLDERS><version>%1</version><header><doc_num>R-%2</doc_num><doc_date><date>2024-03-01</date>"
                           "</doc_date></header><issuer><name>АО</name></issuer><record_date>2024-02-01</record_date>"
                           "</REGISTER_OF_SHAREHOLDERS>")
                .arg(QLatin1String(c.version))
                .arg(++n);
        QString outcome;
        // A refusal is turned into the outcome as well, so a failing case shows the loader's
        // message in place of a kind and a descriptor.
        try {
            const int doc = Load(xml);
            // A document has a row in one of the two joined tables, and coalesce() takes the
            // descriptor from whichever is there: "TRANZIT|335" or "ORDER|146".
            outcome = Row(QStringLiteral("select d.doc_type || '|' || coalesce(t.order_desc_id, o.order_desc_id) "
                                         "from documents d left join tranzit_docs t on t.doc_id = d.doc_id "
                                         "left join orders o on o.doc_id = d.doc_id where d.doc_id = ?"),
                          doc);
        } catch (const Exception& e) {
            outcome = e.message();
        }
        EXPECT_EQ(outcome, QLatin1String(c.outcome)) << c.version;
    }
    // Of the three files, the first alone became a transit document, so the additional fields read
    // here are its own.
    EXPECT_EQ(Scalar(QStringLiteral("select to_char(record_date, 'YYYY-MM-DD') || '|' || issuer_name "
                                    "from tranzit_doc_add_fields")),
              QStringLiteral("2024-02-01|АО"));
}

TEST_F(DocLoadingTest, RepositoryMessagesAreRefusedWhenDeactivatedWithoutTheirPdfOrRepeatingTheirChain)
{
    // The PDF is put into the folder from which the message is loaded, under the name given in the
    // attachment; the loader looks for it there.
    Write(QStringLiteral("%PDF"), QStringLiteral("scan.pdf"));
    const int doc = Load(Repository(QStringLiteral("M-1"), QStringLiteral("scan.pdf")));
    EXPECT_EQ(Row(QStringLiteral("select concat_ws('|', r.order_desc_id, r.doc_version_id, r.sent_by, r.send_to, "
                                 "r.correlation_id, d.doc_type, d.doc_num) from rpz2_docs r join documents d on d.doc_id = "
                                 "r.doc_id where r.doc_id = ?"),
                  doc),
              QStringLiteral("801|1481|MC0001200000|KVB000000000|C-1|REPOZIT2|M-1"));
    // Message and PDF are stored as two files of the same document and told apart by their type.
    // Ordering by type keeps the joined text stable.
    EXPECT_EQ(Row(QStringLiteral("select string_agg(f.file_type || ':' || f.file_name || ':' || df.relation_type, ',' "
                                 "order by f.file_type) from doc_file df join files f on f.file_id = df.file_id "
                                 "where df.doc_id = ?"),
                  doc),
              QStringLiteral("RPZT_PRM:in.xml:REPOZIT_FILE,RPZT_SCN:scan.pdf:REPOZIT_FILE"));

    // Taken after the first successful load, so it already includes that document; the four
    // refusals that follow must add nothing to it.
    const QString before = Written();
    // Number M-1 and chain C-1 both repeat the stored message. The next case uses M-2, so that it
    // gets past this check and is refused for its PDF.
    EXPECT_EQ(ErrorOf([&] { Load(Repository(QStringLiteral("M-1"), QStringLiteral("scan.pdf"))); }),
              QStringLiteral("Репозитарный документ с таким номером и уникальным кодом цепочки сообщений уже существует"));
    EXPECT_EQ(ErrorOf([&] { Load(Repository(QStringLiteral("M-2"), QStringLiteral("other.pdf"))); }),
              QStringLiteral("Наименование файла PDF не совпадает с наименованием, указанным в xml-документе."));
    // From here on descriptor 801 is inactive, which refuses any message of its kind. The text
    // names the last version that was active, 4.3.
    Exec(QStringLiteral("update order_descriptors set isactive = 'N' where order_desc_id = 801"));
    EXPECT_EQ(ErrorOf([&] { Load(Repository(QStringLiteral("M-3"))); }),
              QStringLiteral("Сообщение данного типа деактивировано. Последняя активная версия: 4.3"));
    // Adds a newer document version whose schema has no version number. The lookup now lands on
    // it, and the message has to say that the version is unknown.
    Exec(QStringLiteral("insert into xml_schemas (xml_schema_id, description, isactive) values (99001, 'no version', 'Y');"
                        "insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (99001, 801, 99001)"));
    EXPECT_EQ(ErrorOf([&] { Load(Repository(QStringLiteral("M-3"))); }),
              QStringLiteral("Сообщение данного типа деактивировано. Последняя активная версия: неизвестна"));
    // The descriptors, schemas and document versions changed above are not part of the digest, so
    // the test's own statements do not disturb the comparison.
    EXPECT_EQ(Written(), before);
}

TEST_F(DocLoadingTest, LoadingIntoAnExistingDocumentWritesOnlyItsVersionAndBody)
{
    int current = 0;
    // The document exists before the load; its id and that of its current version are what the
    // loader is told to write into.
    const int doc = AddTranzit(141, &current);
    // The whole row is cast to text, so a change in any column of the document would be noticed.
    const QString documents = Row(QStringLiteral("select d::text from documents d where doc_id = ?"), doc);
    EXPECT_EQ(LoadIntoExistingDoc(doc, current, Write(Holdings(QStringLiteral("H-9"))), QString()), doc);
    EXPECT_EQ(Row(QStringLiteral("select d::text from documents d where doc_id = ?"), doc), documents);
    // Each version is shown as its flag and its document version, with 0 for null. The older one
    // stays "N0", and the current one has taken over 1520 from the file.
    EXPECT_EQ(Row(QStringLiteral("select string_agg(is_current || coalesce(doc_version_id, 0), ',' order by tranzit_doc_id) "
                                 "from tranzit_docs where doc_id = ?"),
                  doc),
              QStringLiteral("N0,Y%1").arg(kHoldingsVersion));
    EXPECT_EQ(Row(QStringLiteral("select issuer_name from tranzit_doc_add_fields where tranzit_doc_id = ?"), current),
              QStringLiteral("ПАО «Эмитент»"));
    // Neither a stored file nor a journal entry is made, both of which a load as a new document
    // leaves behind.
    EXPECT_EQ(Row(QStringLiteral("select count(*) from doc_file where doc_id = ?"), doc), QStringLiteral("0"));
    EXPECT_EQ(Row(QStringLiteral("select count(*) from s_change_log where doc_id = ?"), doc), QStringLiteral("0"));
}

TEST_F(DocLoadingTest, TheProgramReachesTheLoaderAndTheCheckThroughTheDocumentModelsPorts)
{
    // The ports are shared by the whole program. They are emptied to show the error of an
    // unconnected loader, and the previous ones are kept to be put back at the end.
    IDocLoader* previousLoader = SetDocLoader(nullptr);
    IXsdFileCheck* previousCheck = SetXsdFileCheck(nullptr);
    const QString file = Write(Holdings(QStringLiteral("P-1")));
    EXPECT_EQ(ErrorOf([&] { DocLoader().LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString()); }),
              QStringLiteral("Загрузка документа из XML-файла (LoadDocFromXMLFile) не подключена к программе"));
    InstallDocLoaderPorts();
    // Here the caller gives a status, and it is stored as EDIT; with an unknown one the loader
    // would choose for itself.
    const int doc = DocLoader().LoadDocFromXMLFile(file, false, TDocStatus::dsEdit, QString());
    EXPECT_EQ(Row(QStringLiteral("select doc_status from documents where doc_id = ?"), doc), QStringLiteral("EDIT"));
    const QString xsd = m_dir.file(QStringLiteral("h.xsd"));
    QFile schema(xsd);
    ASSERT_TRUE(schema.open(QIODevice::WriteOnly));
    schema.write(kHoldingsXsd);
    // Closing writes the buffered text out; the check below opens the schema by its path and has
    // to find it complete.
    schema.close();
    EXPECT_EQ(ErrorOf([&] { XsdFileCheck().CheckXMLFileAgainstXSD(file, xsd); }), QStringLiteral("(no error)"));
    EXPECT_TRUE(ErrorOf<EValidateErorr>([&] {
                    // Write() uses in.xml again, so from this line on the path in file leads to
                    // the faulty P-2 and no longer to P-1.
                    XsdFileCheck().CheckXMLFileAgainstXSD(Write(Holdings(QStringLiteral("P-2"), QStringLiteral("x"))), xsd);
                }).startsWith(QStringLiteral("Документ не прошел проверку на соответствие формату.")));
    // A file that is no schema gives a message of its own, saying that the check could not be
    // made. It is written as bad.xsd, so it does not overwrite the document.
    EXPECT_TRUE(ErrorOf<EValidateErorr>([&] { XsdFileCheck().CheckXMLFileAgainstXSD(file, Write(QStringLiteral("<x/>"), "bad.xsd")); })
                    .startsWith(QStringLiteral("Нет возможности проверить документ на соответствие формату.\rОшибка:")));
    SetDocLoader(previousLoader);
    SetXsdFileCheck(previousCheck);
}

} // namespace

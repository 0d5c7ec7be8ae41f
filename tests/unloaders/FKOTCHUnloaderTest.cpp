// The Federal Treasury's statement of deposit accounts: its file written
// from the body row and the operations, checked against the format's schema,
// read back into new rows under the name the loader composes, and copied.

#include "ReestrTestSupport.h"

#include "documents/lookups/DocFormatLookups.h"
#include "unloaders/UnloaderCollection.h"
#include "xml/LoadExceptions.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QDir>
#include <QRegularExpression>

namespace {

constexpr int kStatement = 605;
// The document version of the statement's descriptor and schema.
constexpr int kDocVersion = 235;

// The sender's name, the statement's date and the document's date and time
// joined as the loader names a loaded statement.
const char kComposedName[] = "АО_Банк_Столица_2012_05_03_2012_05_04_10_15.xml";

} // namespace

class FKOTCHUnloaderTest : public ReestrTest
{
protected:
    void SetUp() override
    {
        ReestrTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Bound(QStringLiteral("delete from sql_descriptors where order_desc_id = 605 and sql_type = 'XML'"));
    }

    // A statement document; its current transit version in version.
    int AddStatement(int& version) { return AddRegistrarDoc(kStatement, kDocVersion, version); }

    // A body row with every column, as one loaded from a received file holds
    // it, and two operations.
    void FillStatement(int version)
    {
        Bound(QStringLiteral(
                  "insert into tranzit_4fkotch (tranzit_doc_id, doc_date, doc_ver, delivery_mode, delivery_confirmation, "
                  "doc_type, doc_name, sender_doc_id, sender_id, sender_name, receiver_id, receiver_name, part_code, "
                  "acc_owner, account, acc_name, in_balance, out_balance, select_date, total_sum_debet, total_sum_credit, "
                  "records, executor_name, executor_phone) values (?, timestamp '2012-05-04 10:15:30', '2.0', 'P', 'N', "
                  "'doc_statement', ?, 'SD-77', 'MC0001200000', 'АО \"Банк\" Столица', 'TRROSKAZNA01', "
                  "'Казначейство России', 'MC0001200000', 'АО \"Банк\" Столица', '40105810000000000001', "
                  "'Депозитный счет', '1000000.00', '1500000.50', timestamp '2012-05-03 00:00:00', '250000.00', "
                  "'750000.50', 2, 'Иванова А. А.', '+7 495 000-00-00')"),
              {version, QString::fromUtf8(kComposedName)});
        AddOperation(version, QStringLiteral("1"), QStringLiteral("750000.50"), QStringLiteral("KA"),
                     QStringLiteral("Размещение (зачисление)"), QStringLiteral("date '2012-04-20'"));
        AddOperation(version, QStringLiteral("2"), QStringLiteral("250000.00"), QStringLiteral("DR"),
                     QStringLiteral("Возврат"), QStringLiteral("date '2012-04-21'"));
    }

    // An operation; depDate is an SQL date expression (or null).
    void AddOperation(int version, const QString& num, const QString& sum, const QString& code, const QString& type,
                      const QString& depDate)
    {
        Bound(QStringLiteral("insert into tranzit_4fkotch_account_operations (account_operation_id, tranzit_doc_id, "
                             "doc_num, corr_acc, oper_sum, line_code, line_type, kbk_code, separate_acc, dep_docnum, "
                             "dep_docdate, oper_purpose) values (?, ?, ?, '30101810000000000002', ?, ?, ?, "
                             "'10001061001010001510', '05951000001', 'Д-12', %1, 'Перечисление <средств> & \"прочее\"')")
                  .arg(depDate),
              {++m_nextId, version, num, sum, code, type});
    }

    // The body row and the operations of a transit version, without ids.
    QString Statement(int version)
    {
        return Bound(QStringLiteral(
                         "select concat_ws('|', (select concat_ws('|', to_char(doc_date, 'YYYY-MM-DD HH24:MI:SS'), doc_ver, "
                         "delivery_mode, delivery_confirmation, doc_type, doc_name, sender_doc_id, sender_id, sender_name, "
                         "receiver_id, receiver_name, part_code, acc_owner, account, acc_name, in_balance, out_balance, "
                         "to_char(select_date, 'YYYY-MM-DD HH24:MI:SS'), total_sum_debet, total_sum_credit, records, "
                         "executor_name, executor_phone) from tranzit_4fkotch where tranzit_doc_id = :v), "
                         "(select string_agg(concat_ws(':', doc_num, corr_acc, oper_sum, line_code, line_type, kbk_code, "
                         "separate_acc, dep_docnum, to_char(dep_docdate, 'YYYY-MM-DD'), oper_purpose), ',' "
                         "order by account_operation_id) from tranzit_4fkotch_account_operations "
                         "where tranzit_doc_id = :v))")
                         .replace(QLatin1String(":v"), QString::number(version)))
            .toString();
    }

    // The file checked against the schema of the document's format: "(valid)" or the fault's reason.
    QString Checked(int doc, const QString& file)
    {
        try {
            ValidateXMLFileAgainstSchema(file, GetDocumentDescId(doc));
            return QStringLiteral("(valid)");
        } catch (const EValidateErorr& e) {
            return e.Reason;
        }
    }

    QString Loaded()
    {
        return TablesDigest({"documents", "tranzit_docs", "files", "tranzit_files_dtl", "tranzit_4fkotch",
                             "tranzit_4fkotch_account_operations"});
    }

    // A received statement: the root's date, the file's properties, the
    // parties and a statement with one operation.
    static QString Received()
    {
        return QStringLiteral(
            "<SPCEX_DOC doc_date=\"2012-05-01\"><doc_props doc_ver=\"2.0\" delivery_mode=\"P\" "
            "delivery_confirmation=\"N\" doc_type=\"doc_statement\" doc_date=\"2012-05-04\" doc_time=\"10:15:00\" "
            "doc_name=\"ignored.xml\" sender_doc_id=\"SD-1\"/><sender><addressee_info id=\"MC0001200000\" "
            "name=\"АО Банк/Москва центр\"/></sender><receiver><addressee_info id=\"TRROSKAZNA01\" "
            "name=\"Казначейство России\"/></receiver><document><doc_statement acc_owner=\"АО Банк\" "
            "part_code=\"MC0001200000\" account=\"40105810000000000001\" acc_name=\"Счет\" total_sum_debet=\"0.00\" "
            "total_sum_credit=\"10.50\" in_balance=\"100.00\" out_balance=\"110.50\" select_date=\"2012-05-03\" "
            "executor_phone=\"123\" executor_name=\"Петров\" records=\"1\"><acc_oper doc_num=\"1\" "
            "corr_acc=\"30101810000000000002\" oper_sum=\"10.50\" line_code=\"KA\" line_type=\"Размещение\" "
            "kbk_code=\"10001061001010001510\" separate_acc=\"05951000001\" dep_docnum=\"Д-1\" "
            "dep_docdate=\"2012-04-20\" oper_purpose=\"Перечисление\"/></doc_statement></document></SPCEX_DOC>");
    }

    // The date and name a loaded statement is stored with.
    QString DateAndName(int version)
    {
        return Bound(QStringLiteral("select concat_ws('|', to_char(doc_date, 'YYYY-MM-DD HH24:MI:SS'), doc_name) "
                                    "from tranzit_4fkotch where tranzit_doc_id = ?"),
                     {version})
            .toString();
    }
};

// A statement is written with its attributes in the format's order, is what
// the schema asks for, is taken by its unloader, loads into the same rows and
// is written again the same.
TEST_F(FKOTCHUnloaderTest, AStatementIsWrittenCheckedReadBackAndWrittenAgainTheSame)
{
    int version = 0;
    const int doc = AddStatement(version);
    FillStatement(version);
    const QString first = Write(doc, QStringLiteral("first.xml"));
    EXPECT_TRUE(ReadFile(first).startsWith("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>"));
    const QString operation = QStringLiteral(
        "<acc_oper doc_num=\"%1\" corr_acc=\"30101810000000000002\" oper_sum=\"%2\" line_code=\"%3\" line_type=\"%4\" "
        "kbk_code=\"10001061001010001510\" separate_acc=\"05951000001\" dep_docnum=\"Д-12\" dep_docdate=\"%5\" "
        "oper_purpose=\"Перечисление &lt;средств&gt; &amp; &quot;прочее&quot;\"/>");
    EXPECT_EQ(Body(first),
              QStringLiteral(
                  "<SPCEX_DOC doc_date=\"2012-05-04\"><doc_props doc_ver=\"2.0\" delivery_mode=\"P\" "
                  "delivery_confirmation=\"N\" doc_type=\"doc_statement\" doc_date=\"2012-05-04\" doc_time=\"10:15:30\" "
                  "doc_name=\"%1\" sender_doc_id=\"SD-77\"/><sender><addressee_info id=\"MC0001200000\" "
                  "name=\"АО &quot;Банк&quot; Столица\"/></sender><receiver><addressee_info id=\"TRROSKAZNA01\" "
                  "name=\"Казначейство России\"/></receiver><document><doc_statement acc_owner=\"АО &quot;Банк&quot; "
                  "Столица\" part_code=\"MC0001200000\" account=\"40105810000000000001\" acc_name=\"Депозитный счет\" "
                  "total_sum_debet=\"250000.00\" total_sum_credit=\"750000.50\" in_balance=\"1000000.00\" "
                  "out_balance=\"1500000.50\" select_date=\"2012-05-03\" executor_phone=\"+7 495 000-00-00\" "
                  "executor_name=\"Иванова А. А.\" records=\"2\">%2%3</doc_statement></document></SPCEX_DOC>")
                  .arg(QString::fromUtf8(kComposedName),
                       operation.arg(QStringLiteral("1"), QStringLiteral("750000.50"), QStringLiteral("KA"),
                                     QStringLiteral("Размещение (зачисление)"), QStringLiteral("2012-04-20")),
                       operation.arg(QStringLiteral("2"), QStringLiteral("250000.00"), QStringLiteral("DR"),
                                     QStringLiteral("Возврат"), QStringLiteral("2012-04-21"))));
    EXPECT_EQ(Checked(doc, first), QStringLiteral("(valid)"));

    std::unique_ptr<TCustomDocUnloader> reader;
    ASSERT_TRUE(UnloaderCollection().FindByFile(first, reader));
    EXPECT_EQ(reader->ClassName(), QStringLiteral("T4FKOTCHUnloader"));

    const int loaded = Load(first);
    const int loadedVersion = CurrentVersion(loaded);
    ASSERT_NE(loadedVersion, version);
    EXPECT_EQ(Statement(loadedVersion), Statement(version));
    std::unique_ptr<TCustomDocUnloader> unloader;
    ASSERT_TRUE(FindDocumentUnloader(UnloaderCollection(), loaded, kStatement, unloader));
    EXPECT_EQ(unloader->ClassName(), QStringLiteral("T4FKOTCHUnloader"));

    Bound(QStringLiteral("delete from tranzit_files_dtl where tranzit_doc_id = ?"), {loadedVersion});
    EXPECT_EQ(Body(Write(loaded, QStringLiteral("second.xml"))), Body(first));
}

TEST_F(FKOTCHUnloaderTest, TheSchemaRefusesWhatTheFormatDoesNotAllow)
{
    int version = 0;
    const int doc = AddStatement(version);
    FillStatement(version);
    QString written = AnsiToUnicode(ReadFile(Write(doc, QStringLiteral("written.xml"))));
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    const struct
    {
        const char* name;
        const char* from; // a pattern
        const char* to;
        const char* named; // named by the fault; empty: valid
    } cases[] = {
        {"as written", "", "", ""},
        {"empty values", "in_balance=\"[^\"]*\" out_balance=\"[^\"]*\" select_date=\"[^\"]*\"",
         "in_balance=\"\" out_balance=\"\" select_date=\"\"", ""},
        {"no operations", "<acc_oper [^>]*/>", "", ""},
        {"a comma in an amount", "oper_sum=\"750000.50\"", "oper_sum=\"750000,50\"", "oper_sum"},
        {"blanks in an amount", "in_balance=\"1000000.00\"", "in_balance=\"1 000 000.00\"", "in_balance"},
        {"a date as the pages show it", "select_date=\"2012-05-03\"", "select_date=\"03.05.2012\"", "select_date"},
        {"a time without seconds", "doc_time=\"10:15:30\"", "doc_time=\"10:15\"", "doc_time"},
        {"a 13-character EDO code", "id=\"TRROSKAZNA01\"", "id=\"TRROSKAZNA012\"", "id"},
        {"another version", "doc_ver=\"2.0\"", "doc_ver=\"1.0\"", "doc_ver"},
        {"a negative count", "records=\"2\"", "records=\"-2\"", "records"},
        {"an attribute left out", " sender_doc_id=\"SD-77\"", "", "sender_doc_id"},
        {"an attribute of no column", "doc_num=\"1\"", "doc_num=\"1\" note=\"x\"", "note"},
        {"no receiver", "<receiver>.*</receiver>", "", "document"},
        {"the root in small letters", "SPCEX_DOC", "spcex_doc", "spcex_doc"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = written;
        if (*c.from) {
            const QRegularExpression from(QString::fromUtf8(c.from));
            ASSERT_TRUE(text.contains(from));
            text.replace(from, QString::fromUtf8(c.to));
        }
        const QString reason = Checked(doc, m_dir.write(QStringLiteral("case%1.xml").arg(++n), text.toUtf8()));
        if (*c.named)
            EXPECT_TRUE(reason.contains(QLatin1String(c.named))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("(valid)"));
    }
}

// The version decides where the file's properties carry one; a file without
// them is taken whatever the letter case of its root.
TEST_F(FKOTCHUnloaderTest, TheUnloaderTakesTheFilesOfItsVersion)
{
    const struct
    {
        const char* name;
        const char* text;
        bool mine;
    } cases[] = {
        {"version 2.0", "<SPCEX_DOC><doc_props doc_ver=\"2.0\" doc_type=\"doc_statement\"/></SPCEX_DOC>", true},
        {"version 1.0", "<SPCEX_DOC><doc_props doc_ver=\"1.0\" doc_type=\"doc_statement\"/></SPCEX_DOC>", false},
        {"small letters, no properties", "<spcex_doc doc_date=\"2012-05-01\"><document/></spcex_doc>", true},
        {"properties without attributes", "<SPCEX_DOC><doc_props/></SPCEX_DOC>", true},
        {"properties without a version", "<SPCEX_DOC><doc_props doc_type=\"doc_statement\"/></SPCEX_DOC>", false},
        {"another root", "<SPCEX_DOCS><doc_props doc_ver=\"2.0\"/></SPCEX_DOCS>", false},
        {"not well-formed", "<SPCEX_DOC><doc_props doc_ver=\"2.0\"></SPCEX_DOC>", false},
    };
    const std::unique_ptr<TCustomDocUnloader> unloader = Unloader(QStringLiteral("T4FKOTCHUnloader"));
    ASSERT_TRUE(unloader);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = WriteText(QStringLiteral("is%1.xml").arg(++n), QString::fromUtf8(c.text));
        EXPECT_EQ(unloader->IsMyFile(file), c.mine);
    }
}

// The program's loader takes what the unloader takes: a root in small letters
// and a file without its properties (so without a version) is a statement of
// the unloader's format, whose body and operations load.
TEST_F(FKOTCHUnloaderTest, TheLoaderTakesASmallLetterRootWithoutProperties)
{
    const struct
    {
        const char* name;
        QString from;
        QString to;
    } cases[] = {
        {"small letters, no properties", QStringLiteral("SPCEX_DOC"), QStringLiteral("spcex_doc")},
        {"capitals, no properties", QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = Received();
        text.remove(QRegularExpression(QStringLiteral("<doc_props [^>]*/>")));
        if (!c.from.isEmpty())
            text.replace(c.from, c.to);
        const QString file = WriteText(QStringLiteral("plain-%1.xml").arg(c.to.isEmpty() ? 1 : 2), text);
        int loaded = 0;
        ASSERT_EQ(ErrorOf([&] { loaded = Load(file); }), QStringLiteral("(no error)"));
        const int version = CurrentVersion(loaded);
        EXPECT_EQ(Bound(QStringLiteral("select concat_ws('|', od.order_type_id, td.order_desc_id, "
                                       "(select count(*) from tranzit_4fkotch_account_operations o "
                                       "where o.tranzit_doc_id = td.tranzit_doc_id)) from tranzit_docs td "
                                       "join order_descriptors od on od.order_desc_id = td.order_desc_id "
                                       "where td.tranzit_doc_id = ?"),
                        {version})
                      .toString(),
                  QStringLiteral("4FKOTCH|605|1"));
        EXPECT_EQ(DateAndName(version), QStringLiteral("2012-05-01 00:00:00"));
    }
}

// A loaded statement is named by its sender, the statement's date and the
// document's date and time; the properties' date and time replace the root's
// date only together.
TEST_F(FKOTCHUnloaderTest, ALoadedStatementIsNamedFromItsSenderAndDates)
{
    const QString sender = QStringLiteral("АО Банк/Москва центр");
    const QString sent = QStringLiteral("2012-05-04 10:15:00|АО_БанкМосква_центр_2012_05_03_2012_05_04_10_15.xml");
    const struct
    {
        const char* name;
        QString from;
        QString to;
        QString stored; // the date and the name, or the error
        bool refused = false;
    } cases[] = {
        {"as sent", QString(), QString(), sent},
        {"every character a file name cannot carry", QStringLiteral("Банк/Москва"),
         QStringLiteral("\\Банк|/:*?&quot;&lt;&gt;Москва"), sent},
        {"92 characters before the extension", sender, QString(64, QLatin1Char('N')),
         QStringLiteral("2012-05-04 10:15:00|") + QString(64, QLatin1Char('N'))
             + QStringLiteral("_2012_05_03_2012_05_04_10_15.xml")},
        {"cut at 92", sender, QString(80, QLatin1Char('N')),
         QStringLiteral("2012-05-04 10:15:00|") + QString(80, QLatin1Char('N')) + QStringLiteral("_2012_05_03_.xml")},
        {"a date without a time", QStringLiteral(" doc_time=\"10:15:00\""), QString(),
         QStringLiteral("2012-05-01 00:00:00|АО_БанкМосква_центр_2012_05_03_.xml")},
        {"no properties",
         QStringLiteral("<doc_props doc_ver=\"2.0\" delivery_mode=\"P\" delivery_confirmation=\"N\" "
                        "doc_type=\"doc_statement\" doc_date=\"2012-05-04\" doc_time=\"10:15:00\" "
                        "doc_name=\"ignored.xml\" sender_doc_id=\"SD-1\"/>"),
         QString(), QStringLiteral("2012-05-01 00:00:00")},
        {"a statement date that does not read", QStringLiteral("select_date=\"2012-05-03\""),
         QStringLiteral("select_date=\"03.05.2012\""), QStringLiteral("'03.05.2012' is not a valid date"), true},
    };
    const std::unique_ptr<TCustomDocUnloader> unloader = Unloader(QStringLiteral("T4FKOTCHUnloader"));
    ASSERT_TRUE(unloader);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = Received();
        if (!c.from.isEmpty()) {
            ASSERT_TRUE(text.contains(c.from));
            text.replace(c.from, c.to);
        }
        const QString file = WriteText(QStringLiteral("in%1.xml").arg(++n), text);
        if (!c.refused) {
            int version = 0;
            const int doc = AddStatement(version);
            unloader->LoadFromFile(file, doc, version);
            EXPECT_EQ(DateAndName(version), c.stored);
        } else {
            // the program's loader: nothing of the document stays
            const QString before = Loaded();
            EXPECT_EQ(ErrorOf([&] { Load(file); }), c.stored);
            EXPECT_EQ(Loaded(), before);
        }
    }
}

// Amounts are written with "." and the digits the column holds; an empty
// date is an empty value (and reads back as none); the statement element
// stays when there are no operations.
TEST_F(FKOTCHUnloaderTest, EmptyColumnsAreEmptyValuesAndAmountsAreWrittenWithAPoint)
{
    int version = 0;
    const int doc = AddStatement(version);
    Bound(QStringLiteral("insert into tranzit_4fkotch (tranzit_doc_id, doc_ver, sender_name, in_balance, out_balance) "
                         "values (?, '2.0', 'Банк', '1 234,50', '-0,5')"),
          {version});
    const QString empty = Write(doc, QStringLiteral("empty.xml"));
    EXPECT_EQ(Body(empty),
              QStringLiteral(
                  "<SPCEX_DOC doc_date=\"\"><doc_props doc_ver=\"2.0\" delivery_mode=\"\" delivery_confirmation=\"\" "
                  "doc_type=\"\" doc_date=\"\" doc_time=\"\" doc_name=\"\" sender_doc_id=\"\"/><sender>"
                  "<addressee_info id=\"\" name=\"Банк\"/></sender><receiver><addressee_info id=\"\" name=\"\"/>"
                  "</receiver><document><doc_statement acc_owner=\"\" part_code=\"\" account=\"\" acc_name=\"\" "
                  "total_sum_debet=\"\" total_sum_credit=\"\" in_balance=\"1234.50\" out_balance=\"-0.5\" "
                  "select_date=\"\" executor_phone=\"\" executor_name=\"\" records=\"0\"/></document></SPCEX_DOC>"));
    EXPECT_EQ(Checked(doc, empty), QStringLiteral("(valid)"));

    // an operation without its deposit contract's date
    AddOperation(version, QStringLiteral("3"), QStringLiteral("5,00"), QStringLiteral("KA"), QStringLiteral("Размещение"),
                 QStringLiteral("null"));
    const QString file = Write(doc, QStringLiteral("operation.xml"));
    EXPECT_TRUE(Body(file).contains(QStringLiteral("oper_sum=\"5.00\"")));
    EXPECT_TRUE(Body(file).contains(QStringLiteral("dep_docnum=\"Д-12\" dep_docdate=\"\" oper_purpose=")));
    EXPECT_EQ(Checked(doc, file), QStringLiteral("(valid)"));
    const int loaded = CurrentVersion(Load(file));
    EXPECT_EQ(Bound(QStringLiteral("select concat_ws('|', coalesce(to_char(o.dep_docdate, 'YYYY-MM-DD'), 'null'), "
                                   "coalesce(to_char(t.doc_date, 'YYYY-MM-DD'), 'null'), "
                                   "coalesce(to_char(t.select_date, 'YYYY-MM-DD'), 'null'), o.oper_sum, t.in_balance) "
                                   "from tranzit_4fkotch t join tranzit_4fkotch_account_operations o "
                                   "on o.tranzit_doc_id = t.tranzit_doc_id where t.tranzit_doc_id = ?"),
                    {loaded})
                  .toString(),
              QStringLiteral("null|null|null|5.00|1234.50"));
}

TEST_F(FKOTCHUnloaderTest, ACopyHasTheBodyAndTheOperationsUnderNewIds)
{
    int source = 0;
    AddStatement(source);
    FillStatement(source);
    int destination = 0;
    AddStatement(destination);
    const std::unique_ptr<TCustomDocUnloader> unloader = Unloader(QStringLiteral("T4FKOTCHUnloader"));
    ASSERT_TRUE(unloader);
    unloader->CopyBody(source, destination);
    EXPECT_EQ(Statement(destination), Statement(source));
    EXPECT_EQ(Bound(QStringLiteral("select count(*) from tranzit_4fkotch_account_operations a "
                                   "join tranzit_4fkotch_account_operations b on a.account_operation_id = b.account_operation_id "
                                   "where a.tranzit_doc_id = ? and b.tranzit_doc_id = ?"),
                    {source, destination})
                  .toInt(),
              0);
    EXPECT_EQ(Bound(QStringLiteral("select count(*) from tranzit_4fkotch_account_operations where tranzit_doc_id = ?"),
                    {destination})
                  .toInt(),
              2);

    // a statement that is a ready file has no body row, and its copy none either
    int file = 0;
    AddStatement(file);
    int fileCopy = 0;
    AddStatement(fileCopy);
    unloader->CopyBody(file, fileCopy);
    EXPECT_EQ(Bound(QStringLiteral("select count(*) from tranzit_4fkotch where tranzit_doc_id = ?"), {fileCopy}).toInt(), 0);
}

// The information requests 41 to 44 and 48 and the request for copies 4C on
// the chain's database, in the newest format of each: every statement their
// descriptors name runs over a request, a request of each written by its
// template keeps to the orders' schema with the rows' values (the loader
// takes no request back), and the schema refuses what the requests' columns
// and codes could not hold.

#include "XmlDocsTestSupport.h"

#include "core/data/DBLib.h"
#include "core/text/FormatText.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"

#include <string>

namespace {

// Runs the request formats through the exporter, the schema check and the loader, starting from
// rows that SQL fixture scripts insert. AddRequest makes an order under a descriptor and fills it,
// Written exports it to a file, and Checked gives "(valid)" or the schema's reason. Changed alters
// an exported file so that the last test can show what is refused. The descriptor numbers below
// tie the steps together: they select the statements, the template and the schema, and the tests
// look up the bindings by them.
constexpr int kOrder41_6 = 194;
constexpr int kOrder42_5 = 531;
constexpr int kOrder43_3 = 344;
constexpr int kOrder44_3 = 345;
constexpr int kOrder48_1 = 65;
constexpr int kOrder4C_3 = 517;

// Adds to the base fixture the steps from database row to checked file. A request has to be added
// before it can be written, and written before it can be checked or changed.
class InformationRequestsFormatTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since the setting below is written to the database it prepares.
        CountersXmlDocsTest::SetUp();
        // If the base skipped the test or failed fatally, the database cannot be counted on, and
        // writing the setting would only add a second, misleading error.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The loader would take orders back only in the automatic exchange mode.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OPERMODE"), QStringLiteral("AUTOIE"));
    }

    // The fixture request (tests/fixtures/<name>/<name>.sql) under the descriptor; its document id.
    int AddRequest(const QString& name, int descriptor)
    {
        // The order comes first because its id is what the script is filled with.
        const int doc = AddOrder(descriptor);
        // The marker stands twice and both places take the same name: order41_6 gives
        // order41_6/order41_6.sql.
        QFile fixture(QStringLiteral(ZELT_FIXTURES_DIR "/%1/%1.sql").arg(name));
        EXPECT_TRUE(fixture.open(QIODevice::ReadOnly)) << name.toStdString();
        // Puts the document id in each place where the script has its lowest-numbered marker, so a
        // script must not use a percent sign followed by a digit for anything else.
        Exec(QString::fromUtf8(fixture.readAll()).arg(doc));
        return doc;
    }

    // The name holds both the id and the type, so the exchange file and the print data of one
    // request do not overwrite each other.
    QString Written(int doc, const QString& type = QStringLiteral("XML"))
    {
        const QString file = m_dir.file(QStringLiteral("request%1_%2.xml").arg(doc).arg(type));
        DocToXMLFile(doc, file, false, type);
        return file;
    }

    // "(valid)" or the reason the descriptor's schema refuses the file.
    static QString Checked(const QString& file, int descriptor)
    {
        // Only a refusal by the schema is turned into text; other exceptions pass through and fail
        // the test.
        try {
            ValidateXMLFileAgainstSchema(file, TDocumentDescId{dtOrder, false, descriptor});
            return QStringLiteral("(valid)");
        } catch (const EValidateErorr& e) {
            return e.Reason;
        }
    }

    // The written file as text declared in UTF-8, changed by the pattern.
    QString Changed(const QString& file, const char* from, const char* to)
    {
        // The exported bytes are in the ANSI code page and are decoded first, so that patterns and
        // replacements work on characters.
        QString text = AnsiToUnicode(ReadFile(file));
        // The text is saved as UTF-8 below, and a declaration left at Windows-1251 would make the
        // parser misread the non-ASCII letters.
        text.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
        // The first argument is a regular expression and each match is replaced. With two empty
        // strings the text stays as it is, which the last test uses as its control.
        text.replace(QRegularExpression(QString::fromUtf8(from)), QString::fromUtf8(to));
        // One fixed name, so each call overwrites the previous result: check a changed file before
        // making the next one.
        QFile out(m_dir.file(QStringLiteral("changed.xml")));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        return out.fileName();
    }
};

// The newest format of each request (and of order 40 the one before) and
// what it names: its template, print template, the orders' schema and its
// statements.
TEST_F(InformationRequestsFormatTest, TheNewestFormatsAreBoundToTheirTemplatesStatementsAndTheOrdersSchema)
{
    const struct
    {
        int descriptor;
        // Template and version, print template and version, then the schema id. For the descriptor
        // 193 this reads IF444_40 version 6, printed by IF444_print_6 version 6, under schema 1;
        // the schema is the same in each row.
        const char* bound;
        // Pairs of type and statement id in sorted order. The formats differ in what they have: 43
        // and 44 name neither a copy nor a report statement here.
        const char* statements;
    } cases[] = {
        {193, "IF444_40|6|IF444_print_6|6|1", "CPY:copy40_6,X_P:xml_prn_40_6,XML:xml40_6"},
        {514, "IF444_40_5|5|IF444_print_5|5|1", "CPY:copy40_5,RPT:report40_5,X_P:xml_prn_40_5,XML:xml40_5"},
        {kOrder41_6, "IF444_41|6|IF444_print_6|6|1", "CPY:copy41_6,X_P:xml_prn_40_6,XML:xml41_6"},
        {kOrder42_5, "IF444_42_5|5|IF444_print_5|5|1", "CPY:copy42_v5,RPT:report42_v5,X_P:xml_prn_40_5,XML:xml42_v5"},
        {kOrder43_3, "IF444_44_3|3|IF444_print_5|5|1", "X_P:xml_prn_40_5,XML:xml43_3"},
        {kOrder44_3, "IF444_44_3|3|IF444_print_5|5|1", "X_P:xml_prn_40_5,XML:xml44_3"},
        {kOrder48_1, "IF048|1|IF048_print_1|1|1", "X_P:xml_prn_48_1,XML:xml40"},
        {kOrder4C_3, "IF04C_3|3|IF04C_print_3|3|1", "CPY:copy4C_3,RPT:report4C_3,X_P:xml_prn_4C_3,XML:xml4C_3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        // The print template is joined loosely, so a descriptor without one still gives a row, but
        // a shorter text, because concat_ws leaves out nulls. The mismatch then shows which part
        // is missing.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', t.xml_template_name, t.xml_version, "
                                        "p.xml_template_name, p.xml_version, d.xml_schema_id) from "
                                        "order_descriptors d join xml_templates t on t.xml_template_id = "
                                        "d.xml_template_id left join xml_templates p on p.xml_template_id = "
                                        "d.xml_print_template_id where d.order_desc_id = %1")
                             .arg(c.descriptor)),
                  QLatin1String(c.bound));
        // The whole list is compared, so an extra statement fails the test just as a missing one
        // does. The ordering makes the text independent of the order in which rows were inserted.
        EXPECT_EQ(Column(QStringLiteral("select string_agg(sql_type || ':' || sql_id, ',' order by sql_type, sql_id) "
                                        "from sql_descriptors where order_desc_id = %1")
                             .arg(c.descriptor)),
                  QLatin1String(c.statements));
    }
}

// Every statement of the newest formats, and of the formats 41_5, 42_4, 41_3
// and 42_3 whose statements share their texts, runs over a request: the
// exchange file and the print data are written, the report data selected.
TEST_F(InformationRequestsFormatTest, EveryStatementOfTheRequestsRunsOverARequest)
{
    // One script can serve several descriptors: order41_6 is run under 194, 515 and 342, and
    // order44_3 under both 43 and 44. A change to a script therefore affects each format listed
    // with it.
    const struct
    {
        const char* fixture;
        int descriptor;
    } cases[] = {
        {"order41_6", kOrder41_6}, {"order41_6", 515}, {"order41_6", 342}, {"order42_5", kOrder42_5},
        {"order42_5", 516},        {"order42_5", 343}, {"order44_3", kOrder43_3}, {"order44_3", kOrder44_3},
        {"order48_1", kOrder48_1}, {"order4C_3", kOrder4C_3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        const int doc = AddRequest(QLatin1String(c.fixture), c.descriptor);
        // These two types produce files and go through the exporter; report statements are
        // selected directly further down. A type with several statements is written once, thanks
        // to distinct.
        for (const QString& type : Column(QStringLiteral("select string_agg(distinct sql_type, ',') from sql_descriptors "
                                                         "where order_desc_id = %1 and sql_type in ('XML', 'X_P')")
                                              .arg(c.descriptor))
                                       .split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            SCOPED_TRACE(type.toStdString());
            // Caught inside the loop, so a failing statement is reported with its message and the
            // remaining types and formats still run.
            try {
                const QString body = Body(Written(doc, type));
                // The start of the request's own number, such as RQ-48-1, shows that the file was
                // filled from the fixture's row and is not just an empty frame.
                EXPECT_TRUE(body.contains(QStringLiteral("<contr_d_id>RQ-"))) << body.toStdString();
            } catch (const Exception& e) {
                ADD_FAILURE() << e.message().toStdString();
            }
        }
        // Several statement texts are packed into one value with a separator that must not occur
        // in them. A format without reports gives an empty string, and the loop below then does
        // nothing.
        const QString reports = Column(QStringLiteral("select coalesce(string_agg(s.sql_str, '@@@' order by d.num), '') from sql_descriptors d "
                                                      "join sqls s on s.sql_id = d.sql_id where d.order_desc_id = %1 and "
                                                      "d.sql_type = 'RPT'")
                                           .arg(c.descriptor));
        for (const QString& text : reports.split(QStringLiteral("@@@"), Qt::SkipEmptyParts)) {
            // Fills the statement's parameters by position: two texts for the person and the post,
            // then the document id.
            const QString sql = FormatText(text, {QStringLiteral("Петров П. П."), QStringLiteral("Главный специалист"), doc});
            // Wrapping the statement in a count proves that it runs and that it gives exactly one
            // row for the request. It must therefore be usable as a subquery.
            EXPECT_EQ(Column(QStringLiteral("select count(*) from (%1) r").arg(sql)), QStringLiteral("1")) << sql.toStdString();
        }
    }
}

// One request of each, written by its template, with the values of its rows,
// keeps to the schema. The loader refuses the requests the depository answers
// and changes nothing; a request 48 it reads back into a new order with the
// same values.
TEST_F(InformationRequestsFormatTest, EachWrittenRequestConformsToTheSchemaAndOnlyARequest48IsReadBack)
{
    const struct
    {
        const char* fixture;
        int descriptor;
        // Must appear in the file as one unbroken piece, so it fixes the order of the elements as
        // well as their values, and an unexpected element in between fails the test.
        const char* body;
    } cases[] = {
        {"order41_6", kOrder41_6,
         "<IF444><rep_form>5</rep_form><sec_list>A</sec_list><type_form>Y</type_form><addresses><address>"
         "<e_mail>ops@member.ru</e_mail></address></addresses><on_finish>N</on_finish><period>2</period>"
         "<start_date>2026-11-01</start_date><end_date>2026-11-30</end_date><section_id>4106</section_id>"
         "<make_transf>Y</make_transf><incl_bal>Y</incl_bal></IF444>"},
        {"order42_5", kOrder42_5,
         "<IF444><rep_form>8</rep_form><type_form>N</type_form><on_finish>N</on_finish>"
         "<end_date>2026-12-01</end_date><person_c>DEPN00004205</person_c><open_close>1</open_close>"
         "<acc_with_sec>Y</acc_with_sec><depo_acc_c>MS0000004205</depo_acc_c><zero_sec>N</zero_sec></IF444>"},
        // Order 44 has no kind.
        {"order44_3", kOrder44_3,
         "<IF444><type_form>Y</type_form><on_finish>N</on_finish><period>0</period><start_date>2026-11-01</start_date>"
         "<end_date>2026-11-30</end_date><sec_c>01</sec_c><zero_sec>N</zero_sec></IF444>"},
        {"order48_1", kOrder48_1,
         "<IF048><rep_form>1</rep_form><type_form>N</type_form><start_date>2026-11-01</start_date>"
         "<end_date>2026-11-30</end_date><person_c>DEPN00004801</person_c><depo_acc_c>MS0000004801</depo_acc_c>"
         "<issuer_code>ISSR00004801</issuer_code><security_c>RU000A0JX0J2</security_c></IF048>"},
        {"order4C_3", kOrder4C_3,
         "<IF04C><rep_form>4</rep_form><type_form>Y</type_form><addresses><address><e_mail>copies@member.ru</e_mail>"
         "</address><address><e_mail>archive@member.ru</e_mail></address></addresses>"
         "<start_date>2026-11-01</start_date><end_date>2026-11-30</end_date><orders_type_id>16</orders_type_id>"
         "<reciv_code>RECV0000004C</reciv_code><out_form>DBF</out_form><inf_reps>N</inf_reps>"
         "<third_person>N</third_person></IF04C>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const int doc = AddRequest(QLatin1String(c.fixture), c.descriptor);
        const QString file = Written(doc);
        const QString body = Body(file);
        EXPECT_TRUE(body.contains(QString::fromUtf8(c.body))) << body.toStdString();
        EXPECT_EQ(Checked(file, c.descriptor), QStringLiteral("(valid)"));

        // Taken after the request was added and written, so a later difference can come only from
        // the load.
        const QString before = TablesDigest({"orders", "order40", "order4c", "order_emails"});
        // Stays empty if the load succeeds, which is how the two outcomes are told apart below.
        QString refusal;
        try {
            LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
        } catch (const Exception& e) {
            refusal = e.message();
        }
        if (c.descriptor == kOrder48_1) {
            EXPECT_EQ(refusal, QString());
            // Leaves out the document id, so that the texts of the original and the loaded order
            // can be equal. The column "full" is quoted because it is a reserved word in SQL.
            const QString values = QStringLiteral(
                "select concat_ws('|', o.order_desc_id, o.contrag_c, o.contr_d_id, b.rep_form, b.\"full\", b.start_date, "
                "b.end_date, b.person_c, b.depo_acc_c, b.depos_code, b.security_c) from orders o join order40 b on "
                "b.doc_id = o.doc_id where o.doc_id = %1");
            // The newly loaded order is found as the one with the highest id.
            const int loaded = Column(QStringLiteral("select max(doc_id) from orders")).toInt();
            // If the load had added no order, the highest id would be the original's, and the next
            // line would compare a row with itself.
            ASSERT_NE(loaded, doc);
            EXPECT_EQ(Column(values.arg(loaded)), Column(values.arg(doc)));
            // Fixes the original's values too, since two orders that both lost a value would still
            // be equal. The issuer code of the file, ISSR00004801, is found in depos_code.
            EXPECT_EQ(Column(values.arg(doc)), QStringLiteral("65|MEMB00004801|RQ-48-1|1|N|2026-11-01 00:00:00|"
                                                              "2026-11-30 00:00:00|DEPN00004801|MS0000004801|"
                                                              "ISSR00004801|RU000A0JX0J2"));
            // A request 48 has just added rows, so the refusal text and the unchanged tables
            // expected below do not apply to it.
            continue;
        }
        // Just the ending is compared, as it is common to the refused formats; what comes before
        // it is left open.
        EXPECT_TRUE(refusal.endsWith(QStringLiteral("не загружен в ПО ТАЛВ, так как формат данного сообщения не "
                                                    "поддерживается ПО ТАЛВ.")))
            << refusal.toStdString();
        EXPECT_EQ(TablesDigest({"orders", "order40", "order4c", "order_emails"}), before);
    }
}

TEST_F(InformationRequestsFormatTest, TheSchemaRefusesWhatTheRequestsColumnsAndCodesCannotHold)
{
    // Each request is exported once and shared by its cases. Changed writes to another file, so
    // these four stay as exported.
    const QString request41 = Written(AddRequest(QStringLiteral("order41_6"), kOrder41_6));
    const QString request42 = Written(AddRequest(QStringLiteral("order42_5"), kOrder42_5));
    const QString request48 = Written(AddRequest(QStringLiteral("order48_1"), kOrder48_1));
    const QString request4C = Written(AddRequest(QStringLiteral("order4C_3"), kOrder4C_3));
    // A named variable because the table keeps just a pointer to its characters; a temporary would
    // be gone before the loop reads it.
    const std::string longName = "<out_form>" + std::string(255, 'x') + "</out_form>";
    const struct
    {
        const char* name;
        // A reference and not a copy, because the loop finds the descriptor by comparing
        // addresses. Name one of the four variables above here; a different string would be taken
        // for request 4C.
        const QString& file;
        // The change is kept close to the limit: MS0000004205 has 12 characters, and the case adds
        // one more zero to make 13.
        const char* from;
        const char* to;
        const char* element;
    } cases[] = {
        {"41: a kind no request has", request41, "<rep_form>5</rep_form>", "<rep_form>Z</rep_form>", "rep_form"},
        {"41: an 18-character section", request41, "<section_id>4106</section_id>",
         "<sec_c>000000000000004106</sec_c><section_id>4106</section_id>", "sec_c"},
        {"41: a periodicity past monthly", request41, "<period>2</period>", "<period>5</period>", "period"},
        {"42: a 13-character account", request42, "<depo_acc_c>MS0000004205</depo_acc_c>",
         "<depo_acc_c>MS00000042050</depo_acc_c>", "depo_acc_c"},
        {"42: accounts with sections neither Y nor N", request42, "<acc_with_sec>Y</acc_with_sec>",
         "<acc_with_sec>1</acc_with_sec>", "acc_with_sec"},
        {"48: a 13-character account", request48, "<depo_acc_c>MS0000004801</depo_acc_c>",
         "<depo_acc_c>MS00000048010</depo_acc_c>", "depo_acc_c"},
        {"48: a date with its time", request48, "<end_date>2026-11-30</end_date>",
         "<end_date>2026-11-30T00:00:00</end_date>", "end_date"},
        {"4C: a sixth kind", request4C, "<rep_form>4</rep_form>", "<rep_form>6</rep_form>", "rep_form"},
        {"4C: an unknown output form", request4C, "<type_form>Y</type_form>", "<type_form>E</type_form>", "type_form"},
        {"4C: a 255-character report form", request4C, "<out_form>DBF</out_form>", longName.c_str(), "out_form"},
        {"4C: a 12-character BIC", request4C, "<type_form>Y</type_form>",
         "<type_form>F</type_form><reciv_bik>ABCDEFGHIJKL</reciv_bik>", "reciv_bik"},
        {"4C: a delivery of five characters", request4C, "<third_person>N</third_person>",
         "<third_person>Y</third_person><delivery>LETRS</delivery>", "delivery"},
    };
    // The order must match the conditional in the loop: 41, 42, 48, then 4C as the remaining case.
    const int descriptors[] = {kOrder41_6, kOrder42_5, kOrder48_1, kOrder4C_3};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int descriptor = &c.file == &request41   ? descriptors[0]
                               : &c.file == &request42 ? descriptors[1]
                               : &c.file == &request48 ? descriptors[2]
                                                       : descriptors[3];
        // The control: the same file with its encoding converted but nothing else changed must
        // pass, so a refusal below comes from the case's change.
        EXPECT_EQ(Checked(Changed(c.file, "", ""), descriptor), QStringLiteral("(valid)"));
        const QString reason = Checked(Changed(c.file, c.from, c.to), descriptor);
        // A pattern that matches nothing does not slip through: the file stays valid, and
        // "(valid)" contains none of the element names.
        EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
    }
}

} // namespace

// The exchange files of the obligations of the collateral service (orders
// 18/4 of the newest format and 18/Z) on the chain's database: written by the
// catalog's statements and templates, checked against the depository orders'
// schema that the closing step gives their descriptors, and read back into
// the same body and securities obligations; the schema refuses what the
// format does not allow.

#include "XmlDocsTestSupport.h"

#include "core/settings/ParamStores.h"
#include "core/text/FormatText.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QRegularExpression>

namespace {

// The doc_id is used only in the filter and is not selected, so an order and its reloaded copy
// give equal strings when their bodies match. concat_ws leaves out nulls together with their
// separator, so the number of fields in the result depends on the row.
const QString kBody_Order18FormatTest = QStringLiteral(
    "select concat_ws('|', section_id, deponent_c, dep_acc_c, sec_c, con_code, con_acc_c, con_sec_c, corr_sec_id, "
    "obligation_type, exposure_num, reg_no, to_char(termntn_dt, 'YYYY-MM-DD'), termntn_flag, repo_rate, base_rate, "
    "spread_rate, threshold, elig_type, add_info) from order18 where doc_id = %1");
// Each order_sec row becomes one entry, and sorting by sec_code keeps the string independent of
// the order in which the rows were inserted. A line with neither discount nor price types simply
// ends after its quantity.
const QString kLines_Order18FormatTest =
    QStringLiteral("select string_agg(concat_ws(':', sec_dir, sec_code, field_value, quantity, discount, "
                   "price_types_priority), ',' order by sec_code) from order_sec where doc_id = %1");

// The descriptor handed to the base decides the format under test. It is 270 unless a derived
// fixture passes another, as those for 265 and 192 do while keeping this set-up.
class Order18FormatTest : public OrderFormatTest
{
protected:
    explicit Order18FormatTest(int descriptor = 270) : OrderFormatTest(descriptor) {}

    void SetUp() override
    {
        // The base set-up comes first because its outcome decides whether the parameter store may
        // be touched at all.
        OrderFormatTest::SetUp();
        // A skip or a fatal failure in googletest only leaves the function that raised it, so the
        // derived set-up has to ask and stop by itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The loader takes the family 18 only with the collateral service on.
        ParamStore()->SetPBNB(QStringLiteral("ENABLE_SUO"), true);
    }

    // Returns the id of the loaded document. The tests assert that it differs from the written one
    // before they compare any rows.
    int LoadedBack(const QString& file) { return LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString()); }
};

// Only the descriptor changes; the parameter that the loader needs is still set by the inherited
// SetUp.
class Order18ZFormatTest : public Order18FormatTest
{
protected:
    Order18ZFormatTest() : Order18FormatTest(265) {}
};

TEST_F(Order18FormatTest, TheDescriptorsTakeTheOrdersSchema)
{
    // The coalesce matters here: joining a null with || gives null, and string_agg would silently
    // drop that descriptor. With it, a descriptor without a schema shows up as, say, 270:- and the
    // comparison fails; a descriptor missing from the table shortens the list and fails too.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(order_desc_id || ':' || coalesce(xml_schema_id::text, '-'), ',' "
                                    "order by order_desc_id) from order_descriptors where order_desc_id in "
                                    "(186, 188, 192, 246, 262, 263, 264, 265, 266, 270, 271)")),
              QStringLiteral("186:1,188:1,192:1,246:1,262:1,263:1,264:1,265:1,266:1,270:1,271:1"));
}

// The order goes from the fixture rows to a file, through the schema check, and back through the
// loader into a second document. The original rows stay in the database as the measure for the
// copy.
TEST_F(Order18FormatTest, TheObligationIsWrittenValidAndLoadsBackIntoTheSameRows)
{
    const int doc = AddFixtureOrder(QStringLiteral("order18_4"));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    // One unbroken fragment checks the order of the elements as well as their values. It also
    // shows that the fixed rate leaves no empty element when the order has a base rate and a
    // spread: base_rate follows termntn_flag directly.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<MF018><deponent_c>DEPO00000184</deponent_c><con_code>CONT00000184</con_code>"
        "<obligation_type>GMRA</obligation_type><exposure_num>EXPO184</exposure_num><reg_no>000123456789</reg_no>"
        "<termntn_dt>2024-04-15</termntn_dt><termntn_flag>N</termntn_flag><base_rate>RUONIA</base_rate>"
        "<spread_rate>0.75</spread_rate><threshold>12.5</threshold>")))
        << body.toStdString();
    // A quantity of zero has to be written as 0 and not dropped as if it were empty.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<security><security_c>SEC18A</security_c><in_out>COLI</in_out><security_q>0</security_q>"
        "<discount>15</discount><price_types_priority>MARKET;BID</price_types_priority></security>")))
        << body.toStdString();
    // Checked gives the text (valid) for an accepted file and otherwise the reason of the refusal,
    // so a failure here prints what the schema objected to.
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    const int copy = LoadedBack(file);
    // Were both ids the same, the comparisons below would set the order against itself and prove
    // nothing, hence the fatal assertion.
    ASSERT_NE(copy, doc);
    // These columns belong to the orders row and not to order18, so the body query below does not
    // cover them.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, deposit_c, contrag_c, contr_d_id) "
                                    "from orders where doc_id = %1")
                         .arg(copy)),
              QStringLiteral("270|DEPO00000184|KVBCLR000000|TR-18-4"));
    EXPECT_EQ(Column(kBody_Order18FormatTest.arg(copy)), Column(kBody_Order18FormatTest.arg(doc)));
    // SEC18B has no discount and no price types. Its entry ends at the quantity 0, without
    // trailing colons, which holds only if the loader stores nulls and not empty strings.
    EXPECT_EQ(Column(kLines_Order18FormatTest.arg(copy)),
              QStringLiteral("N:SEC18A:COLI:0:15:MARKET;BID,N:SEC18B:COLO:0"));
}

TEST_F(Order18FormatTest, TheSchemaRefusesWhatTheFormatDoesNotAllow)
{
    // The written file is in the Windows code page, so it is decoded once here and the cases then
    // edit it as Unicode text.
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddFixtureOrder(QStringLiteral("order18_4")))));
    // The declaration must follow the change of encoding, otherwise the edited copies would still
    // announce the Windows code page.
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    // The cases come as limits and their neighbours: a threshold of 100 passes and 100.5 does not.
    // A spread of -0.75 is refused while a fixed rate of -1.5 is accepted. For the fixed rate
    // cases repo_rate takes the place of base_rate and spread_rate together. The unedited first
    // case shows that the refusals come from the edits.
    const struct
    {
        const char* name;
        const char* from; // a pattern
        // An empty replacement removes the matched element, as in the case without a party.
        const char* to;
        const char* element; // named by the fault, empty: valid
    } cases[] = {
        {"as written", "", "", ""},
        {"a threshold of 100", "<threshold>12.5</threshold>", "<threshold>100</threshold>", ""},
        {"a threshold of 100.5", "<threshold>12.5</threshold>", "<threshold>100.5</threshold>", "threshold"},
        {"a 5-character obligation type", "<obligation_type>GMRA</obligation_type>",
         "<obligation_type>GMRA1</obligation_type>", "obligation_type"},
        {"an obligation type in small letters", "<obligation_type>GMRA</obligation_type>",
         "<obligation_type>gmra</obligation_type>", "obligation_type"},
        {"a wrong flag", "<termntn_flag>N</termntn_flag>", "<termntn_flag>X</termntn_flag>", "termntn_flag"},
        {"a negative spread", "<spread_rate>0.75</spread_rate>", "<spread_rate>-0.75</spread_rate>", "spread_rate"},
        {"a fixed rate of six decimals", "<base_rate>RUONIA</base_rate><spread_rate>0.75</spread_rate>",
         "<repo_rate>7.123456</repo_rate>", "repo_rate"},
        {"a negative fixed rate", "<base_rate>RUONIA</base_rate><spread_rate>0.75</spread_rate>",
         "<repo_rate>-1.5</repo_rate>", ""},
        {"a registration number with a letter", "<reg_no>000123456789</reg_no>", "<reg_no>00012345678A</reg_no>",
         "reg_no"},
        {"a date with its time", "<termntn_dt>2024-04-15</termntn_dt>",
         "<termntn_dt>2024-04-15 00:00:00</termntn_dt>", "termntn_dt"},
        {"another direction", "<in_out>COLI</in_out>", "<in_out>COLX</in_out>", "in_out"},
        {"a negative quantity", "<security_q>0</security_q><discount>", "<security_q>-1</security_q><discount>",
         "security_q"},
        {"a securities list without a security", "<securities>.*</securities>", "<securities/>", "securities"},
        {"no party", "<deponent_c>DEPO00000184</deponent_c>", "", "deponent_c"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the untouched text, so the edits do not add up.
        QString text = written;
        // An empty expression would match at every position, so the unedited case skips the
        // replacement. In the securities pattern the dot does not match a line break, so the list
        // has to stand on one line of the file.
        if (*c.from)
            text.replace(QRegularExpression(QLatin1String(c.from)), QString::fromUtf8(c.to));
        // The running number gives each case a file of its own, starting with case1.xml.
        const QString reason = Checked(WriteText(QStringLiteral("case%1.xml").arg(++n), text));
        // None of the element names occurs in the text (valid), so a file accepted by mistake
        // fails this check as well.
        if (*c.element)
            EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("(valid)"));
    }
}

TEST_F(Order18ZFormatTest, TheReplacementIsWrittenValidAndLoadsBackIntoTheSameRows)
{
    const int doc = AddFixtureOrder(QStringLiteral("order18_z"));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    // The section identifier and the contractor's account and section are written here, unlike in
    // the 18/4 fragment, and the obligation type follows them directly.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<MF018><section_id>12345678</section_id><deponent_c>DEPO0000018Z</deponent_c>"
        "<con_code>CONT0000018Z</con_code><con_acc_c>ACC000000018</con_acc_c>"
        "<con_sec_c>00000000000000018</con_sec_c><obligation_type>RMBC</obligation_type>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)")) << body.toStdString();
    const int copy = LoadedBack(file);
    ASSERT_NE(copy, doc);
    EXPECT_EQ(Column(kBody_Order18FormatTest.arg(copy)), Column(kBody_Order18FormatTest.arg(doc)));
    // The single line carries a quantity of 250 and no discount, so the entry stops there.
    EXPECT_EQ(Column(kLines_Order18FormatTest.arg(copy)), QStringLiteral("N:SEC18Z:COLI:250"));
}

// The earlier formats' files are parts of the newest one: the format of
// 18/Z and 18/Y before the deal's registration number (descriptor 186) and
// that of 18/54 before the securities priority (246) are taken as well.
TEST_F(Order18ZFormatTest, TheEarlierFormatsAreTakenByTheSameSchema)
{
    for (const int descriptor : {186, 246}) {
        SCOPED_TRACE(descriptor);
        // The order row is created under the older descriptor, and the body rows are added
        // separately from the 18/Z fixture's script.
        const int doc = AddOrder(descriptor);
        QFile fixture(QStringLiteral(ZELT_FIXTURES_DIR "/order18_z/order18_z.sql"));
        // Without this stop an unopened file would read as empty and the order would be written
        // without its body.
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        // The script marks the document id as %1, and arg puts the new id in each such place.
        Exec(QString::fromUtf8(fixture.readAll()).arg(doc));
        const QString file = m_dir.file(QStringLiteral("order18_%1.xml").arg(descriptor));
        DocToXMLFile(doc, file, false, QStringLiteral("XML"));
        const QString body = Body(file);
        // The registration number came later than these formats, so neither descriptor may write
        // its element.
        EXPECT_FALSE(body.contains(QStringLiteral("<reg_no>"))) << body.toStdString();
        EXPECT_TRUE(body.contains(QStringLiteral("<security><security_c>SEC18Z</security_c><in_out>COLI</in_out>")))
            << body.toStdString();
        // The validator reports a refusal by throwing. Catching it here adds the reason to the
        // test's failures and lets the loop go on to the next descriptor.
        try {
            ValidateXMLFileAgainstSchema(file, TDocumentDescId{dtOrder, false, descriptor});
        } catch (const EValidateErorr& e) {
            ADD_FAILURE() << e.Reason.toStdString();
        }
    }
}

} // namespace

// The print statement of the marking parameters (18/PAR, descriptor 192) as
// the chain's database keeps it: the order's marking and its signer in one row.
class Order18PARFormatTest : public Order18FormatTest
{
protected:
    Order18PARFormatTest() : Order18FormatTest(192) {}
};

TEST_F(Order18PARFormatTest, ThePrintStatementReadsTheMarking)
{
    const int doc = AddOrder(192);
    // The row is inserted directly because the test covers only the print statement: no file is
    // written or loaded.
    Exec(QStringLiteral("insert into order18 (doc_id, deponent_c, acc_out, section_out, section_id, cfee, chn_collat) "
                        "values (%1, 'DEPO0000018P', 'ACC00000018P', '0000000000000018P', null, '1', 'Y')")
             .arg(doc));
    // The statement's text is itself data: it is found through the descriptor's link of type RPT
    // and run below just as it is stored.
    const QString statement = Column(QStringLiteral("select s.sql_str from sqls s join sql_descriptors d on d.sql_id = "
                                                    "s.sql_id where d.order_desc_id = 192 and d.sql_type = 'RPT'"));
    // An empty statement would turn the query below into a select from empty brackets and end in a
    // syntax error that hides the real cause.
    ASSERT_FALSE(statement.isEmpty());
    // The signer's name, the signer's position and the document id fill the statement's places in
    // this order; the name comes back as sign_fio.
    const QString sql = FormatText(statement, {QStringLiteral("Петров П. П."), QStringLiteral("Главный специалист"), doc});
    // Wrapping the statement as a subquery lets the test pick its columns by name, whatever their
    // order or number.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_t_id, deponent_c, acc_out, section_out, cfee, "
                                    "chn_collat, sign_fio) from (%1) p")
                         .arg(sql)),
              QStringLiteral("18/PAR|DEPO0000018P|ACC00000018P|0000000000000018P|1|Y|Петров П. П."));
}

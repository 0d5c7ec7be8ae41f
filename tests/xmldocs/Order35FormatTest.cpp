// The exchange files of the crediting orders (35, 35/1, 35/2 and 37) on the
// chain's database: written by the catalog's statements and templates in each
// format their descriptors take, checked against the depository orders'
// schema that the closing step gives those descriptors, and read back into the
// same body, base documents, identity documents, encumbrances, additional
// parameters and application rows; the schema refuses what the format does
// not allow.

#include "XmlDocsTestSupport.h"

#include "core/data/DBLib.h"
#include "xml/LoadExceptions.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"

namespace {

// The descriptors of order 35 in formats 12 and 3 and of order 35/2.
constexpr int kOrder35Format12 = 422;
constexpr int kOrder352 = 518;
constexpr int kOrder35Format3 = 114;

const QString kBody_Order35FormatTest = QStringLiteral(
    "select concat_ws('|', code_base_transactions, name_base_transactions, deponent_c, section_id, dep_acc_c, sec_c, "
    "client_cod, client_name, client_bic, client_acc, reestr_cod, reestr_bic, sender_cod, full_name, person_bic, "
    "sr_acc_c, sr_acc_type, pr_jur_or_ind, pr_client_code, pr_client_name, pr_client_bic, pr_client_acc, oper_mark, "
    "oper_num, to_char(oper_date, 'YYYY-MM-DD'), to_char(date_deal, 'YYYY-MM-DD'), deal_reference, need_cvit, "
    "reciv_payment, add_info, base_on, security_c, security_q, sec_price, curr_code, deponent_bic, security_isin, "
    "pack_reference, prior_ind, promise_ch) from order35 where doc_id = %1");
const QString kBases_Order35FormatTest =
    QStringLiteral("select concat_ws(':', kvb_code, partad_code, doc_name, ddoc_num, to_char(ddoc_date, 'YYYY-MM-DD')) "
                   "from order_doc_bases where doc_id = %1 order by order_doc_base_id");
const QString kPersonDocs_Order35FormatTest = QStringLiteral(
    "select concat_ws(':', person_type, doc_type, doc_num, doc_ser, to_char(doc_date, 'YYYY-MM-DD'), org, "
    "rtrim(doc_place), doc_type_name) from person_reg_docs where person_id = %1 order by person_reg_doc_id");
const QString kEncumbrances_Order35FormatTest = QStringLiteral(
    "select concat_ws('|', e.encum_code, e.encum_narr, e.encum_restr, e.encum_pled_code, e.encum_pled_ind_ent, "
    "e.encum_pled_name, b.eb_kvb_code, b.eb_doc_name, b.eb_ddoc_num, r.erd_doc_type, r.erd_doc_num, r.erd_org) "
    "from encumbrances e left join encumbrances_bases b on b.encum_id = e.encum_id "
    "left join encumbrances_reg_docs r on r.encum_id = e.encum_id where e.doc_id = %1 order by e.encum_id");
const QString kAddInfo_Order35FormatTest = QStringLiteral(
    "select concat_ws(':', param_code, param_name, param_value) from order35_36_add_info where doc_id = %1 "
    "order by add_info_id");
const QString kRequest_Order35FormatTest = QStringLiteral(
    "select concat_ws('|', r.appl_type, r.acc_balan, r.appl_att, r.att_info, r.aadd_info, r.security_code, "
    "w.opr_jur_or_ind, w.oclient_name, to_char(w.regist_dat, 'YYYY-MM-DD'), w.tax_status, w.client_inn, w.odoc_num, "
    "w.bank_bic, w.facial_acc) from order3536_request r left join order3536_request_owner w on w.doc_id = r.doc_id "
    "where r.doc_id = %1");

class Order35FormatTest : public OrderFormatTest
{
protected:
    explicit Order35FormatTest(int descriptor = kOrder35Format12) : OrderFormatTest(descriptor) {}

    // The fixture order of format 12 (tests/fixtures/order35); its document id.
    int AddOrder35() { return AddFixtureOrder(QStringLiteral("order35")); }

    // The rows of one document that a written file must bring back, one text per table.
    QStringList Rows(int doc)
    {
        QStringList rows;
        for (const QString* select : {&kBody_Order35FormatTest, &kBases_Order35FormatTest,
                                      &kPersonDocs_Order35FormatTest, &kEncumbrances_Order35FormatTest,
                                      &kAddInfo_Order35FormatTest})
            rows << Column(select->arg(doc));
        return rows;
    }

    // The file read back as a new document; its id.
    int LoadedBack(int doc, const QString& file)
    {
        Exec(QStringLiteral("update orders set contr_d_id = contr_d_id || '-old' where doc_id = %1").arg(doc));
        const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
        EXPECT_NE(copy, doc);
        return copy;
    }
};

class Order352FormatTest : public Order35FormatTest
{
protected:
    Order352FormatTest() : Order35FormatTest(kOrder352) {}
};

// Order 35 of page "35_3", written in its format's own order of the body.
class Order35Format3Test : public Order35FormatTest
{
protected:
    Order35Format3Test() : Order35FormatTest(kOrder35Format3) {}
};

TEST_F(Order35FormatTest, TheWrittenOrderConformsToTheOrdersSchemaAndLoadsBackIntoTheSameRows)
{
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || coalesce(xml_schema_id::text, '-') from "
                                    "order_descriptors where order_desc_id in (187, 189, 259, 399, 422, 424, 518) "
                                    "order by 1")),
              QStringLiteral("187:1,189:1,259:1,399:1,422:1,424:1,518:1"));
    const int doc = AddOrder35();
    // A second parameter of the directory, after the fixture's.
    Exec(QStringLiteral("insert into order35_add_param (code, item_name, f_active, param_type, f_multi, "
                        "f_check_swift_symb) select 'CNTR', 'Страна', '1', '2', '0', '1' where not exists (select "
                        "from order35_add_param where code = 'CNTR'); insert into order35_36_add_info (add_info_id, "
                        "param_code, param_name, param_value, doc_id) values (%1 * 10 + 2, 'CNTR', 'Страна', 'RU', %1)")
             .arg(doc));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<MF035><code_base_transactions>TRAD</code_base_transactions><narrative>Договор купли-продажи ценных бумаг"
        "</narrative><deponent_c>DEPN00000035</deponent_c><dep_acc_c>ACC000000035</dep_acc_c>"
        "<sec_c>00000000000000035</sec_c>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<person_documents><person_document><kvb_code>21</kvb_code><doc_name>Паспорт гражданина</doc_name>"
        "<doc_num>654321</doc_num><doc_ser>45 02</doc_ser><doc_date>2012-06-07</doc_date><doc_place>Москва</doc_place>"
        "<register_organ>ОВД района</register_organ></person_document></person_documents>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<security_c>RU000A0JX0J2</security_c><security_q>1500</security_q><sec_price>250000.5</sec_price>"
        "<curr_code>RUB</curr_code><deponent_bic>DEPNRUMM</deponent_bic><security_isin>RU000A0JX0J2</security_isin>"
        "<pack_reference>POOL-35</pack_reference><prior_ind>0001</prior_ind><promise_ch>Y</promise_ch><documents>"
        "<document><kvb_code>DOG</kvb_code>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<add_info_params><add_info_param><param_code>OTHR</param_code><param_name>Прочее</param_name>"
        "<param_value>Сведения для места расчетов</param_value></add_info_param><add_info_param>"
        "<param_code>CNTR</param_code><param_name>Страна</param_name><param_value>RU</param_value></add_info_param>"
        "</add_info_params></MF035><GF034><encum_types><encum_type><encum_code>PLDG</encum_code>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    const int copy = LoadedBack(doc, file);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, contr_d_id) from orders where doc_id = %1")
                         .arg(copy)),
              QStringLiteral("422|CR-35-1"));
    EXPECT_EQ(Rows(copy), Rows(doc));
    EXPECT_EQ(Column(kBases_Order35FormatTest.arg(copy)),
              QStringLiteral("DOG:D1:Договор купли-продажи:Д-35/1:2024-02-20,ACT:A1:Акт приема-передачи:А-35/2:2024-02-21"));
    EXPECT_EQ(Column(kAddInfo_Order35FormatTest.arg(copy)),
              QStringLiteral("OTHR:Прочее:Сведения для места расчетов,CNTR:Страна:RU"));
}

// Every descriptor of the crediting orders writes its exchange file and its
// print data through its own statements and templates; the exchange file
// passes the schema.
TEST_F(Order35FormatTest, EachFormatOfTheCreditingOrdersWritesItsFileAndPrintData)
{
    const struct
    {
        int descriptor;
        const char* xml;   // the body's opening as the format writes it
        const char* print; // a part of its print data
    } cases[] = {
        {187, "<MF035><code_base_transactions>TRAD</code_base_transactions>", "<reestr_cod>REG000000035</reestr_cod>"},
        {189, "<MF035><code_base_transactions>TRAD</code_base_transactions>", "<sender_cod>SNDR00000035</sender_cod>"},
        {259, "<MF035><code_base_transactions>TRAD</code_base_transactions>", "<prior_ind>0001</prior_ind>"},
        {424, "<MF035><code_base_transactions>TRAD</code_base_transactions>", "<param_code>OTHR</param_code>"},
        {399, "<MF035><dep_acc_c>ACC000000035</dep_acc_c><deponent_c>DEPN00000035</deponent_c>",
         "<deponent_name>Депонент-получатель</deponent_name>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        const int doc = AddOrder35();
        Exec(QStringLiteral("update orders set order_desc_id = %1 where doc_id = %2").arg(c.descriptor).arg(doc));
        const QString file = WrittenAs(doc);
        const QString body = Body(file);
        EXPECT_TRUE(body.contains(QLatin1String(c.xml))) << body.toStdString();
        EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));
        const QString printed = Body(WrittenAs(doc, QStringLiteral("X_P")));
        for (const char* part : {c.print, "<contr_d_id>CR-35-1</contr_d_id>", "<encum_code>PLDG</encum_code>",
                                 "<ORDER_BOTTOM_XSLT>", "<doc_num>Д-35/1</doc_num>"})
            EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
    }
}

TEST_F(Order35FormatTest, TheSchemaRefusesWhatTheFormatDoesNotAllow)
{
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddOrder35())));
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    const struct
    {
        const char* name;
        const char* from;
        const char* to;
        const char* element; // named by the fault, empty: valid
    } cases[] = {
        {"as written", "", "", ""},
        {"no security", "<security_c>RU000A0JX0J2</security_c>", "", "security_q"},
        {"a 12-character BIC of the place of settlement", "<reestr_bic>REGSRUMMXXX</reestr_bic>",
         "<reestr_bic>REGSRUMMXXXX</reestr_bic>", "reestr_bic"},
        {"a payment code of the place of settlement other than Y or N", "<reciv_payment>N</reciv_payment>",
         "<reciv_payment>X</reciv_payment>", "reciv_payment"},
        {"a 13-character account", "<dep_acc_c>ACC000000035</dep_acc_c>", "<dep_acc_c>ACC0000000035</dep_acc_c>",
         "dep_acc_c"},
        {"an 18-character section", "<sec_c>00000000000000035</sec_c>", "<sec_c>000000000000000035</sec_c>", "sec_c"},
        {"an amount with three decimals", "<sec_price>250000.5</sec_price>", "<sec_price>250000.555</sec_price>",
         "sec_price"},
        {"a quantity of zero", "<security_q>1500</security_q>", "<security_q>0</security_q>", "security_q"},
        {"a date of the deal as day.month.year", "<trad_dt>2024-02-28</trad_dt>", "<trad_dt>28.02.2024</trad_dt>",
         "trad_dt"},
        {"the depositor after the account, in format 12's place", "<deponent_c>DEPN00000035</deponent_c>"
                                                                  "<dep_acc_c>ACC000000035</dep_acc_c>",
         "<dep_acc_c>ACC000000035</dep_acc_c><deponent_c>DEPN00000035</deponent_c>", ""},
        {"a pool identifier beginning with a slash", "<pack_reference>POOL-35</pack_reference>",
         "<pack_reference>/POOL-35</pack_reference>", "pack_reference"},
        {"a pool identifier with two slashes in a row", "<pack_reference>POOL-35</pack_reference>",
         "<pack_reference>POOL//35</pack_reference>", "pack_reference"},
        {"the depositor twice", "<deponent_c>DEPN00000035</deponent_c>",
         "<deponent_c>DEPN00000035</deponent_c><deponent_c>DEPN00000035</deponent_c>", "deponent_c"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = written;
        if (*c.from) {
            ASSERT_TRUE(text.contains(QString::fromUtf8(c.from)));
            text.replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        }
        const QString reason = Checked(WriteText(QStringLiteral("case%1.xml").arg(++n), text));
        if (*c.element)
            EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("(valid)"));
    }
}

// A parameter code the depository's directory does not hold refuses the whole
// file, named in the message: no document, body or parameter row is left of it,
// the known parameter before it neither.
TEST_F(Order35FormatTest, AnUnknownParameterCodeRefusesTheFileAndLeavesNothingOfIt)
{
    const int doc = AddOrder35();
    QString text = AnsiToUnicode(ReadFile(WrittenAs(doc)));
    text.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    const QString known = QStringLiteral("</add_info_param>");
    ASSERT_TRUE(text.contains(known));
    text.replace(known, known + QStringLiteral("<add_info_param><param_code>ZZ'99</param_code>"
                                               "<param_value>Не из справочника</param_value></add_info_param>"));
    const QString file = WriteText(QStringLiteral("unknown-code.xml"), text);
    Exec(QStringLiteral("update orders set contr_d_id = contr_d_id || '-old' where doc_id = %1").arg(doc));
    const QString counts = QStringLiteral(
        "select (select count(*) from documents) || ':' || (select count(*) from orders) || ':' || "
        "(select count(*) from order35) || ':' || (select count(*) from order35_36_add_info)");
    const QString before = Column(counts);
    try {
        LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
        ADD_FAILURE() << "loaded";
    } catch (const ELoadOrder& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("«ZZ'99»"))) << e.message().toStdString();
    }
    EXPECT_EQ(Column(counts), before);

    // The same file with the code in the directory loads.
    Exec(QStringLiteral("insert into order35_add_param (code, item_name, f_active, param_type, f_multi, "
                        "f_check_swift_symb) values ('ZZ''99', 'Код', '1', '2', '1', '0')"));
    const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    EXPECT_EQ(Column(kAddInfo_Order35FormatTest.arg(copy)),
              QStringLiteral("OTHR:Прочее:Сведения для места расчетов,ZZ'99:Не из справочника"));
}

// The format of page "35_3" writes the account before the depositor, its basis
// documents as three numbers and dates of the body and no encumbrances: what
// it writes keeps to the schema and comes back into the same columns of a copy
// on the same descriptor.
TEST_F(Order35Format3Test, TheThirdPagesFormatConformsToTheOrdersSchemaAndLoadsBackIntoTheSameRows)
{
    const int doc = AddOrder35();
    Exec(QStringLiteral("update order35 set doc_type = '01', doc_num = 'Д-35/1', doc_date = timestamp '2024-02-20 "
                        "00:00:00', doc2_num = 'А-35/2', doc2_date = timestamp '2024-02-21 00:00:00', need_cvit = 'N' "
                        "where doc_id = %1")
             .arg(doc));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<MF035><dep_acc_c>ACC000000035</dep_acc_c><deponent_c>DEPN00000035</deponent_c><sec_c>00000000000000035</sec_c>"
        "<client_cod>CLNT00000035</client_cod><reestr_cod>REG000000035</reestr_cod>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<oper_date>2024-03-04</oper_date><doc_type>01</doc_type><doc_num>Д-35/1</doc_num><doc_date>2024-02-20</doc_date>"
        "<doc2_num>А-35/2</doc2_num><doc2_date>2024-02-21</doc2_date><need_cvit>N</need_cvit>"
        "<reciv_payment>N</reciv_payment>")))
        << body.toStdString();
    EXPECT_FALSE(body.contains(QStringLiteral("<GF034>"))) << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    const int copy = LoadedBack(doc, file);
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)),
              QString::number(kOrder35Format3));
    const QString written = QStringLiteral(
        "select concat_ws('|', dep_acc_c, deponent_c, sec_c, client_cod, reestr_cod, reestr_bic, sender_cod, full_name, "
        "sr_acc_c, oper_mark, oper_num, to_char(oper_date, 'YYYY-MM-DD'), doc_type, doc_num, "
        "to_char(doc_date, 'YYYY-MM-DD'), doc2_num, to_char(doc2_date, 'YYYY-MM-DD'), oper_mode, need_cvit, "
        "reciv_payment, add_info, base_on, security_c, security_q, sec_price, curr_code) from order35 where doc_id = %1");
    EXPECT_EQ(Column(written.arg(copy)), Column(written.arg(doc)));
    EXPECT_TRUE(Column(written.arg(copy)).contains(QStringLiteral("Зачисление по договору|Приложение 1")));
}

// The first formats of the pages before 35_3 and after it: format 1 (orders
// 35, 35/1 and 37 of pages 35_1, 351_1, 37_1) with its three basis documents
// and the mode of execution, format 3 (page 35_4) with the sender's BIC and
// client and the basis documents as a list, format 5 (page 35_5) with the
// receiver's client. Each keeps to the orders' schema its descriptor holds
// and comes back into the same columns of a copy on the same descriptor.
TEST_F(Order35FormatTest, TheFirstFormatsConformToTheOrdersSchemaAndLoadBackIntoTheSameRows)
{
    // The columns each format writes, and so brings back.
    const char* const format1 = "dep_acc_c, deponent_c, sec_c, client_cod, reestr_cod, reestr_bic, sender_cod, "
                                "full_name, sr_acc_c, oper_mark, oper_num, oper_date, doc_type, doc_num, doc_date, "
                                "doc2_num, doc2_date, doc3_num, doc3_date, oper_mode, need_cvit, add_info, base_on, "
                                "security_c, security_q, sec_price, curr_code";
    const char* const format3 = "dep_acc_c, deponent_c, sec_c, client_cod, reestr_cod, reestr_bic, sender_cod, "
                                "full_name, person_bic, sr_acc_c, pr_client_code, pr_client_name, pr_client_bic, "
                                "pr_client_acc, oper_mark, oper_num, oper_date, need_cvit, reciv_payment, add_info, "
                                "base_on, security_c, security_q, sec_price, curr_code, deponent_bic, security_isin";
    const char* const format5 = "client_name, client_bic, client_acc";
    const struct
    {
        int descriptor;
        QString columns;    // the body's columns the format writes
        const char* xml;    // a part of the body as the format writes it
        const char* notXml; // what the format does not write
    } cases[] = {
        {77, QLatin1String(format1), "<oper_date>2024-03-04</oper_date><doc_type>01</doc_type><doc_num>Д-35/1</doc_num>"
             "<doc_date>2024-02-20</doc_date><doc2_num>А-35/2</doc2_num><doc2_date>2024-02-21</doc2_date>"
             "<doc3_num>Б-35/3</doc3_num><doc3_date>2024-02-22</doc3_date><oper_mode>D</oper_mode>"
             "<need_cvit>N</need_cvit><add_info>",
         "<reciv_payment>"},
        {78, QLatin1String(format1), "<sender_cod>SNDR00000035</sender_cod><full_name>", "<person_bic>"},
        {79, QLatin1String(format1), "<curr_code>RUB</curr_code></MF035>", "<documents>"},
        {133, QLatin1String(format3), "<full_name>ООО Отправитель</full_name><person_bic>", "<doc_type>"},
        {150, QLatin1String(format3) + QStringLiteral(", ") + QLatin1String(format5), "<client_cod>CLNT00000035</client_cod><client_name>", "<oper_mode>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        EXPECT_EQ(Column(QStringLiteral("select coalesce(xml_schema_id::text, '-') from order_descriptors where "
                                        "order_desc_id = %1")
                             .arg(c.descriptor)),
                  QStringLiteral("1"));
        const int doc = AddOrder35();
        Exec(QStringLiteral("update orders set order_desc_id = %1 where doc_id = %2; update order35 set "
                            "doc_type = '01', doc_num = 'Д-35/1', doc_date = timestamp '2024-02-20 00:00:00', "
                            "doc2_num = 'А-35/2', doc2_date = timestamp '2024-02-21 00:00:00', doc3_num = 'Б-35/3', "
                            "doc3_date = timestamp '2024-02-22 00:00:00', oper_mode = 'D', need_cvit = 'N', "
                            "full_name = 'ООО Отправитель' where doc_id = %2")
                 .arg(c.descriptor)
                 .arg(doc));
        const QString file = WrittenAs(doc);
        const QString body = Body(file);
        EXPECT_TRUE(body.contains(QStringLiteral("<MF035><dep_acc_c>ACC000000035</dep_acc_c><deponent_c>DEPN00000035"
                                                 "</deponent_c><sec_c>00000000000000035</sec_c><client_cod>")))
            << body.toStdString();
        EXPECT_TRUE(body.contains(QString::fromUtf8(c.xml))) << body.toStdString();
        EXPECT_FALSE(body.contains(QLatin1String(c.notXml))) << body.toStdString();
        EXPECT_FALSE(body.contains(QStringLiteral("<GF034>"))) << body.toStdString();
        EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

        const int copy = LoadedBack(doc, file);
        EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)),
                  QString::number(c.descriptor));
        const QString written =
            QStringLiteral("select concat_ws('|', %1) from order35 where doc_id = %2").arg(c.columns);
        EXPECT_EQ(Column(written.arg(copy)), Column(written.arg(doc)));
        EXPECT_TRUE(Column(written.arg(copy)).contains(QStringLiteral("Зачисление по договору|Приложение 1")));
        if (c.descriptor >= 133)
            EXPECT_EQ(Column(kBases_Order35FormatTest.arg(copy)), Column(kBases_Order35FormatTest.arg(doc)));
        Exec(QStringLiteral("update orders set contr_d_id = contr_d_id || '-copy' where doc_id = %1").arg(copy));
    }
}

TEST_F(Order352FormatTest, TheWrittenAcquisitionConformsToTheOrdersSchemaAndLoadsBackIntoTheSameRows)
{
    const int doc = AddFixtureOrder(QStringLiteral("order352"));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<MF035><code_base_transactions>ACQU</code_base_transactions><narrative>Приобретение паев</narrative>"
        "<deponent_c>DEPN00000352</deponent_c><dep_acc_c>ACC000000352</dep_acc_c>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(
        "</MF035><GF033><appl_type>SINGLE_BUY</appl_type><acc_balan>10.5</acc_balan><appl_att>Y</appl_att>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    const int copy = LoadedBack(doc, file);
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)),
              QStringLiteral("518"));
    EXPECT_EQ(Column(kBody_Order35FormatTest.arg(copy)), Column(kBody_Order35FormatTest.arg(doc)));
    EXPECT_EQ(Column(kBases_Order35FormatTest.arg(copy)), Column(kBases_Order35FormatTest.arg(doc)));
    EXPECT_EQ(Column(kRequest_Order35FormatTest.arg(copy)), Column(kRequest_Order35FormatTest.arg(doc)));
    EXPECT_TRUE(Column(kRequest_Order35FormatTest.arg(copy)).contains(QStringLiteral("Иванов Иван Иванович")));

    const QString printed = Body(WrittenAs(doc, QStringLiteral("X_P")));
    EXPECT_TRUE(printed.contains(QStringLiteral("<security_c>PIF000000352</security_c>"))) << printed.toStdString();
}

} // namespace

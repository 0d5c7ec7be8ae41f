// The exchange files of the debiting orders (36, and the fund-unit orders 36/2
// and 36/35) on the chain's database: written by the catalog's statements and
// templates in each format their descriptors take, checked against the
// depository orders' schema that the closing step gives those descriptors,
// and read back into the same body, base documents, identity documents,
// encumbrances, additional parameters, application and owners; the schema
// refuses what the format does not allow.

#include "XmlDocsTestSupport.h"

#include "core/data/DBLib.h"
#include "xml/LoadExceptions.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"

namespace {

// The descriptors of order 36 in format 12, of order 38 of pages 38_4 and 38_5 and of order 36/2.
constexpr int kOrder36Format12 = 423;
constexpr int kOrder362 = 519;
constexpr int kOrder38Format4 = 137;
constexpr int kOrder38Format5 = 154;

const QString kBody_Order36FormatTest = QStringLiteral(
    "select concat_ws('|', code_base_transactions, name_base_transactions, deponent_c, dep_acc_c, sec_c, section_id, "
    "client_cod, client_name, client_bic, client_acc, reestr_cod, reestr_bic, acc_type, pr_jur_or_ind, receiver_code, "
    "recv_acc_c, full_name, person_bic, pr_client_code, pr_client_name, pr_client_bic, pr_client_acc, "
    "to_char(oper_date, 'YYYY-MM-DD'), to_char(date_deal, 'YYYY-MM-DD'), deal_reference, need_cvit, notif_reg, "
    "add_info, base_on, security_c, security_q, sec_price, curr_code, deponent_bic, security_isin, pack_reference, "
    "prior_ind, promise_ch) from order36 where doc_id = %1");
const QString kBases_Order36FormatTest =
    QStringLiteral("select concat_ws(':', kvb_code, partad_code, doc_name, ddoc_num, to_char(ddoc_date, 'YYYY-MM-DD')) "
                   "from order_doc_bases where doc_id = %1 order by order_doc_base_id");
const QString kPersonDocs_Order36FormatTest = QStringLiteral(
    "select concat_ws(':', person_type, doc_type, doc_num, doc_ser, to_char(doc_date, 'YYYY-MM-DD'), org, "
    "rtrim(doc_place), doc_type_name) from person_reg_docs where person_id = %1 order by person_reg_doc_id");
const QString kEncumbrances_Order36FormatTest = QStringLiteral(
    "select concat_ws('|', e.encum_code, e.encum_narr, e.encum_restr, e.encum_pled_code, e.encum_pled_ind_ent, "
    "e.encum_pled_name, b.eb_kvb_code, b.eb_doc_name, b.eb_ddoc_num, r.erd_doc_type, r.erd_doc_num, r.erd_org) "
    "from encumbrances e left join encumbrances_bases b on b.encum_id = e.encum_id "
    "left join encumbrances_reg_docs r on r.encum_id = e.encum_id where e.doc_id = %1 order by e.encum_id");
const QString kAddInfo_Order36FormatTest = QStringLiteral(
    "select concat_ws(':', param_code, param_name, param_value) from order35_36_add_info where doc_id = %1 "
    "order by add_info_id");
const QString kRequest_Order36FormatTest = QStringLiteral(
    "select concat_ws('|', appl_type, acc_balan, appl_att, att_info, aadd_info, security_code) from order3536_request "
    "where doc_id = %1");
const QString kOwners_Order36FormatTest = QStringLiteral(
    "select concat_ws('|', opr_jur_or_ind, oclient_name, to_char(regist_dat, 'YYYY-MM-DD'), tax_status, client_inn, "
    "jury_addr, post_addr, oclient_acc, okvb_code, odoc_name, odoc_ser, odoc_num, to_char(odoc_date, 'YYYY-MM-DD'), "
    "register_organ, odoc_place, bank_name, bank_city, bank_bic, bank_corr, inn, pay_name, pay_account, kpp, "
    "facial_acc) from order3536_request_owner where doc_id = %1 order by request_owner_id");

class Order36FormatTest : public OrderFormatTest
{
protected:
    explicit Order36FormatTest(int descriptor = kOrder36Format12) : OrderFormatTest(descriptor) {}

    // The rows of one document that a written file must bring back, one text per table.
    QStringList Rows(int doc)
    {
        QStringList rows;
        for (const QString* select : {&kBody_Order36FormatTest, &kBases_Order36FormatTest,
                                      &kPersonDocs_Order36FormatTest, &kEncumbrances_Order36FormatTest,
                                      &kAddInfo_Order36FormatTest, &kRequest_Order36FormatTest,
                                      &kOwners_Order36FormatTest})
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

    // The written file as text the cases change; its encoding told as the text is.
    QString WrittenText(int doc)
    {
        QString written = AnsiToUnicode(ReadFile(WrittenAs(doc)));
        written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
        return written;
    }

    struct RefusedCase
    {
        const char* name;
        const char* from;
        const char* to;
        const char* element; // named by the fault, empty: valid
    };
    // Each case's change of the written text checked against the schema.
    void ExpectVerdicts(const QString& written, const std::vector<RefusedCase>& cases)
    {
        int n = 0;
        for (const RefusedCase& c : cases) {
            SCOPED_TRACE(c.name);
            QString text = written;
            if (*c.from) {
                ASSERT_TRUE(text.contains(QString::fromUtf8(c.from))) << c.from;
                text.replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
            }
            const QString reason = Checked(WriteText(QStringLiteral("case%1.xml").arg(++n), text));
            if (*c.element)
                EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
            else
                EXPECT_EQ(reason, QStringLiteral("(valid)"));
        }
    }
};

class Order362FormatTest : public Order36FormatTest
{
protected:
    Order362FormatTest() : Order36FormatTest(kOrder362) {}
};

TEST_F(Order36FormatTest, TheWrittenOrderConformsToTheOrdersSchemaAndLoadsBackIntoTheSameRows)
{
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || coalesce(xml_schema_id::text, '-') from "
                                    "order_descriptors where order_desc_id in (190, 260, 423, 519, 520) order by 1")),
              QStringLiteral("190:1,260:1,423:1,519:1,520:1"));
    const int doc = AddFixtureOrder(QStringLiteral("order36"));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<MF036><code_base_transactions>SALE</code_base_transactions><narrative>Договор купли-продажи ценных бумаг"
        "</narrative><deponent_c>DEPN00000036</deponent_c><dep_acc_c>ACC000000036</dep_acc_c>"
        "<sec_c>00000000000000036</sec_c><client_cod>CLNT00000036</client_cod>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<acc_type>OW</acc_type><pr_jur_or_ind>J</pr_jur_or_ind><receiver_code>RCVR00000036</receiver_code>"
        "<recv_acc_c>R-ACC-36</recv_acc_c><full_name>ООО \"Получатель\" &amp; Ко</full_name>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<person_documents><person_document><kvb_code>21</kvb_code><doc_name>Паспорт гражданина</doc_name>"
        "<doc_num>654321</doc_num><doc_ser>45 02</doc_ser><doc_date>2012-06-07</doc_date><doc_place>Москва</doc_place>"
        "<register_organ>ОВД района</register_organ></person_document></person_documents>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<need_cvit>N</need_cvit><notif_reg>REG</notif_reg><add_info>Списание по договору</add_info>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<security_c>RU000A0JX0J3</security_c><security_q>1500</security_q><sec_price>250000.5</sec_price>"
        "<curr_code>RUB</curr_code><deponent_bic>DEPNRUMM</deponent_bic><security_isin>RU000A0JX0J3</security_isin>"
        "<pack_reference>POOL-36</pack_reference><prior_ind>0001</prior_ind><promise_ch>Y</promise_ch><documents>"
        "<document><kvb_code>DOG</kvb_code>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<add_info_params><add_info_param><param_code>OTHR</param_code><param_name>Прочее</param_name>"
        "<param_value>Сведения для места расчетов</param_value></add_info_param></add_info_params></MF036><GF034>"
        "<encum_types><encum_type><encum_code>PLDG</encum_code>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    const int copy = LoadedBack(doc, file);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, contr_d_id) from orders where doc_id = %1")
                         .arg(copy)),
              QStringLiteral("423|DB-36-1"));
    EXPECT_EQ(Rows(copy), Rows(doc));
    EXPECT_EQ(Column(kBases_Order36FormatTest.arg(copy)),
              QStringLiteral("DOG:D1:Договор купли-продажи:Д-36/1:2024-02-20,ACT:A1:Акт приема-передачи:А-36/2:2024-02-21"));
    EXPECT_EQ(Column(kEncumbrances_Order36FormatTest.arg(copy)),
              QStringLiteral("PLDG|Залог|До погашения кредита|PLDG00000036|J|Банк-залогодержатель|DC01|Договор залога|"
                             "З-36|21|123456|ИФНС № 5"));
}

// Every descriptor of the debiting orders writes its exchange file and its
// print data through its own statements and templates; the exchange file
// passes the schema.
TEST_F(Order36FormatTest, EachFormatOfTheDebitingOrdersWritesItsFileAndPrintData)
{
    const struct
    {
        int descriptor;
        const char* xml;     // a part of the body as the format writes it
        const char* print;   // a part of its print data
        const char* notXml;  // what the format does not write
    } cases[] = {
        {190, "<sec_c>00000000000000036</sec_c><client_cod>", "<notif_reg>REG</notif_reg>", "<add_info_params>"},
        {260, "<prior_ind>0001</prior_ind><promise_ch>Y</promise_ch>", "<param_code>OTHR</param_code>", "<GF033>"},
        {423, "<prior_ind>0001</prior_ind><promise_ch>Y</promise_ch>", "<prior_ind>0001</prior_ind>", "<GF033>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        const int doc = AddFixtureOrder(QStringLiteral("order36"));
        Exec(QStringLiteral("update orders set order_desc_id = %1 where doc_id = %2").arg(c.descriptor).arg(doc));
        const QString file = WrittenAs(doc);
        const QString body = Body(file);
        EXPECT_TRUE(body.contains(QLatin1String(c.xml))) << body.toStdString();
        EXPECT_FALSE(body.contains(QLatin1String(c.notXml))) << body.toStdString();
        EXPECT_TRUE(body.contains(QStringLiteral("<encum_code>PLDG</encum_code>"))) << body.toStdString();
        EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));
        const QString printed = Body(WrittenAs(doc, QStringLiteral("X_P")));
        for (const char* part : {c.print, "<contr_d_id>DB-36-1</contr_d_id>", "<encum_code>PLDG</encum_code>",
                                 "<ORDER_BOTTOM_XSLT>", "<doc_num>Д-36/1</doc_num>",
                                 "<deponent_name>Депонент-отправитель</deponent_name>"})
            EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
    }
}

// Order 38 of pages "38_4" and "38_5" writes the account before the depositor
// and the pledge question before the execution: what each writes keeps to the
// schema and comes back into the same columns of a copy on the same descriptor.
TEST_F(Order36FormatTest, Order38OfItsFourthAndFifthPagesConformsToTheOrdersSchemaAndLoadsBackIntoTheSameRows)
{
    const QString written = QStringLiteral(
        "select concat_ws('|', dep_acc_c, deponent_c, sec_c, client_cod, reestr_cod, reestr_bic, acc_type, "
        "pr_jur_or_ind, receiver_code, recv_acc_c, full_name, person_bic, pr_client_code, pr_client_name, "
        "pr_client_bic, pr_client_acc, promise_ch, to_char(oper_date, 'YYYY-MM-DD'), need_cvit, add_info, base_on, "
        "security_c, security_q, sec_price, curr_code, deponent_bic, security_isin) from order36 where doc_id = %1");
    for (const int descriptor : {kOrder38Format4, kOrder38Format5}) {
        SCOPED_TRACE(descriptor);
        const int doc = AddFixtureOrder(QStringLiteral("order36"));
        Exec(QStringLiteral("update orders set order_desc_id = %1 where doc_id = %2").arg(descriptor).arg(doc));
        const QString file = WrittenAs(doc);
        const QString body = Body(file);
        EXPECT_TRUE(body.contains(QStringLiteral(
            "<MF036><dep_acc_c>ACC000000036</dep_acc_c><deponent_c>DEPN00000036</deponent_c>")))
            << body.toStdString();
        EXPECT_TRUE(body.contains(QStringLiteral("</person_documents><promise_ch>Y</promise_ch><oper_date>2024-03-04"
                                                 "</oper_date>")))
            << body.toStdString();
        EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));
        // The earlier order is the earlier formats' only: the pledge question after the security is refused.
        QString moved = AnsiToUnicode(ReadFile(file));
        moved.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
        moved.replace(QStringLiteral("<promise_ch>Y</promise_ch>"), QString());
        moved.replace(QStringLiteral("</security_isin>"), QStringLiteral("</security_isin><promise_ch>Y</promise_ch>"));
        EXPECT_NE(Checked(WriteText(QStringLiteral("moved%1.xml").arg(descriptor), moved)), QStringLiteral("(valid)"));

        const int copy = LoadedBack(doc, file);
        EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)),
                  QString::number(descriptor));
        EXPECT_EQ(Column(written.arg(copy)), Column(written.arg(doc)));
        EXPECT_TRUE(Column(written.arg(copy)).contains(QStringLiteral("Списание по договору")));
        EXPECT_EQ(Column(kPersonDocs_Order36FormatTest.arg(copy)), Column(kPersonDocs_Order36FormatTest.arg(doc)));
        EXPECT_EQ(Column(kBases_Order36FormatTest.arg(copy)), Column(kBases_Order36FormatTest.arg(doc)));
        Exec(QStringLiteral("update orders set contr_d_id = contr_d_id || '-copy' where doc_id = %1").arg(copy));
    }
}

// The first formats: order 36 of page 36_1 (MF036 1) names whether the
// receiver's account exists, and orders 38 and 38/1 of pages 38_1 and 381_1
// (MF036_2 1) do not; both carry the receiver's identity document in the body,
// three basis documents by kind, number and date and the mode of execution.
// Order 36 of pages 36_4 and 36_5 writes the formats of 38_4 and 38_5. Each
// keeps to the orders' schema its descriptor holds and comes back into the
// same columns of a copy on the same descriptor.
TEST_F(Order36FormatTest, TheFirstFormatsConformToTheOrdersSchemaAndLoadBackIntoTheSameRows)
{
    // The columns each format writes, and so brings back.
    const char* const format1 = "dep_acc_c, deponent_c, sec_c, client_cod, reestr_cod, reestr_bic, acc_type, "
                                "recv_acc_c, full_name, recv_name, recv_num, recv_part, recv_date, recv_organ, "
                                "promise_ch, doc_type, doc_num, doc_date, doc2_num, doc2_date, doc3_num, doc3_date, "
                                "oper_date, oper_mode, need_cvit, add_info, base_on, security_c, security_q, "
                                "sec_price, curr_code";
    const char* const format2 = "dep_acc_c, deponent_c, sec_c, client_cod, reestr_cod, reestr_bic, acc_type, "
                                "pr_jur_or_ind, receiver_code, recv_acc_c, full_name, person_bic, pr_client_code, "
                                "pr_client_name, pr_client_bic, pr_client_acc, promise_ch, oper_date, need_cvit, "
                                "add_info, base_on, security_c, security_q, sec_price, curr_code, deponent_bic, "
                                "security_isin";
    const struct
    {
        int descriptor;
        QString columns;    // the body's columns the format writes
        const char* xml;    // a part of the body as the format writes it
        const char* notXml; // what the format does not write
    } cases[] = {
        {80, QLatin1String(format1) + QStringLiteral(", is_account"),
         "<reestr_bic>REGSRUMMXXX</reestr_bic><is_account>Y</is_account><acc_type>OW</acc_type>"
         "<recv_acc_c>R-ACC-36</recv_acc_c><full_name>ООО \"Получатель\" &amp; Ко</full_name>"
         "<recv_name>Паспорт гражданина</recv_name><recv_num>123456</recv_num><recv_part>45 01</recv_part>"
         "<recv_date>2010-05-06</recv_date><recv_organ>ОВД района</recv_organ><promise_ch>Y</promise_ch>"
         "<doc_type>01</doc_type><doc_num>Д-36/1</doc_num><doc_date>2024-02-20</doc_date>",
         "<receiver_code>"},
        {81, QLatin1String(format1),
         "<reestr_bic>REGSRUMMXXX</reestr_bic><acc_type>OW</acc_type>",
         "<is_account>"},
        {82, QLatin1String(format1),
         "<doc3_num>Б-36/3</doc3_num><doc3_date>2024-02-22</doc3_date><oper_date>2024-03-04</oper_date>"
         "<oper_mode>D</oper_mode><need_cvit>N</need_cvit>",
         "<person_documents>"},
        {136, QLatin1String(format2), "<person_bic>RCVRRUMM</person_bic>", "<client_name>"},
        {153, QLatin1String(format2) + QStringLiteral(", client_name, client_bic, client_acc"),
         "<client_cod>CLNT00000036</client_cod><client_name>", "<oper_mode>"},
    };
    // The fixture order on the descriptor, with what only the first formats write.
    const auto firstFormatOrder = [this](int descriptor) {
        const int doc = AddFixtureOrder(QStringLiteral("order36"));
        Exec(QStringLiteral("update orders set order_desc_id = %1 where doc_id = %2; update order36 set "
                            "is_account = 'Y', recv_name = 'Паспорт гражданина', recv_num = '123456', "
                            "recv_part = '45 01', recv_date = timestamp '2010-05-06 00:00:00', "
                            "recv_organ = 'ОВД района', doc_type = '01', doc_num = 'Д-36/1', "
                            "doc_date = timestamp '2024-02-20 00:00:00', doc2_num = 'А-36/2', "
                            "doc2_date = timestamp '2024-02-21 00:00:00', doc3_num = 'Б-36/3', "
                            "doc3_date = timestamp '2024-02-22 00:00:00', oper_mode = 'D' where doc_id = %2")
                 .arg(descriptor)
                 .arg(doc));
        return doc;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        EXPECT_EQ(Column(QStringLiteral("select coalesce(xml_schema_id::text, '-') from order_descriptors where "
                                        "order_desc_id = %1")
                             .arg(c.descriptor)),
                  QStringLiteral("1"));
        const int doc = firstFormatOrder(c.descriptor);
        const QString file = WrittenAs(doc);
        const QString body = Body(file);
        EXPECT_TRUE(body.contains(QStringLiteral("<MF036><dep_acc_c>ACC000000036</dep_acc_c><deponent_c>DEPN00000036"
                                                 "</deponent_c><sec_c>00000000000000036</sec_c>")))
            << body.toStdString();
        EXPECT_TRUE(body.contains(QString::fromUtf8(c.xml))) << body.toStdString();
        EXPECT_FALSE(body.contains(QLatin1String(c.notXml))) << body.toStdString();
        EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

        const int copy = LoadedBack(doc, file);
        EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)),
                  QString::number(c.descriptor));
        const QString written =
            QStringLiteral("select concat_ws('|', %1) from order36 where doc_id = %2").arg(c.columns);
        EXPECT_EQ(Column(written.arg(copy)), Column(written.arg(doc)));
        EXPECT_TRUE(Column(written.arg(copy)).contains(QStringLiteral("Списание по договору|Приложение 1")));
        Exec(QStringLiteral("update orders set contr_d_id = contr_d_id || '-copy' where doc_id = %1").arg(copy));
    }
    // What the first format adds is held to its lengths and kinds as strictly as the rest.
    ExpectVerdicts(WrittenText(firstFormatOrder(80)),
                   {
                       {"as written", "", "", ""},
                       {"the account's existence other than Y or N", "<is_account>Y</is_account>",
                        "<is_account>X</is_account>", "is_account"},
                       {"an 11-character series of the identity document", "<recv_part>45 01</recv_part>",
                        "<recv_part>45 01 123456</recv_part>", "recv_part"},
                       {"the document's date as day.month.year", "<recv_date>2010-05-06</recv_date>",
                        "<recv_date>06.05.2010</recv_date>", "recv_date"},
                       {"a mode of execution of two letters", "<oper_mode>D</oper_mode>", "<oper_mode>DD</oper_mode>",
                        "oper_mode"},
                       {"the basis document's kind after its number", "<doc_type>01</doc_type><doc_num>Д-36/1</doc_num>",
                        "<doc_num>Д-36/1</doc_num><doc_type>01</doc_type>", "doc_type"},
                   });
}

// Order 36 of page "36_12" (the format of 36_13, on the descriptor before it):
// the services of the higher-level depositories (pool identifier and
// priority), the section's identifier, the parameters and the encumbrances
// keep to the schema and come back into the same rows.
TEST_F(Order36FormatTest, TheOrderOfPage36_12ConformsAndLoadsBackIntoTheSameRows)
{
    const int doc = AddFixtureOrder(QStringLiteral("order36"));
    Exec(QStringLiteral("update orders set order_desc_id = 260 where doc_id = %1; update order36 set section_id = "
                        "'12345678' where doc_id = %1")
             .arg(doc));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QStringLiteral("<sec_c>00000000000000036</sec_c><section_id>12345678</section_id>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<pack_reference>POOL-36</pack_reference><prior_ind>0001</prior_ind>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));
    // Pages 36_12 and 36_13 write the same format: its file is read onto the newer descriptor.
    const int copy = LoadedBack(doc, file);
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)),
              QStringLiteral("423"));
    EXPECT_EQ(Rows(copy), Rows(doc));
}

TEST_F(Order36FormatTest, TheSchemaRefusesWhatTheFormatDoesNotAllow)
{
    ExpectVerdicts(
        WrittenText(AddFixtureOrder(QStringLiteral("order36"))),
        {
            {"as written", "", "", ""},
            {"no depositor", "<deponent_c>DEPN00000036</deponent_c>", "", "dep_acc_c"},
            {"no security", "<security_c>RU000A0JX0J3</security_c>", "", "security_q"},
            {"a 13-character account", "<dep_acc_c>ACC000000036</dep_acc_c>", "<dep_acc_c>ACC0000000036</dep_acc_c>",
             "dep_acc_c"},
            {"a receiver of the other person type", "<pr_jur_or_ind>J</pr_jur_or_ind>", "<pr_jur_or_ind>X</pr_jur_or_ind>",
             "pr_jur_or_ind"},
            {"a 13-character notice source", "<notif_reg>REG</notif_reg>", "<notif_reg>REG0000000000</notif_reg>",
             "notif_reg"},
            {"a counter-order flag other than Y or N", "<need_cvit>N</need_cvit>", "<need_cvit>X</need_cvit>",
             "need_cvit"},
            {"an encumbrance flag other than Y, N or a blank", "<promise_ch>Y</promise_ch>", "<promise_ch>X</promise_ch>",
             "promise_ch"},
            {"a quantity of zero", "<security_q>1500</security_q>", "<security_q>0</security_q>", "security_q"},
            {"the receiver's account before his code", "<receiver_code>RCVR00000036</receiver_code>"
                                                       "<recv_acc_c>R-ACC-36</recv_acc_c>",
             "<recv_acc_c>R-ACC-36</recv_acc_c><receiver_code>RCVR00000036</receiver_code>", "receiver_code"},
            {"a settlement date as day.month.year", "<oper_date>2024-03-04</oper_date>",
             "<oper_date>04.03.2024</oper_date>", "oper_date"},
        });
}

TEST_F(Order362FormatTest, TheWrittenRedemptionWithTwoOwnersConformsAndLoadsBackIntoTheSameRows)
{
    const int doc = AddFixtureOrder(QStringLiteral("order362"));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<MF036><code_base_transactions>REDM</code_base_transactions><narrative>Погашение паев</narrative>"
        "<deponent_c>DEPN00000362</deponent_c><dep_acc_c>ACC000000362</dep_acc_c>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(
        "</MF036><GF033><appl_type>REDEMPTION</appl_type><acc_balan>10.5</acc_balan><appl_att>Y</appl_att>"
        "<att_info>Анкета владельца</att_info><add_info>Погашение всех паев</add_info><owners><owner>"
        "<pr_jur_or_ind>I</pr_jur_or_ind><client_name>Петров Петр Петрович</client_name>"
        "<regist_dat>1975-11-02</regist_dat><tax_status>1</tax_status>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(
        "</owner><owner><pr_jur_or_ind>J</pr_jur_or_ind><client_name>ООО \"Пайщик\" &amp; Ко</client_name>"
        "<client_inn>7701234567</client_inn>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    const int copy = LoadedBack(doc, file);
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)),
              QStringLiteral("519"));
    EXPECT_EQ(Rows(copy), Rows(doc));
    EXPECT_EQ(Column(kOwners_Order36FormatTest.arg(copy)).count(QStringLiteral("Москва, ул.")), 2);

    const QString printed = Body(WrittenAs(doc, QStringLiteral("X_P")));
    for (const char* part : {"<security_c>PIF000000362</security_c>", "<appl_type>REDEMPTION</appl_type>",
                             "<client_name>Петров Петр Петрович</client_name>", "<ORDER_BOTTOM_XSLT>"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

// The fund-unit exchange (36/35) shares the redemption's format: its
// application names the security the units are exchanged for.
TEST_F(Order362FormatTest, TheExchangeWritesTheSecurityItIsExchangedForInItsApplication)
{
    const int doc = AddFixtureOrder(QStringLiteral("order362"));
    Exec(QStringLiteral("update orders set order_desc_id = 520 where doc_id = %1; update order3536_request set "
                        "appl_type = 'EXCHANGE', security_code = 'PIF000000363' where doc_id = %1")
             .arg(doc));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QStringLiteral("<GF033><appl_type>EXCHANGE</appl_type>"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("</owners><security_c>PIF000000363</security_c></GF033>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));
    const int copy = LoadedBack(doc, file);
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)),
              QStringLiteral("520"));
    EXPECT_EQ(Rows(copy), Rows(doc));
}

TEST_F(Order362FormatTest, TheSchemaRefusesAnApplicationWithoutOwnersOfAnotherKindOrWithAnotherDateFormat)
{
    const QString written = WrittenText(AddFixtureOrder(QStringLiteral("order362")));
    const int owners = written.indexOf(QStringLiteral("<owners>"));
    const int ownersEnd = written.indexOf(QStringLiteral("</owners>")) + int(qstrlen("</owners>"));
    ASSERT_GT(owners, 0);
    const QByteArray allOwners = written.mid(owners, ownersEnd - owners).toUtf8();
    ExpectVerdicts(written,
                   {
                       {"as written", "", "", ""},
                       {"no owner", allOwners.constData(), "", "owners"},
                       {"a request type of no fund-unit order", "<appl_type>REDEMPTION</appl_type>",
                        "<appl_type>PURCHASE</appl_type>", "appl_type"},
                       {"no request type", "<appl_type>REDEMPTION</appl_type>", "", "appl_type"},
                       {"a birth date as day.month.year", "<regist_dat>1975-11-02</regist_dat>",
                        "<regist_dat>02.11.1975</regist_dat>", "regist_dat"},
                       {"a BIK with a letter", "<bank_bic>044525225</bank_bic>", "<bank_bic>04452522A</bank_bic>",
                        "bank_bic"},
                       {"an owner without his account", "<client_acc>OW-ACC-1</client_acc>", "", "kvb_code"},
                   });
}

} // namespace

/*
 * Checks the fillers that turn the body tables of an order into the columns shown in the order
 * list. The usual path is to create an order of a type, insert its body rows, call
 * FillOrderListFields with the document id and read the result back from orders. Further tests
 * cover fillers that write to other tables, the length and quoting rules of the text columns, and
 * the error for a document without an order. The last one runs the filling in two threads, where
 * each thread needs a database connection and a TProxyQuery of its own.
 */
#include "documents/orderlist/FillOrdersFields.h"
#include "documents/orderlist/ProxyQuery.h"

#include "DocumentsTestSupport.h"

#include <QSqlDatabase>

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

// Seeds two persons and two securities under fixed codes, so that a name such as "Бумага1" in a
// result proves that the filler looked up S1 and did not just copy the code.
class OrderListFillersTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so this one
        // has to stop by itself before it touches the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The doubled apostrophe is stored as one. Names with it show whether a filler quotes the
        // values it writes back: the expected text is "Контр'Агент", neither cut nor doubled.
        Exec(QStringLiteral("insert into persons (person_code, short_name) values ('P1', 'Контр''Агент'), ('P2', 'Депонент')"));
        Exec(QStringLiteral("insert into securities (security_c, short_name) values ('S1', 'Бумага1'), ('S2', 'Бумага2')"));
    }

    // A document of the order type with its orders row; the type's descriptor is made when missing.
    int Order(const QString& type)
    {
        // Takes the lowest descriptor id of the type, or one past the highest id of the whole
        // table. If the type has none and the highest id is 500, the new descriptor becomes 501.
        const int desc = Scalar(QStringLiteral("select coalesce((select min(order_desc_id) from order_descriptors where "
                                               "order_type_id = '%1'), (select max(order_desc_id) + 1 from order_descriptors))")
                                    .arg(type))
                             .toInt();
        // Runs in both cases: for a descriptor that was found, the id already exists and the
        // insert does nothing.
        Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id) values (%1, '%2') on conflict do nothing")
                 .arg(desc)
                 .arg(type));
        const int doc = AddDocument(QStringLiteral("ORDER"));
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, %2)").arg(doc).arg(desc));
        return doc;
    }
    // Joins the columns in a fixed order for a single comparison. The coalesce calls are needed
    // because concat_ws skips nulls, which would shift the later columns to the left; as a result
    // null and empty look the same here.
    QString Columns(int doc)
    {
        return Scalar(QStringLiteral("select concat_ws('|', coalesce(depo_acc_code, ''), coalesce(section_code, ''), "
                                     "coalesce(depz_with, ''), coalesce(contragent, ''), coalesce(base, ''), "
                                     "coalesce(sec_code_count, ''), coalesce(secur_name, ''), coalesce(detalisation, '')) "
                                     "from orders where doc_id = %1")
                          .arg(doc))
            .toString();
    }
};

// One order type with the rows it needs and the expected result. The fixture may hold several
// statements separated by ";", and its %1 is replaced wherever it occurs.
struct FillerCase
{
    const char* type;
    const char* fixture; // %1: the document id
    const char* columns; // the eight columns joined by "|"
};

// Three account and section pairs, D1/A, L1/LS and C1/CS, stand in one row, so the result tells
// which pair the filler of a type reads. P1 and P2 separate the counterparty from the deponent in
// the same way.
const char kBase10[] = "insert into order10 (doc_id, dep_acc_c, sec_c, corr_code, loro_acc_c, loro_sec_c, cor_acc_c, cor_sec_c, "
                       "deponent_c, base_on, based_numb, based_date) values (%1, 'D1', 'A', 'P1', 'L1', 'LS', 'C1', 'CS', "
                       "'P2', 'Осн', '9', timestamp '2024-03-01')";
// Has both sides of a transfer: type 17/0 is expected to show D1/A as "Списание", type 17/1 shows
// D2/B as "Зачисление", and 17/6 shows neither account.
const char kBase170[] = "insert into order170 (doc_id, dep_acc_c, sec_c, cor_acc_c, cor_sec_c, con_code, base_on, pay_sum) values "
                        "(%1, 'D1', 'A', 'D2', 'B', 'P1', 'Осн', 100)";
// Gives no base, so the fifth column stays empty for both types that use it.
const char kBase19[] = "insert into order19 (doc_id, dep_acc_c, sec_c, corr_acc_c, corr_sec_c, con_code) values (%1, 'D1', 'A', "
                       "'D2', 'B', 'P1')";
// Starts with ";" because it is appended to another fixture and must become a statement of its
// own. The null quantity covers the short form: the list reads "S1 10шт.; S2", with no amount
// after S2.
const char kSecurities[] = ";insert into order_sec (doc_id, sec_dir, sec_code, quantity) values (%1, 'a', 'S1', '10'), (%1, 'b', "
                           "'S2', null)";

TEST_F(OrderListFillersTest, EveryFillerWritesItsEightColumns)
{
    // Separators are compared exactly and differ between types: 07 joins with ";", 01 with "; ",
    // and 90 with " ; ", which for persons is also left at the end. For type 01 the base has no
    // leading text, so the fifth column starts with a space, " № 7 от 01.03.2024". In type 35 the
    // empty full_name makes the contragent fall back to sender_cod, "SND", whereas type 36 has a
    // full_name and shows it.
    const FillerCase cases[] = {
        {"01", "insert into order01 (doc_id, contr_num, contr_date, person_c) values (%1, '7', timestamp '2024-03-01', 'P1');"
               "insert into order_sec (doc_id, section_code) values (%1, 'A'), (%1, 'B')",
         "|A; B||| № 7 от 01.03.2024|||P1"},
        {"02", "insert into order02 (doc_id, depo_acc_c, base_on, contract_n, contract_d) values (%1, 'D1', 'Договор', '5', "
               "timestamp '2024-03-01')",
         "D1||||Договор № 5 от 01.03.2024|||"},
        {"03", "insert into order03 (doc_id, depo_acc_c, person_c, section_c) values (%1, 'D1', 'P1', 'S')", "D1|S||||||P1"},
        {"05", "insert into order05 (doc_id, person_c, change) values (%1, 'P1', '6')", "|||||||P1"},
        {"06", "insert into order06 (doc_id, person_c, change) values (%1, 'P2', '1')", "|||||||P2"},
        {"07", "insert into order07 (doc_id, destinatio) values (%1, 'X');"
               "insert into o07_pay_req_sec (doc_id, pay_req_id, pay_req_sec_id, depo_acc_c, section_co, security_c) values "
               "(%1, 1, 1, 'D1', 'A', 'S1'), (%1, 1, 2, 'D2', 'B', 'S2')",
         "D1;D2|A;B||||S1;S2|Бумага1;Бумага2|X"},
        {"17/4", "insert into order174 (doc_id, dep_acc_c, sec_c, con_code, base_on) values (%1, 'D1', 'A', 'P1', 'Осн')",
         "D1|A|Списание|Контр'Агент|Осн|S1 10шт.; S2|Бумага1; Бумага2|"},
        {"17/5", "insert into order174 (doc_id, cor_acc_c, cor_sec_c, con_code, base_on) values (%1, 'D2', 'B', 'P1', 'Осн')",
         "D2|B|Зачисление|Контр'Агент|Осн|S1 10шт.; S2|Бумага1; Бумага2|"},
        {"16/4", "insert into order164 (doc_id, bic, payment_su) values (%1, '044', 1500.5)", "||Зачисление|044||||1500.5"},
        {"35", "insert into order35 (doc_id, dep_acc_c, sec_c, full_name, sender_cod, sec_price, security_c, security_q) values "
               "(%1, 'D1', 'A', '', 'SND', '99', 'S1', '5')",
         "D1|A|Зачисление|SND||S1 5 шт.|Бумага1|99"},
        {"70", "insert into order70 (doc_id, undo_reg_n, base_on) values (%1, 'R1', 'Осн')", "||||Осн|||R1"},
        {"90", "insert into order90 (doc_id, depo_acc_c, base_on) values (%1, 'D1', 'Осн');"
               "insert into o90_sections (doc_id, section_id, section_co) values (%1, 1, 'A'), (%1, 2, 'B');"
               "insert into ankets (doc_id, anket_id, person_c) values (%1, 1, 'P1'), (%1, 2, 'P2')",
         "D1|A ; B|||Осн|||P1 ; P2 ; "},
        {"91", "insert into order91 (doc_id, depo_acc_c, section_co, base_on) values (%1, 'D1', 'A', 'Осн')", "D1|A|||Осн|||"},
        {"4C", "insert into order4c (doc_id, rep_form) values (%1, 'F1')", "|||||||F1"},
        {"40", "insert into order40 (doc_id, depo_acc_c, section_c, rep_form, security_c) values (%1, 'D1', 'A', 'F1', 'S1')",
         "D1|A||||S1|Бумага1|F1"},
        {"36", "insert into order36 (doc_id, dep_acc_c, sec_c, full_name, sec_price, security_c, security_q) values (%1, 'D1', "
               "'A', 'Полное', '7', 'S1', '3')",
         "D1|A|Списание|Полное||S1 3 шт.|Бумага1|7"},
        {"38/1", "insert into order36 (doc_id, recv_acc_c, sec_price, security_c, security_q, deponent_c) values (%1, 'R1', '7', "
                 "'S1', '3', 'P2')",
         "R1||Зачисление|Депонент||S1 3 шт.|Бумага1|7"},
        {"17/0", kBase170, "D1|A|Списание|Контр'Агент|Осн|S1 10шт.; S2|Бумага1; Бумага2|100"},
        {"17/1", kBase170, "D2|B|Зачисление|Контр'Агент|Осн|S1 10шт.; S2|Бумага1; Бумага2|100"},
        {"17/6", kBase170, "|||Контр'Агент|Осн|S1 10шт.; S2|Бумага1; Бумага2|"},
        {"10", kBase10, "D1|A|Списание|Контр'Агент|Осн № 9 от 01.03.2024|S1 10шт.; S2|Бумага1; Бумага2|"},
        {"16", kBase10, "D1|A|Списание|Контр'Агент|Осн № 9 от 01.03.2024|S1 10шт.; S2|Бумага1; Бумага2|"},
        {"20/1", kBase10, "D1|A|Списание||Осн № 9 от 01.03.2024|S1 10шт.; S2|Бумага1; Бумага2|"},
        {"30", kBase10, "D1|A|Зачисление|Контр'Агент|Осн № 9 от 01.03.2024|S1 10шт.; S2|Бумага1; Бумага2|"},
        {"11", kBase10, "L1|LS|Списание||Осн № 9 от 01.03.2024|S1 10шт.; S2|Бумага1; Бумага2|"},
        {"13/0", kBase10, "L1|LS|Списание|Контр'Агент|Осн № 9 от 01.03.2024|S1 10шт.; S2|Бумага1; Бумага2|"},
        {"16/1", kBase10, "C1|CS|Зачисление|Депонент|Осн № 9 от 01.03.2024|S1 10шт.; S2|Бумага1; Бумага2|"},
        {"93", "insert into order93 (doc_id, deponent_c) values (%1, 'P2');"
               "insert into order_sec (doc_id, depo_acc_c, section_code) values (%1, 'D1', 'A')",
         "D1|A||Депонент||||"},
        {"19/0", kBase19, "D1|A|Списание|Контр'Агент||S1 10шт.; S2|Бумага1; Бумага2|"},
        {"19/1", kBase19, "D2|B|Зачисление|Контр'Агент||S1 10шт.; S2|Бумага1; Бумага2|"},
        {"18/Z", "insert into order18 (doc_id, con_code) values (%1, 'P1');"
                 "insert into order_sec (doc_id, sec_dir, depo_acc_c, section_code, sec_code, quantity) values "
                 "(%1, 'a', 'D1', 'A', 'S1', '4'), (%1, 'b', 'D2', 'B', 'S2', null)",
         "D1; D2|A; B||Контр'Агент||S1 4шт.; S2|Бумага1; Бумага2|"},
        {"18/4", "insert into order18 (doc_id, con_code) values (%1, 'P1')", "|||Контр'Агент||||"},
        {"18/5", "insert into order18 (doc_id, con_code) values (%1, 'P2')", "|||Депонент||||"},
        {"18/54", "insert into order18 (doc_id, con_code) values (%1, 'P1')", "|||Контр'Агент||||"},
        {"18/MARK", "insert into order18m_markup (order_markup_id, doc_id, acc_code, section_code, security_code, quantity1) "
                    "values (%1, %1, 'D1', 'A', 'S1', '2'), (%1 + 1, %1, 'D2', 'B', 'S2', null)",
         "D1; D2|A; B||||S1 2шт.; S2|Бумага1; Бумага2|"},
        {"97", "insert into order97_change_rule (order_change_rule_id, doc_id, depo_acc_c, sec_c) values (%1, %1, 'D1', 'A'), "
               "(%1 + 1, %1, 'D2', 'B')",
         "D1; D2|A; B||||||"},
        {"18/PAR", "insert into order18 (doc_id, acc_out, section_out) values (%1, 'O1', 'OS')", "O1|OS||||||"},
        {"18/BASK", "insert into order18 (doc_id, basket_code) values (%1, 'BK')", "|||||BK||"},
    };
    // Collects the class names of the fillers that claim the tested types; being a set, it counts
    // a filler used by two cases once.
    std::set<QString> covered;
    for (const FillerCase& c : cases) {
        const int doc = Order(QString::fromLatin1(c.type));
        QString fixture = QString::fromUtf8(c.fixture);
        // Adds the two securities to the fixtures whose expected text lists "S1 10шт.; S2". The
        // shared constants are recognised by content, and 17/4 and 17/5 by type because their
        // inserts are written out in place.
        if (qstrcmp(c.fixture, kBase170) == 0 || qstrcmp(c.fixture, kBase10) == 0 || qstrcmp(c.fixture, kBase19) == 0 ||
            qstrcmp(c.type, "17/4") == 0 || qstrcmp(c.type, "17/5") == 0)
            fixture += QString::fromLatin1(kSecurities);
        // The id is filled in before splitting, and the split is a plain cut at every ";", so no
        // value in a fixture may contain one.
        for (const QString& statement : fixture.arg(doc).split(QLatin1Char(';')))
            Exec(statement);
        FillOrderListFields(doc);
        EXPECT_EQ(Columns(doc), QString::fromUtf8(c.columns)) << c.type;
        for (const auto& filler : OrderListFieldFiller().Fillers())
            if (filler->ItsMyOrder(QString::fromLatin1(c.type)))
                covered.insert(filler->ClassName());
    }
    // The number falls short when two cases land on the same filler or a type is claimed by none,
    // so a new case needs a type with a filler not yet covered.
    EXPECT_EQ(covered.size(), std::size(cases)) << "each case another filler";
}

TEST_F(OrderListFillersTest, TheFillersThatWriteMoreThanTheListColumns)
{
    // 05: the anket of a member changing to a clearing client is marked.
    const int o05 = Order(QStringLiteral("05"));
    Exec(QStringLiteral("insert into order05 (doc_id, person_c, change) values (%1, 'P1', '7')").arg(o05));
    Exec(QStringLiteral("insert into ankets (doc_id, anket_id, person_c) values (%1, 1, 'P1')").arg(o05));
    FillOrderListFields(o05);
    EXPECT_EQ(Scalar(QStringLiteral("select clr_client_member from ankets where doc_id = %1").arg(o05)).toString(), QStringLiteral("Y"));

    // 18/MARK: the codes of each markup row as its code list.
    const int mark = Order(QStringLiteral("18/MARK"));
    Exec(QStringLiteral("insert into order18m_markup (order_markup_id, doc_id, security_code) values (1, %1, 'S1'), (2, %1, 'S2')").arg(mark));
    // Markup row 1 gets "X" and "Y'Z" and is expected to read "X, Y'Z". Row 2 has just an empty
    // code, which must leave its list null and not an empty string.
    Exec(QStringLiteral("insert into order18m_agr (order_agr_id, order_markup_id, doc_id, code) values (1, 1, %1, 'X'), "
                        "(2, 1, %1, 'Y''Z'), (3, 2, %1, '')")
             .arg(mark));
    FillOrderListFields(mark);
    EXPECT_EQ(Scalar(QStringLiteral("select codelist from order18m_markup where order_markup_id = 1")).toString(), QStringLiteral("X, Y'Z"));
    EXPECT_TRUE(Scalar(QStringLiteral("select codelist is null from order18m_markup where order_markup_id = 2")).toBool());

    // 97: the e-mails of each rule as its list.
    const int o97 = Order(QStringLiteral("97"));
    Exec(QStringLiteral("insert into order97_change_rule (order_change_rule_id, doc_id) values (5, %1)").arg(o97));
    // The address with id 2 is inserted first, so the expected "a@b, c@d" cannot be plain
    // insertion order.
    Exec(QStringLiteral("insert into order_emails (email_id, order_change_rule_id, doc_id, email_name) values (2, 5, %1, 'c@d'), "
                        "(1, 5, %1, 'a@b')")
             .arg(o97));
    FillOrderListFields(o97);
    EXPECT_EQ(Scalar(QStringLiteral("select email_list from order97_change_rule where order_change_rule_id = 5")).toString(),
              QStringLiteral("a@b, c@d"));

    // 19/4: only the status is copied.
    const int o194 = Order(QStringLiteral("19/4"));
    // The value "kept" is a marker: had the filler written the usual list columns, depo_acc_code
    // would no longer hold it. Joined to the copied status it gives "EXECkept".
    Exec(QStringLiteral("update orders set ord_stat = 'EXEC', depo_acc_code = 'kept' where doc_id = %1").arg(o194));
    FillOrderListFields(o194);
    EXPECT_EQ(Scalar(QStringLiteral("select ord_stat_initial || depo_acc_code from orders where doc_id = %1").arg(o194)).toString(),
              QStringLiteral("EXECkept"));

    // 65/3: the deponent of the beneficiary order from its account.
    const int o653 = Order(QStringLiteral("65/3"));
    // The beneficiary order receives the person_code of the account as it is, "P9", not a short
    // name.
    Exec(QStringLiteral("insert into accounts (account_code, person_code) values ('ACC1', 'P9')"));
    Exec(QStringLiteral("insert into beneficiary_order (doc_id, account) values (%1, 'ACC1')").arg(o653));
    FillOrderListFields(o653);
    EXPECT_EQ(Scalar(QStringLiteral("select deponent from beneficiary_order where doc_id = %1").arg(o653)).toString(), QStringLiteral("P9"));
}

TEST_F(OrderListFillersTest, TheAdviceKeepsItsLinkedActionsCutAndItsApostrophesOnce)
{
    // An advice has its descriptor id in ol_advice and no row in orders, so Order() is not used
    // here and the type's descriptor must already exist.
    const int desc = Scalar(QStringLiteral("select min(order_desc_id) from order_descriptors where order_type_id = 'OLADVICE'")).toInt();
    const int doc = AddDocument(QStringLiteral("OLADVICE"));
    // The old value lets the test see that the types are appended to the corporate action and do
    // not replace what it held.
    Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, linkedcorpactiontypes) values (77, 'OLD')"));
    Exec(QStringLiteral("insert into ol_advice (doc_id, order_desc_id, corp_action_id) values (%1, %2, 77)").arg(doc).arg(desc));
    const QString longName = QString(250, QLatin1Char('n'));
    // Row 2 has a name but an empty type, so it counts in the names and is left out of the types.
    // The types join to 2 + 4 * 12 + 2 characters plus five separators of 2, 62 in all, and are
    // cut to 50. The names come to 1269 characters and are cut to 512.
    Exec(QStringLiteral("insert into ol_advice_detl (doc_id, ol_detl_id, ca_typ_ln, ca_nam_ln) values (%1, 1, 'T1', 'Имя''1'), "
                        "(%1, 2, '', 'N2'), (%1, 3, '%2', '%3'), (%1, 4, '%2', '%3'), (%1, 5, '%2', '%3'), (%1, 6, '%2', '%3'), "
                        "(%1, 7, 'T7', '%3')")
             .arg(doc)
             .arg(QString(12, QLatin1Char('t')), longName));
    FillOrderListFields(doc);
    const QString types = Scalar(QStringLiteral("select linkedcorpactiontypes from ol_advice where doc_id = %1").arg(doc)).toString();
    const QString names = Scalar(QStringLiteral("select linkedcorpactionnames from ol_advice where doc_id = %1").arg(doc)).toString();
    const QString t12(12, QLatin1Char('t'));
    EXPECT_EQ(types, QStringList({QStringLiteral("T1"), t12, t12, t12, t12, QStringLiteral("T7")}).join(QStringLiteral("; ")).left(50));
    EXPECT_EQ(names.size(), 512);
    EXPECT_TRUE(names.startsWith(QStringLiteral("Имя'1; N2; nnn")));
    // The already cut 50 characters plus "OLD; " make 55, so the action's column is cut once more
    // to 50 and loses the last five.
    EXPECT_EQ(Scalar(QStringLiteral("select linkedcorpactiontypes from ol_corp_actions where corp_action_id = 77")).toString(),
              (QStringLiteral("OLD; ") + types).left(50));
}

TEST_F(OrderListFillersTest, TextRulesOfTheColumns)
{
    const QString tail = QStringLiteral(" № 12 от 01.03.2024");
    // The shortening takes characters from the base text and never from the number and date: the
    // tail has 19, the dots 3, which leaves 233 of the 300 "x" in a result of 255.
    const QString based = TCustomOrdersFieldFiller::FillBase(QString(300, QLatin1Char('x')), QStringLiteral("12"),
                                                              QStringLiteral("01.03.2024"));
    EXPECT_EQ(based.size(), 255);
    EXPECT_TRUE(based.endsWith(QStringLiteral("...") + tail));
    // An empty number drops the "№" part with it, and the date follows the text directly.
    EXPECT_EQ(TCustomOrdersFieldFiller::FillBase(QStringLiteral("Осн"), QString(), QStringLiteral("01.03.2024")),
              QStringLiteral("Осн от 01.03.2024"));

    // The types are matched as whole bracketed codes. "2" is not found although "[20]" begins with
    // it, and "20/10" is not taken for "[20/1]".
    TCustomOrdersFieldFiller filler(QStringLiteral("T"), QStringLiteral("[20][20/1][20/2][31]"));
    const struct
    {
        const char* type;
        bool mine;
    } types[] = {{"20/1", true}, {"20", true}, {"20/10", false}, {"2", false}, {"31", true}, {"1", false}};
    for (const auto& t : types)
        EXPECT_EQ(filler.ItsMyOrder(QString::fromLatin1(t.type)), t.mine) << t.type;

    TAddColumns c;
    // Carriage return and line feed each turn into one space, hence the two spaces in the expected
    // text, and the apostrophe is doubled because the result goes into an SQL literal.
    c.Contragent = QStringLiteral("O'Neil\r\nLtd");
    c.DepzWith = QStringLiteral("Зачисление ещё");
    EXPECT_EQ(c.ContragentForUpdate(), QStringLiteral("O''Neil  Ltd"));
    EXPECT_EQ(c.DepzWithForUpdate(), QStringLiteral("Зачисление"));

    // Twenty securities of long names: the names cut to 255 with "...".
    const int doc = Order(QStringLiteral("10"));
    // The body row is left empty apart from its key, so the long text can come from the securities
    // alone.
    Exec(QStringLiteral("insert into order10 (doc_id) values (%1)").arg(doc));
    // Twenty names of 30 letters need 600 characters even before separators, well over 255. The
    // letter is Cyrillic and takes two bytes in UTF-8, so the limit checked here is in characters,
    // not bytes. The direction runs from 'a' to 't', a different one for each row.
    for (int i = 0; i < 20; ++i) {
        Exec(QStringLiteral("insert into securities (security_c, short_name) values ('L%1', '%2')").arg(i).arg(QString(30, QChar(0x0436))));
        Exec(QStringLiteral("insert into order_sec (doc_id, sec_dir, sec_code, quantity) values (%1, '%2', 'L%3', '1')")
                 .arg(doc)
                 .arg(QChar(QLatin1Char('a').unicode() + i))
                 .arg(i));
    }
    FillOrderListFields(doc);
    const QString names = Scalar(QStringLiteral("select secur_name from orders where doc_id = %1").arg(doc)).toString();
    EXPECT_EQ(names.size(), 255);
    EXPECT_TRUE(names.endsWith(QStringLiteral("...")));
}

TEST_F(OrderListFillersTest, ADocumentThatIsNoOrderIsNamed)
{
    const int doc = AddDocument(QStringLiteral("REPORT"));
    try {
        FillOrderListFields(doc);
        // Reached only when the call returns normally, so a filler that silently accepts the
        // document fails the test.
        ADD_FAILURE() << "filled";
    } catch (const EFillFieldsException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("В базе не найдено поручение с номером %1").arg(doc));
    }
}

TEST_F(OrderListFillersTest, TwoThreadsFillingAtOnceEachGetTheirOwnValues)
{
    std::vector<int> docs;
    for (int i = 0; i < 2; ++i) {
        const int doc = Order(QStringLiteral("07"));
        // The document id is built into the values: for document 12 they are "X12" and "D12". A
        // value taken from the other thread would therefore carry the wrong number.
        Exec(QStringLiteral("insert into order07 (doc_id, destinatio) values (%1, 'X%1')").arg(doc));
        Exec(QStringLiteral("insert into o07_pay_req_sec (doc_id, pay_req_id, pay_req_sec_id, depo_acc_c) values (%1, 1, 1, 'D%1')").arg(doc));
        docs.push_back(doc);
    }
    std::vector<std::thread> threads;
    // Sized before the threads start, so that each writes to an element of its own and no lock is
    // needed; the texts are read after the join.
    std::vector<QString> failures(2);
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop variable changes while the thread runs.
        // The captured references stay valid since the threads are joined within the test.
        threads.emplace_back([&, i] {
            // Qt allows a connection to be used only in the thread that created it, and connection
            // names are global to the process, so each thread opens its own under a name with its
            // index.
            const QString name = QStringLiteral("filler%1_").arg(i) + database().name();
            {
                // The inner block ends the life of the connection object and the proxy before
                // removeDatabase is called, which must not happen while a copy of the connection
                // still exists.
                QSqlDatabase connection = server().open(name, database().name());
                try {
                    TProxyQuery proxy(connection);
                    // Repeated so that the two threads have a good chance of overlapping.
                    for (int round = 0; round < 20; ++round)
                        OrderListFieldFiller().FillFields(proxy, docs[std::size_t(i)]);
                } catch (const Exception& e) {
                    // An exception leaving the thread function would end the whole program, so the
                    // message is kept and checked in the main thread.
                    failures[std::size_t(i)] = e.message();
                }
                connection.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(failures[std::size_t(i)], QString());
        // The codes and names of the securities were not given, so everything between the account
        // and the last column must be empty.
        EXPECT_EQ(Columns(docs[std::size_t(i)]), QStringLiteral("D%1|||||||X%1").arg(docs[std::size_t(i)]));
    }
}

} // namespace

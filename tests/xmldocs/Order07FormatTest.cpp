// The exchange files of the payment requisites order 07 (format 6) and the
// money return 16/4 (format 2) on the chain's database: written by the
// catalog's statements and templates, checked against the depository
// orders' schema the closing step gives their descriptors, and read back:
// order 07's values through the XML helper (the loader does not take it, and
// refusing it leaves the tables as they were), 16/4 into the same row. The
// schema refuses what the formats do not allow.

#include "XmlDocsTestSupport.h"

#include "xml/XMLDocHelper.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QRegularExpression>

#include <functional>
#include <tuple>

#include <libxml/tree.h>

namespace {

constexpr int kOrder07 = 210;
constexpr int kOrder164 = 117;

// Passes the descriptor on to OrderFormatTest and adds a helper that runs replacement cases
// through the schema check. The order 16/4 fixture below inherits from it to share that helper.
class Order07FormatTest : public OrderFormatTest
{
protected:
    // The default argument keeps the class default-constructible, which TEST_F needs, while a
    // derived fixture can still pass its own descriptor.
    explicit Order07FormatTest(int descriptor = kOrder07) : OrderFormatTest(descriptor) {}

    // The schema's verdict on the written file with each replacement made:
    // the element the fault names, or "(valid)".
    void ExpectRefusals(const QString& written,
                        std::initializer_list<std::tuple<const char*, const char*, const char*, const char*>> cases)
    {
        // Raised before each use, so the files are case1.xml, case2.xml and so on, one for each
        // case.
        int n = 0;
        for (const auto& [name, from, to, element] : cases) {
            SCOPED_TRACE(name);
            // Every case starts again from the unchanged text, so one replacement never carries
            // over into the next.
            QString text = written;
            // An empty pattern marks the case that must stay as written. It has to skip this
            // block, because replacing nothing would fail the check below that the text has
            // changed.
            if (*from) {
                const QString before = text;
                // The first string is a regular expression and every match is replaced, so its
                // special characters count: the dot in 1500.75 matches any character.
                text.replace(QRegularExpression(QString::fromUtf8(from)), QString::fromUtf8(to));
                // If the fixture's values change and a pattern stops matching, this says so
                // directly instead of leaving only a puzzling "(valid)" verdict.
                EXPECT_NE(text, before) << "nothing replaced";
            }
            const QString reason = Checked(WriteText(QStringLiteral("case%1.xml").arg(++n), text));
            // A refusal only has to mention the element somewhere in its message, so the rest of
            // the wording may vary. An empty element means the text must pass.
            if (*element)
                EXPECT_TRUE(reason.contains(QLatin1String(element))) << reason.toStdString();
            else
                EXPECT_EQ(reason, QStringLiteral("(valid)"));
        }
    }
};

// Inherits for ExpectRefusals and swaps in the descriptor of 16/4. The tests declared on the
// parent fixture are not run again for this one.
class Order164FormatTest : public Order07FormatTest
{
protected:
    Order164FormatTest() : Order07FormatTest(kOrder164) {}
};

// The texts of the elements named under each node of the name, in document order.
QStringList Order07Values(TXMLDocHelper& xml, const QString& nodeName, const QStringList& children)
{
    QStringList values;
    // A std::function because the lambda has to call itself by name. It captures by reference,
    // which holds as it is used only inside this call.
    std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr node) {
        // A null node gives no children, so a document without a root yields an empty list. The
        // root's own name is never compared, only those of its descendants.
        for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next) {
            // Skips whitespace text and comments between the elements.
            if (child->type != XML_ELEMENT_NODE)
                continue;
            if (QString::fromUtf8(reinterpret_cast<const char*>(child->name)) == nodeName) {
                // One entry for each matching node, its values joined in the order asked for:
                // AF005 with person_c and change gives "MEMB00000707|0".
                QStringList row;
                for (const QString& name : children)
                    row << xml.GetText(child, name);
                values << row.join(QLatin1Char('|'));
            } else {
                // Only nodes that do not match are searched deeper, so a node of the same name
                // inside a match is not listed separately.
                walk(child);
            }
        }
    };
    walk(xml.Root());
    return values;
}

TEST_F(Order07FormatTest, TheDescriptorsTakeTheOrdersSchema)
{
    // The coalesce keeps a descriptor without a schema in view as "117:-". Otherwise the
    // concatenation would be null and string_agg would drop it.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(order_desc_id || ':' || coalesce(xml_schema_id::text, '-'), ',' "
                                    "order by order_desc_id) from order_descriptors where order_desc_id in (117, 210)")),
              QStringLiteral("117:1,210:1"));
}

TEST_F(Order07FormatTest, TheRequisitesAreWrittenValidReadBackAsStoredAndTheLoaderLeavesThemAlone)
{
    const int doc = AddFixtureOrder(QStringLiteral("order07"));
    const QString file = WrittenAs(doc);
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)")) << Body(file).toStdString();

    TXMLDocHelper xml;
    xml.LoadFromFile(file, true);
    // Comparing with a one-element list also checks that the node occurs exactly once in the file.
    EXPECT_EQ(Order07Values(xml, QStringLiteral("AF005"), {QStringLiteral("person_c"), QStringLiteral("change")}),
              QStringList{QStringLiteral("MEMB00000707|0")});
    EXPECT_EQ(Order07Values(xml, QStringLiteral("GF088"),
                            {QStringLiteral("destination"), QStringLiteral("person_c"), QStringLiteral("fixing_date"),
                             QStringLiteral("corporate_code")}),
              QStringList{QStringLiteral("06|MEMB00000707|2024-02-20|CA07REF")});
    // Each set as stored, with its lines.
    EXPECT_EQ(Order07Values(xml, QStringLiteral("rouble"),
                            {QStringLiteral("bank_bic"), QStringLiteral("pay_account"), QStringLiteral("kpp"),
                             QStringLiteral("add_info")}),
              QStringList{Column(QStringLiteral("select concat_ws('|', bank_bic, pay_accoun, kpp, add_info) from "
                                                "o07_payment_req where doc_id = %1 and prop_curr = 'R'")
                                     .arg(doc))});
    EXPECT_EQ(Order07Values(xml, QStringLiteral("currency"),
                            {QStringLiteral("currency_c"), QStringLiteral("ow_acc"), QStringLiteral("ow_b_swift")}),
              QStringList{QStringLiteral("USD|US0012345678|CHASUS33")});
    // Expected lines of both sets, set 2 before set 3, matching the order of the list elements in
    // the file. The coalesce calls keep empty places, since concat_ws leaves out a null together
    // with its separator. Splitting at commas requires values without commas.
    QStringList stored;
    for (const char* set : {"2", "3"})
        stored << Column(QStringLiteral("select string_agg(concat_ws('|', depo_acc_c, coalesce(section_co, ''), "
                                        "security_c, coalesce(sec_type_07, ''), coalesce(issuer_code, '')), ',' order "
                                        "by pay_req_sec_id) from o07_pay_req_sec where doc_id = %1 and pay_req_id = %2")
                             .arg(doc)
                             .arg(QLatin1String(set)))
                      .split(QLatin1Char(','));
    // The names differ between file and table and are paired by position: sec_c with section_co,
    // security_kind with sec_type_07.
    EXPECT_EQ(Order07Values(xml, QStringLiteral("list"),
                            {QStringLiteral("depo_acc_c"), QStringLiteral("sec_c"), QStringLiteral("security_c"),
                             QStringLiteral("security_kind"), QStringLiteral("issuer_code")}),
              stored);

    // The loader does not take order 07: nothing is added or changed.
    const QString tables = QStringLiteral(
        "select concat_ws('/', (select count(*) from orders), (select count(*) from order07), (select count(*) from "
        "o07_payment_req), (select count(*) from o07_pay_req_sec))");
    // Row counts of the four tables in one string, taken before the load. The update that follows
    // changes no count.
    const QString before = Column(tables);
    // The file was written earlier, so it keeps the former contr_d_id and the stored order no
    // longer shares it when the load runs.
    Exec(QStringLiteral("update orders set contr_d_id = 'TR-07-6-old' where doc_id = %1").arg(doc));
    // Stays 0 if the loader throws, so a refusal passes whether it comes as an exception or as a
    // returned 0.
    int copy = 0;
    QString refusal;
    try {
        copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    } catch (const std::exception& e) {
        // Kept only to explain a failure of the count comparison below.
        refusal = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(copy, 0) << "loaded as " << copy;
    EXPECT_EQ(Column(tables), before) << refusal.toStdString();
}

TEST_F(Order07FormatTest, TheSchemaRefusesWhatTheRequisitesDoNotAllow)
{
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddFixtureOrder(QStringLiteral("order07")))));
    // The text is no longer in Windows-1251 once decoded, so the declaration has to change with it
    // or the parser would decode the case files wrongly.
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    // The first case is the control: it shows that the converted text passes, so the later
    // refusals come from their replacements. The BIK keeps its nine characters and only gains a
    // letter, while the account pattern takes any digits and removes the whole element.
    ExpectRefusals(written, {
        {"as written", "", "", ""},
        {"a four-letter currency", "<currency_c>USD</currency_c>", "<currency_c>USDT</currency_c>", "currency_c"},
        {"a BIK with a letter", "<bank_bic>044525225</bank_bic>", "<bank_bic>04452522A</bank_bic>", "bank_bic"},
        {"a ruble set without its account", "<pay_account>[0-9]*</pay_account>", "", "pay_account"},
        {"no destination", "<destination>06</destination>", "", "destination"},
        {"a KPP of eight digits", "<kpp>770701001</kpp>", "<kpp>77070100</kpp>", "kpp"},
    });
}

TEST_F(Order164FormatTest, TheReturnIsWrittenValidAndLoadsBackIntoTheSameRow)
{
    // Kept as a template because it is filled in twice, for the original and for the loaded copy.
    const QString columns = QStringLiteral(
        "select concat_ws('|', period, bic, facial_acc, payment_su, currency_c, deal_num, to_char(deal_date, "
        "'YYYY-MM-DD'), ow_acc_n1, ow_acc, ow_swift, ow_bn_n1, ow_b_swift) from order164 where doc_id = %1");
    const int doc = AddFixtureOrder(QStringLiteral("order164"));
    const QString file = WrittenAs(doc);
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)")) << Body(file).toStdString();
    // Has to come after the file is written: the file keeps the former number and only the stored
    // order is renamed.
    Exec(QStringLiteral("update orders set contr_d_id = 'TR-16-4-old' where doc_id = %1").arg(doc));
    const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    // Stops the test here, because comparing a row with itself would prove nothing.
    ASSERT_NE(copy, doc);
    EXPECT_EQ(Column(columns.arg(copy)), Column(columns.arg(doc)));
    // Pins the original to literal values, so two equally incomplete rows cannot pass as equal.
    // All twelve columns show up, so none of them is null in the fixture.
    EXPECT_EQ(Column(columns.arg(doc)), QStringLiteral("Q|CHASUS33|40817840000000000164|1500.75|USD|DEAL164|2024-02-28|"
                                                       "Receiver Ltd|US0012345164|RECVUS33|JPMorgan Chase|CHASUS33"));
}

TEST_F(Order164FormatTest, TheSchemaRefusesAWrongPeriodOrCurrency)
{
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddFixtureOrder(QStringLiteral("order164")))));
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    // Each change breaks one rule: 1500.755 has a third decimal, and CHASUS33XXXX has 12
    // characters. The element in the file is payment_sum, though the column is payment_su.
    ExpectRefusals(written, {
        {"as written", "", "", ""},
        {"a period of its own", "<period>Q</period>", "<period>W</period>", "period"},
        {"a four-letter currency", "<currency_c>USD</currency_c>", "<currency_c>USDT</currency_c>", "currency_c"},
        {"an amount of three decimals", "<payment_sum>1500.75</payment_sum>", "<payment_sum>1500.755</payment_sum>",
         "payment_sum"},
        {"a deal date with its time", "<deal_date>2024-02-28</deal_date>",
         "<deal_date>2024-02-28 00:00:00</deal_date>", "deal_date"},
        {"a 12-character BIC", "<bic>CHASUS33</bic>", "<bic>CHASUS33XXXX</bic>", "bic"},
    });
}

} // namespace

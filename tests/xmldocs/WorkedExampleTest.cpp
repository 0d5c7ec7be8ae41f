// The order-36 format of the chain (template "MF036" version 2, statement
// xml36_v2) written with its person documents and read back, and the
// templates of the library's catalog that it is written with.

#include "XmlDocsTestSupport.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlTemplateStore.h"

namespace {

// The descriptor of the order-36 format with template MF036 of version 2.
constexpr int kOrder36 = 136;

// Both tests share one source order, whose rows are picked for their edge cases: markup
// characters, a grouped number, null columns, an over-long text and a row that must be filtered
// out.
class WorkedExampleTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        // A return in the base SetUp leaves only that method, so a skip or fatal failure there has
        // to be tested again before the statement below uses the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // With the counter at 500 the two documents loaded later get 501 and 502, clear of the ids
        // 11 to 13 that AddOrder36 inserts itself.
        Exec(QStringLiteral("update s_counters set counter_value = 500 where counter_id = 'person_reg_doc_id'"));
    }

    // An order 36 with two documents of its person and one of another person.
    int AddOrder36()
    {
        const int doc = AddOrder(kOrder36);
        // Two values change form on the way: '1 000' comes back from the load as 1000, and the
        // quotes and "<" of base_on have to survive XML escaping.
        Bound(QStringLiteral("insert into order36 (doc_id, dep_acc_c, deponent_c, sec_c, oper_date, security_q, sec_price, "
                             "base_on, promise_ch) values (?, 'ACC-1', 'DEPONENT', 'SEC', timestamp '2024-03-05 00:00:00', "
                             "'1 000', 12.5, 'Договор ''A'' < 5', 'Y')"),
              {doc});
        const QString insert = QStringLiteral(
            "insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, doc_type_name, doc_num, "
            "doc_ser, doc_date, doc_place, org) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The person's documents hang on the order through person_id, which holds the order's
        // document id. This row fills every column.
        Bound(insert, {11, doc, QStringLiteral("O"), QStringLiteral("21"), QStringLiteral("Паспорт"),
                       QStringLiteral("123456"), QStringLiteral("45 01"), QDateTime(QDate(2010, 5, 6), QTime(0, 0)),
                       QStringLiteral("Москва"), LongOrg()});
        // The null series, date and place must give no elements in the file and nulls again after
        // loading.
        Bound(insert, {12, doc, QStringLiteral("O"), QStringLiteral("22"), QStringLiteral("Свидетельство"),
                       QStringLiteral("77"), QVariant(), QVariant(), QVariant(), QStringLiteral("ФНС")});
        // Same person_id but person_type X, so only the type keeps this row out of the file. A
        // writer that selected by person_id alone would give three documents.
        Bound(insert, {13, doc, QStringLiteral("X"), QStringLiteral("23"), QStringLiteral("Другое"), QStringLiteral("1"),
                       QVariant(), QVariant(), QVariant(), QVariant()});
        return doc;
    }

    static QString LongOrg()
    {
        QString org;
        // Pieces 0 to 9 have 8 characters and later ones 9, so the loop stops after piece 23 at 80
        // + 14 * 9 = 206 characters, and the cut below leaves exactly 200.
        for (int i = 0; org.size() < 200; ++i)
            org += QStringLiteral("Орган-%1 ").arg(i);
        return org.left(200);
    }
};

// concat_ws skips nulls, which would shift the later fields, so nullable columns become '-'. The
// organisation is shown as its length and first 10 characters, enough to see where it was cut.
// Ordering by doc_type puts 21 before 22.
const QString kPersonDocs = QStringLiteral(
    "select concat_ws('|', person_reg_doc_id, person_type, doc_type, doc_type_name, doc_num, coalesce(doc_ser, '-'), "
    "coalesce(to_char(doc_date, 'YYYY-MM-DD'), '-'), coalesce(doc_place, '-'), length(org), left(org, 10)) "
    "from person_reg_docs where person_id = %1 order by doc_type");

TEST_F(WorkedExampleTest, PersonDocumentsAreWrittenPerDocumentAndReadBackIntoTheirTable)
{
    const int doc = AddOrder36();
    const QString file = m_dir.file(QStringLiteral("mf036.xml"));
    DocToXMLFile(doc, file, false, QStringLiteral("XML"));

    TOrderLoader loader;
    loader.XMLDoc().LoadFromFile(file);
    const xmlNodePtr body = loader.XMLDoc().NodeByName(loader.XMLDoc().Root(), QStringLiteral("Document\\MF036"));
    // The checks below dereference body, so a missing node has to end the test here.
    ASSERT_NE(body, nullptr);
    // The parent of the body is the Document element, which carries the format version.
    EXPECT_EQ(loader.XMLDoc().AttrText(body->parent, QStringLiteral("version")), QStringLiteral("2"));
    EXPECT_EQ(NodeText(loader.XMLDoc().NodeByName(body, QStringLiteral("based_on"))), QStringLiteral("Договор 'A' < 5"));
    EXPECT_EQ(NodeText(loader.XMLDoc().NodeByName(body, QStringLiteral("oper_date"))), QStringLiteral("2024-03-05"));
    EXPECT_EQ(loader.XMLDoc().NodeByName(body, QStringLiteral("documents")), nullptr);
    QStringList written;
    // Each document becomes name:code:length of the organisation, such as person_document:21:200,
    // which shows that the file holds the full 200 characters.
    for (xmlNodePtr d = FirstChildElement(loader.XMLDoc().NodeByName(body, QStringLiteral("person_documents"))); d;
         d = NextElement(d))
        written << NodeName(d) + QLatin1Char(':') + NodeText(loader.XMLDoc().NodeByName(d, QStringLiteral("kvb_code")))
                       + QLatin1Char(':') + QString::number(NodeText(loader.XMLDoc().NodeByName(d, QStringLiteral("register_organ"))).size());
    // Sorting keeps the check independent of the order in which the documents were written.
    written.sort();
    EXPECT_EQ(written, (QStringList{QStringLiteral("person_document:21:200"), QStringLiteral("person_document:22:3")}));

    // The copy starts as a bare document without a row in order36, so whatever is found there
    // under its id came from LoadBlock.
    const int copy = AddDocument(QStringLiteral("ORDER"));
    loader.SetDocId(copy);
    loader.SetVersion(QStringLiteral("2"));
    const int templateId =
        Scalar(QStringLiteral("select xml_template_id from order_descriptors where order_desc_id = %1").arg(kOrder36)).toInt();
    // The block is read by the same template that wrote it. The body node belongs to the loader's
    // own XML document, so the loader must not load another file before this call.
    loader.LoadBlock(body, GetXmlTemplateById(templateId), QStringLiteral("order36"), true, {}, {}, {}, false, {}, {});

    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', dep_acc_c, deponent_c, to_char(oper_date, 'YYYY-MM-DD'), "
                                    "security_q, sec_price, base_on, promise_ch) from order36 where doc_id = %1")
                         .arg(copy)),
              QStringLiteral("ACC-1|DEPONENT|2024-03-05|1000|12.5|Договор 'A' < 5|Y"));
    const QStringList rows = Column(kPersonDocs.arg(copy)).split(QLatin1Char(','));
    // Exactly two rows, since both are indexed below.
    ASSERT_EQ(rows.size(), 2) << rows.join(QLatin1Char(';')).toStdString();
    // The id in field 0 is left out here and checked separately. The organisation went into the
    // file with 200 characters and is stored with 128, its beginning unchanged.
    EXPECT_EQ(rows[0].section(QLatin1Char('|'), 1),
              QStringLiteral("O|21|Паспорт|123456|45 01|2010-05-06|Москва|128|%1").arg(LongOrg().left(10)));
    EXPECT_EQ(rows[1].section(QLatin1Char('|'), 1), QStringLiteral("O|22|Свидетельство|77|-|-|-|3|ФНС"));
    // Which document gets 501 is left open, so the ids are compared sorted.
    QStringList ids{rows[0].section(QLatin1Char('|'), 0, 0), rows[1].section(QLatin1Char('|'), 0, 0)};
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("501"), QStringLiteral("502")}));
}

TEST_F(WorkedExampleTest, TheCatalogsTemplatesWriteTheBatchHeaderAndThePersonDocuments)
{
    const QStringList names{QStringLiteral("BATCH"), QStringLiteral("ORDER_HEADER"), QStringLiteral("PERSON_DOCS"),
                            QStringLiteral("PERSON_DOC")};
    // Overwriting the stored texts first proves that the ones read below were put there by
    // UpdateTemplate and not left from the chain.
    Exec(QStringLiteral("update xml_templates set xml_template = 'replaced' where xml_template_name in "
                        "('BATCH', 'ORDER_HEADER', 'PERSON_DOCS', 'PERSON_DOC')"));
    // The updates run between InitUpdateContext and DoneUpdateContext, on the test's connection.
    InitUpdateContext(db());
    for (const QString& name : names)
        XmlTemplates().UpdateTemplate(name, 1);
    DoneUpdateContext();
    // The %d and %s stay in the stored text and are filled on writing: the version becomes 2 and
    // the MF036 body lands after the header.
    EXPECT_EQ(GetXmlTemplateText(QStringLiteral("BATCH"), QStringLiteral("1")),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?><Batch><Documents_amount>1</Documents_amount>"
                             "<Document DOC_ID=\"1\" version=\"%d\"><#TEMPLATE name=ORDER_HEADER>%s</Document></Batch>"));
    EXPECT_EQ(GetXmlTemplateText(QStringLiteral("ORDER_HEADER"), QStringLiteral("1")),
              QStringLiteral("<ORDER_HEADER><#deposit_c><#contrag_c><#contr_d_id><#createdate type=DATE><#order_t_id>"
                             "<#execute_dt type=DATETIME><#expirat_dt type=DATETIME></ORDER_HEADER>"));

    const int doc = AddOrder36();
    const QString file = m_dir.file(QStringLiteral("batch.xml"));
    DocToXMLFile(doc, file, false, QStringLiteral("XML"));
    // Body drops the XML declaration and the white space between tags, so the comparisons do not
    // depend on layout.
    const QString body = Body(file);
    // The DATE type cuts createdate to its day while DATETIME keeps the time. AddOrder sets no
    // expirat_dt, so the header closes right after execute_dt. The order type is 36, not the
    // descriptor's 136.
    EXPECT_TRUE(body.startsWith(QStringLiteral(
        "<Batch><Documents_amount>1</Documents_amount><Document DOC_ID=\"1\" version=\"2\"><ORDER_HEADER>"
        "<deposit_c>DEP</deposit_c><contrag_c>CTR</contrag_c><contr_d_id>N-1</contr_d_id><createdate>2024-03-01</createdate>"
        "<order_t_id>36</order_t_id><execute_dt>2024-03-02 10:20:30</execute_dt></ORDER_HEADER><MF036>")))
        << body.toStdString();
    // The document with nulls goes straight from doc_num to register_organ, with no empty elements
    // between.
    EXPECT_TRUE(body.contains(QStringLiteral("<person_document><kvb_code>22</kvb_code><doc_name>Свидетельство</doc_name>"
                                             "<doc_num>77</doc_num><register_organ>ФНС</register_organ></person_document>")))
        << body.toStdString();
    EXPECT_TRUE(body.endsWith(QStringLiteral("</MF036></Document></Batch>"))) << body.toStdString();
}

} // namespace

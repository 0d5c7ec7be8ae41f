// The exchange files of the section operator (order 03), of the
// questionnaires of legal entities and natural persons (orders 05 and 06,
// fifth and sixth formats) and of the section opening (order 90, fourth
// format) on the chain's database: written by the catalog's
// statements over their templates with the person's questionnaire, and
// checked against the depository orders' schema that the closing step gives
// their descriptors; the loader does not take a questionnaire order back,
// and its refusal leaves the tables as they were.

#include "XmlDocsTestSupport.h"

#include "core/data/DBLib.h"
#include "xml/LoadExceptions.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"

namespace {

// The legal entity's questionnaire of the document "%1".
const QString kLegalAnket_QuestionnaireOrderFormatTest = QStringLiteral(
    "insert into ankets (doc_id, anket_id, person_c, short_name, name, f_or_p, inn, kpp, jury_addr) values "
    "(%1, 1, 'MC0001200009', 'ООО Ромашка', 'Общество «Ромашка»', 'J', '7701234567', '770101001', "
    "'Москва, ул. Лесная, 1')");
// The natural person's questionnaire of the document "%1".
const QString kPersonAnket_QuestionnaireOrderFormatTest = QStringLiteral(
    "insert into ankets (doc_id, anket_id, person_c, short_name, name, f_or_p, inn, docum_type, docum_ser, "
    "rat_o_date) values (%1, 1, 'MC0001200008', 'Иванов И.И.', 'Иванов Иван Иванович', 'I', '770123456789', 'P', "
    "'4501', timestamp '2010-01-15 00:00:00')");

// The base fixture is tied to one descriptor, here 390, but these tests go through several. The
// two helpers therefore take the descriptor as an argument, for writing as well as for checking.
class QuestionnaireOrderFormatTest : public OrderFormatTest
{
protected:
    QuestionnaireOrderFormatTest() : OrderFormatTest(390) {}

    // Saving an empty text first yields a path in the tests' directory, and the document is then
    // written to that path. The name depends on the descriptor alone, so a second order of the
    // same descriptor uses the same file name; check a file before writing the next.
    QString WrittenFor(int doc, int descriptor)
    {
        const QString file = WriteText(QStringLiteral("order%1.xml").arg(descriptor), QString());
        DocToXMLFile(doc, file, false, QStringLiteral("XML"));
        return file;
    }
    // Turns the outcome into a text that can be compared: "(valid)", or the reason given by the
    // validation error. Any other exception passes through and fails the test, so a broken run is
    // not taken for a refusal by the schema.
    static QString CheckedFor(const QString& file, int descriptor)
    {
        try {
            ValidateXMLFileAgainstSchema(file, TDocumentDescId{dtOrder, false, descriptor});
            return QStringLiteral("(valid)");
        } catch (const EValidateErorr& e) {
            return e.Reason;
        }
    }
};

TEST_F(QuestionnaireOrderFormatTest, EachOrderIsWrittenWithItsQuestionnaireAndConformsToTheOrdersSchema)
{
    // The body and the questionnaire are kept as statements and filled with the document id inside
    // the loop, because the order does not exist before that.
    struct Case
    {
        int descriptor;
        QString body; // for the document "%1"
        QString anket;
        QString expected;
    };
    // The expected texts stop inside the questionnaire, so only its beginning is compared; the
    // schema check covers the rest. In the section opening, the section with a questionnaire shows
    // the person's code and kind taken from it and keeps change 1. The section without one has 0
    // in its row and is written with change 2 and no person.
    const Case cases[] = {
        {119,
         QStringLiteral("insert into order03 (doc_id, depo_acc_c, section_c, person_c, change) values "
                        "(%1, 'MS0000000011', 'MS0000000011A0001', 'MC0001200009', '1')"),
         kLegalAnket_QuestionnaireOrderFormatTest,
         QStringLiteral("<AF003><depo_acc_c>MS0000000011</depo_acc_c><sec_c>MS0000000011A0001</sec_c>"
                        "<operator_c>MC0001200009</operator_c></AF003><AA001><person_c>MC0001200009</person_c>")},
        {390,
         QStringLiteral("insert into order05 (doc_id, person_c, change) values (%1, 'MC0001200009', '5')"),
         kLegalAnket_QuestionnaireOrderFormatTest,
         QStringLiteral("<AF005><person_c>MC0001200009</person_c><change>5</change></AF005><AA001>"
                        "<person_c>MC0001200009</person_c><short_name>ООО Ромашка</short_name>")},
        {391,
         QStringLiteral("insert into order06 (doc_id, person_c, change) values (%1, 'MC0001200008', '5')"),
         kPersonAnket_QuestionnaireOrderFormatTest,
         QStringLiteral("<AF005><person_c>MC0001200008</person_c><change>5</change></AF005><AA006>"
                        "<person_c>MC0001200008</person_c>")},
        {511,
         QStringLiteral("insert into order06 (doc_id, person_c, change) values (%1, 'MC0001200008', '6')"),
         kPersonAnket_QuestionnaireOrderFormatTest,
         QStringLiteral("<AF005><person_c>MC0001200008</person_c><change>6</change></AF005><AA006>")},
        // Two sections, the first sent with a new questionnaire, the second without one.
        {392,
         QStringLiteral("insert into order90 (doc_id, depo_acc_c, base_on) values (%1, 'MS0000000011', 'Договор');"
                        "insert into o90_sections (doc_id, section_id, section_co, change, anket_id) values "
                        "(%1, 1, 'CA0000000011A0001', '1', 1), (%1, 2, 'CA0000000011A0002', '0', null)"),
         kPersonAnket_QuestionnaireOrderFormatTest,
         QStringLiteral("<AF090><depo_acc_c>MS0000000011</depo_acc_c><based_on>Договор</based_on><sections>"
                        "<section><sec_c>CA0000000011A0001</sec_c><person_c>MC0001200008</person_c><f_or_p>I</f_or_p>"
                        "<change>1</change></section><section><sec_c>CA0000000011A0002</sec_c><change>2</change>"
                        "</section></sections></AF090><ankets><AA006><person_c>MC0001200008</person_c>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor);
        // Checked for every descriptor in the table, since the schema is assigned to each of them
        // separately.
        EXPECT_EQ(Column(QStringLiteral("select coalesce(xml_schema_id::text, '-') from order_descriptors "
                                        "where order_desc_id = %1")
                             .arg(c.descriptor)),
                  QStringLiteral("1"));
        const int doc = AddOrder(c.descriptor);
        // arg replaces every "%1" in the text, so the section opening's two statements and both of
        // its section rows get the same document id.
        Exec(c.body.arg(doc));
        // Must precede the writing, which reads the questionnaire from the table. Its person code
        // is the one named in the order, except for order 90, where the section points to it by
        // anket_id 1.
        Exec(c.anket.arg(doc));
        const QString file = WrittenFor(doc, c.descriptor);
        const QString body = Body(file);
        // The element after the order's body is part of the expected text, so a questionnaire
        // written elsewhere or not at all fails here.
        EXPECT_TRUE(body.contains(c.expected)) << body.toStdString();
        EXPECT_EQ(CheckedFor(file, c.descriptor), QStringLiteral("(valid)")) << body.toStdString();
    }
}

TEST_F(QuestionnaireOrderFormatTest, TheSchemaRefusesAnOrderWithoutWhatItIsAbout)
{
    // The body is the order's row, and the element is the name that the schema's reason must
    // contain once the text has been taken out.
    struct Case
    {
        int descriptor;
        const char* body; // for the document "%1"
        const char* element;
        const char* absent; // the written element taken out
    };
    const Case cases[] = {
        {119, "insert into order03 (doc_id, depo_acc_c, section_c, person_c, change) values "
              "(%1, 'MS0000000011', 'MS0000000011A0001', 'MC0001200009', '1')",
         "depo_acc_c", "<depo_acc_c>MS0000000011</depo_acc_c>"},
        {119, "insert into order03 (doc_id, depo_acc_c, section_c, person_c, change) values "
              "(%1, 'MS0000000011', 'MS0000000011A0001', 'MC0001200009', '1')",
         "sec_c", "<sec_c>MS0000000011A0001</sec_c>"},
        {119, "insert into order03 (doc_id, depo_acc_c, section_c, person_c, change) values "
              "(%1, 'MS0000000011', 'MS0000000011A0001', 'MC0001200009', '1')",
         "operator_c", "<operator_c>MC0001200009</operator_c>"},
        {390, "insert into order05 (doc_id, person_c, change) values (%1, 'MC0001200009', '5')", "person_c",
         "<AF005><person_c>MC0001200009</person_c>"},
        {391, "insert into order06 (doc_id, person_c, change) values (%1, 'MC0001200008', '5')", "change",
         "<change>5</change>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.descriptor << " " << c.element);
        // No questionnaire is stored here: the file holds the order's body without one and still
        // has to pass the schema.
        const int doc = AddOrder(c.descriptor);
        Exec(QString::fromLatin1(c.body).arg(doc));
        const QString file = WrittenFor(doc, c.descriptor);
        // The untouched file must pass first; only then can the fault found below be traced to the
        // removed element.
        EXPECT_EQ(CheckedFor(file, c.descriptor), QStringLiteral("(valid)"));
        QString text = AnsiToUnicode(ReadFile(file));
        // The altered text is saved anew, so the declaration must no longer name Windows-1251.
        text.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
        const QString absent = QString::fromLatin1(c.absent);
        // Without this the replacement could find nothing, and the check below would judge an
        // unaltered file.
        ASSERT_TRUE(text.contains(absent)) << text.toStdString();
        // For order 05 the text to remove begins with the opening AF005 tag, which ties it to the
        // order's own person_c. That tag is put back, so the XML stays well formed and
        // "<AF005><person_c>MC0001200009</person_c>" becomes "<AF005>".
        text.replace(absent, absent.startsWith(QLatin1String("<AF005>")) ? QStringLiteral("<AF005>") : QString());
        const QString reason = CheckedFor(WriteText(QStringLiteral("without.xml"), text), c.descriptor);
        EXPECT_NE(reason, QStringLiteral("(valid)"));
        // The reason must name the missing element; being refused for something else is not
        // enough.
        EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
    }
}

TEST_F(QuestionnaireOrderFormatTest, TheLoaderRefusesAQuestionnaireOrderAndLeavesTheTablesAsTheyWere)
{
    const int doc = AddOrder(390);
    // The body and the questionnaire are both stored, so the file is a complete one and the
    // refusal is not due to a missing part.
    Exec(QStringLiteral("insert into order05 (doc_id, person_c, change) values (%1, 'MC0001200009', '5')").arg(doc));
    Exec(kLegalAnket_QuestionnaireOrderFormatTest.arg(doc));
    const QString file = WrittenFor(doc, 390);
    // Joins the three counts into one text, such as 1:1:1, so that one comparison covers the
    // tables a partly done load would touch. It shows added or removed rows, not changed values.
    const QString counts = QStringLiteral("select concat_ws(':', (select count(*) from orders), "
                                          "(select count(*) from order05), (select count(*) from ankets))");
    const QString before = Column(counts);
    // Here an exception of any type is required; a load that returned without throwing would fail
    // the test.
    EXPECT_ANY_THROW(LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString()));
    EXPECT_EQ(Column(counts), before);
}

} // namespace

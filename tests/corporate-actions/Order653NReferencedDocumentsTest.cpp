// The documents a tax deduction change rests on, on a copy of the chain's
// database: each checked through its editor (name, number and date required,
// "MARKET CLAIM" in capitals refused), new rows keyed from their counter, and
// a read-only list that opens no editor.
#include "core/data/KVBBatchQuery.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/forms/PageRowList.h"
#include "pages/corporate-actions/beneficiary/Order653NReferencedDocumentsFrame.h"

#include "../pages/OrderPageTestSupport.h"

namespace {

// Each test gets one order of its own, with the parent row in tax_deduction_change_order already
// stored and no documents, so a test adds just the documents it needs.
class Order653NReferencedDocumentsTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A fatal failure or a skip inside the base SetUp ends just that function, so it has to be
        // asked for here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        docId = AddEditOrder(1147, QStringLiteral("CA334-1"));
        Exec(QStringLiteral("insert into tax_deduction_change_order (doc_id) values (%1)").arg(docId));
    }

    // The three values are spliced in as SQL, so the caller brings the quotes: "'12'" stores the
    // text 12, while "null" stores a missing value.
    QStringList Checked(const char* name, const char* number, const char* date)
    {
        // The earlier row goes first because the key is docId * 10 for each call and a second
        // insert would collide with it.
        Exec(QStringLiteral("delete from tax_deduction_change_order_docs where doc_id = %1;"
                            "insert into tax_deduction_change_order_docs (refered_doc_id, doc_id, doc_name, doc_number, "
                            "doc_date) values (%2, %1, %3, %4, %5)")
                 .arg(docId)
                 .arg(docId * 10)
                 .arg(QLatin1String(name), QLatin1String(number), QLatin1String(date)));
        TOrder653NReferencedDocumentsFrame frame;
        TPageRowList rows(frame, QStringLiteral("ReferencedDocumentsQuery"), QStringLiteral("refered_doc_id"),
                          QStringLiteral("select * from tax_deduction_change_order_docs where doc_id = :doc_id"));
        rows.Open(docId, false);
        OrderSyntaxChecker().BeginChecking();
        frame.SyntaxCheck();
        QStringList texts;
        // A reported text may carry a tail beginning with " @"; it is cut off so that the message
        // wording alone is compared.
        for (const QString& text : Reported())
            texts << text.section(QStringLiteral(" @"), 0, 0);
        return texts;
    }

    int docId = 0;
};

TEST_F(Order653NReferencedDocumentsTest, EachDocumentIsCheckedThroughItsEditor)
{
    const QString marketClaim = QStringLiteral("Основание \"MARKET CLAIM\" используется только в поручении, "
                                               "сформированном КВБ при обработке передачи дохода по клэйму");
    // The lower-case "market claim" passes while the capitals inside a longer name are refused, so
    // the match is case-sensitive and looks anywhere in the name. Two missing values give two
    // errors, in the order number, then date.
    const struct
    {
        const char* name;
        const char* number;
        const char* date;
        QStringList errors;
    } cases[] = {
        {"'Договор'", "'12'", "timestamp '2026-11-30'", {}},
        {"'market claim'", "'12'", "timestamp '2026-11-30'", {}},
        {"'Договор MARKET CLAIM'", "'12'", "timestamp '2026-11-30'", {marketClaim}},
        {"'Договор'", "null", "null",
         {RequiredFieldMessage(QStringLiteral("Номер документа")), RequiredFieldMessage(QStringLiteral("Дата"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList errors = Checked(c.name, c.number, c.date);
        EXPECT_EQ(errors, c.errors) << errors.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(Order653NReferencedDocumentsTest, ANewDocumentTakesItsKeysAndAReadOnlyListOpensNoEditor)
{
    TOrder653NReferencedDocumentsFrame frame;
    TPageRowList rows(frame, QStringLiteral("ReferencedDocumentsQuery"), QStringLiteral("refered_doc_id"),
                      QStringLiteral("select * from tax_deduction_change_order_docs where doc_id = :doc_id"));
    rows.Open(docId, false);
    frame.AddRecordWithKeys();
    rows.Rows().FieldByName(QStringLiteral("doc_name")).SetAsString(QStringLiteral("Договор"));
    rows.Rows().Post();
    // Both keys are read before Save, which shows that they are given when the record is added and
    // not by the database on writing.
    EXPECT_EQ(rows.Rows().FieldByName(QStringLiteral("doc_id")).AsInteger(), docId);
    EXPECT_GT(rows.Rows().FieldByName(QStringLiteral("refered_doc_id")).AsInteger(), 0);
    rows.Save();
    EXPECT_EQ(Column(QStringLiteral("select doc_name from tax_deduction_change_order_docs where doc_id = %1").arg(docId)),
              QStringLiteral("Договор"));
    // The same frame is opened a second time, now read-only, so the switch must also work on a
    // frame that was editable before.
    rows.Open(docId, true);
    EXPECT_TRUE(frame.IsEditDisabled());
}

} // namespace

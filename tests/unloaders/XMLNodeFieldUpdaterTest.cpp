/*
 * Tests how values from an XML document reach the columns of an orders row, both through
 * TDBUpdater, which collects assignments and runs them as one update, and through the Store
 * routines, which write one column per call. The fixture inserts a row with known old values and
 * loads a small order document; a test then writes and reads the columns back. Old values that
 * survive show what was left alone. The last fixture checks an error that only the database can
 * report.
 */
#include "ErrorOf.h"
#include "UnloadersTestSupport.h"

#include "core/data/SqlDataSet.h"
#include "core/text/MiscUtil.h"
#include "unloaders/XMLNodeFieldUpdater.h"
#include "xml/XMLDocHelper.h"

#include <gtest/gtest.h>

namespace {

// The names mix upper and lower case to test the search without case, REG_N is empty, and one of
// the two times has a zone offset while the other has none. Only the first flag has the exact
// spelling "Yes".
const char* const OrderXml = R"(<ORDER>
  <CONTR_D_ID>Н-1</CONTR_D_ID>
  <REG_N/>
  <Created_By>7</Created_By>
  <CREATEDATE>2024-03-05</CREATEDATE>
  <EXECUTE_DT>2024-03-05T15:00:00+03:00</EXECUTE_DT>
  <EXPIRAT_DT>2024-03-06 10:11:12</EXPIRAT_DT>
  <flags><yes>Yes</yes><other>yes</other></flags>
  <!-- a comment is a child too -->
</ORDER>)";

// An order row of the test's own, and the columns an updater writes into it.
class NodeFieldUpdater : public SharedDocumentsTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the steps below need its database access.
        SharedDocumentsTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        order = AddDocument(QStringLiteral("ORDER"));
        // The old texts and the 2020 date differ from whatever the tests write, so an untouched
        // column can be told from an overwritten one.
        Exec(QStringLiteral("insert into orders (doc_id, contr_d_id, description, reg_dt) values "
                            "(%1, 'старый', 'прежнее', timestamp '2020-01-01 00:00:00')")
                 .arg(order));
        doc.LoadFromString(QString::fromUtf8(OrderXml));
        where = QStringLiteral("where doc_id=%1").arg(order);
    }

    // The argument is pasted into the select as it stands, so it may be an SQL expression that
    // joins several columns. In SQL a single NULL makes such a join NULL as a whole, which is why
    // nullable columns are wrapped in coalesce.
    QString OrderColumn(const QString& column)
    {
        return Column(QStringLiteral("select %1 from orders where doc_id = %2").arg(column).arg(order));
    }

    int order = 0;
    QString where;
    TXMLDocHelper doc;
};

// Of nine nodes two add nothing, the empty and the absent one, and the explicit null adds one
// more: 9 - 2 + 1 = 8 assignments.
TEST_F(NodeFieldUpdater, ChildrenOfTheBaseNodeBecomeOneUpdate)
{
    TDBUpdater updater(doc, where, QStringLiteral("orders"), doc.Root());
    updater.AddNodeField(QStringLiteral("contr_d_id"), QStringLiteral("contr_d_id"), -1, nvkString);
    updater.AddNodeField(QStringLiteral("REG_N"), QStringLiteral("reg_n"), -1, nvkString);       // empty: nothing
    updater.AddNodeField(QStringLiteral("no_such"), QStringLiteral("signatur"), -1, nvkString);  // absent: nothing
    updater.AddNodeField(QStringLiteral("CREATED_BY"), QStringLiteral("created_by"), -1, nvkNumber);
    updater.AddNodeField(QStringLiteral("CREATEDATE"), QStringLiteral("createdate"), -1, nvkDate);
    updater.AddNodeField(QStringLiteral("EXECUTE_DT"), QStringLiteral("execute_dt"), -1, nvkDateTime);
    updater.AddNodeField(QStringLiteral("EXPIRAT_DT"), QStringLiteral("expirat_dt"), -1, nvkDateTime);
    updater.AddNodeField(QStringLiteral("flags/yes"), QStringLiteral("ord_stat"), -1, nvkYesNo);
    // The text is "yes" and not "Yes", so it translates to an empty text. It still counts as an
    // assignment, unlike an empty node.
    updater.AddNodeField(QStringLiteral("flags/other"), QStringLiteral("ord_stat_initial"), -1, nvkYesNo);
    updater.AddNull(QStringLiteral("reg_dt"));
    ASSERT_EQ(updater.Count(), 8);
    QVariantList values;
    // Parameters are numbered by the values that are bound, so skipped nodes leave no gap. The
    // null is written into the statement itself and takes no parameter: eight assignments, but
    // only P0 to P6.
    EXPECT_EQ(updater.Statement(values),
              QStringLiteral("update orders set contr_d_id = :P0, created_by = :P1, createdate = :P2, execute_dt = :P3, "
                             "expirat_dt = :P4, ord_stat = :P5, ord_stat_initial = :P6, reg_dt = null %1")
                  .arg(where));
    updater.Execute();
    // 15:00 at +03:00 is stored as 12:00, which is UTC, while the time without an offset stays as
    // written. Two bars in a row show that ord_stat_initial is an empty text, since a NULL would
    // have made the whole result NULL.
    EXPECT_EQ(OrderColumn(QStringLiteral("contr_d_id || '|' || created_by || '|' || createdate || '|' || execute_dt || "
                                         "'|' || expirat_dt || '|' || ord_stat || '|' || ord_stat_initial || '|' || "
                                         "coalesce(reg_dt::text, 'NULL') || '|' || description")),
              QStringLiteral("Н-1|7|2024-03-05 00:00:00|2024-03-05 12:00:00|2024-03-06 10:11:12|Y||NULL|прежнее"));
}

TEST_F(NodeFieldUpdater, AnUpdaterWithoutAssignmentsRunsNothing)
{
    // The table does not exist, so a statement that was sent after all would fail. That makes the
    // missing exception below a proof that nothing ran.
    TDBUpdater updater(doc, where, QStringLiteral("no_such_table"), doc.Root());
    updater.AddNodeField(QStringLiteral("REG_N"), QStringLiteral("reg_n"), -1, nvkString);
    updater.AddAttrField(QStringLiteral("absent"), QStringLiteral("reg_n"), -1, nvkString);
    EXPECT_EQ(updater.Count(), 0);
    QVariantList values;
    EXPECT_EQ(updater.Statement(values), QString());
    EXPECT_NO_THROW(updater.Execute());
    // The base node is required: a null one is refused in the constructor, before a field can be
    // added.
    EXPECT_THROW(TDBUpdater(doc, where, QStringLiteral("orders"), nullptr), EAssertionFailed);
}

TEST_F(NodeFieldUpdater, ValuesAreWrittenByTheirKind)
{
    // The decimal separator is shared by the whole program and decides how a number text is
    // stored. The call returns the previous one, which is put back at the end so that later tests
    // are not affected.
    const QChar separator = SetDecimalSeparator(QLatin1Char(','));
    struct TCase
    {
        QString value;
        int maxLength;
        TNodeValueKind kind;
        QString column;
        QString stored;
    };
    // A length of 3 cuts "ab'cd" to "ab'", while 0 and -1 both leave the text whole. Quotes arrive
    // unchanged because values are bound and not pasted into the SQL. An empty value given
    // directly is written as an empty text, although an empty node would be skipped. nvkNull
    // ignores its value.
    const TCase cases[] = {
        {QStringLiteral("ab'cd"), 3, nvkString, QStringLiteral("description"), QStringLiteral("ab'")},
        {QStringLiteral("строка\r\nвторая"), -1, nvkString, QStringLiteral("description"), QStringLiteral("строка\r\nвторая")},
        {QString(), -1, nvkString, QStringLiteral("description"), QString()},
        {QStringLiteral("'); drop table orders; --"), 0, nvkString, QStringLiteral("description"),
         QStringLiteral("'); drop table orders; --")},
        {QStringLiteral("12.50"), -1, nvkNumberText, QStringLiteral("description"), QStringLiteral("12,50")},
        {QStringLiteral("No"), -1, nvkYesNo, QStringLiteral("description"), QStringLiteral("N")},
        {QStringLiteral("no"), -1, nvkYesNo, QStringLiteral("description"), QString()},
        {QStringLiteral("42"), -1, nvkNumber, QStringLiteral("created_by"), QStringLiteral("42")},
        {QStringLiteral("2024-02-29T23:30:00Z"), -1, nvkDateTime, QStringLiteral("reg_dt"),
         QStringLiteral("2024-02-29T23:30:00.000")},
        {QStringLiteral("anything"), -1, nvkNull, QStringLiteral("reg_dt"), QStringLiteral("NULL")},
    };
    // The cases write to the same row one after another, so each also overwrites what the one
    // before it left: "no" has to replace the N stored for "No" with an empty text.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        TDBUpdater updater(doc, where, QStringLiteral("orders"), doc.Root());
        updater.AddValue(c.value, c.column, c.maxLength, c.kind);
        updater.Execute();
        EXPECT_EQ(OrderColumn(c.column), c.stored);
    }
    // The checks in the loop are EXPECTs, so a failed case does not leave the test before the
    // separator is restored.
    SetDecimalSeparator(separator);
}

// Dates are converted when the update is executed and not when the value is added. The valid
// description was added first and still must not reach the row, because all the values belong to
// one statement.
TEST_F(NodeFieldUpdater, ADateThatDoesNotReadFailsBeforeAnythingIsWritten)
{
    TDBUpdater updater(doc, where, QStringLiteral("orders"), doc.Root());
    updater.AddValue(QStringLiteral("новое"), QStringLiteral("description"), -1, nvkString);
    updater.AddValue(QStringLiteral("2024-02-30"), QStringLiteral("createdate"), -1, nvkDate);
    EXPECT_EQ(ErrorOf<EConvertError>([&] { updater.Execute(); }), QStringLiteral("'2024-02-30' is not a valid date"));
    EXPECT_EQ(OrderColumn(QStringLiteral("description")), QStringLiteral("прежнее"));
}

TEST_F(NodeFieldUpdater, ChildrenAreFoundWithoutCaseAndByPath)
{
    TDBUpdater updater(doc, where, QStringLiteral("orders"), doc.Root());
    // A null parent makes NodeByName start at the root, which is also the updater's base node, so
    // both must return the same node.
    EXPECT_EQ(updater.FindChild(QStringLiteral("created_by")), doc.NodeByName(nullptr, QStringLiteral("Created_By")));
    EXPECT_EQ(updater.FindChild(QStringLiteral("flags/yes")), doc.NodeByName(nullptr, QStringLiteral("flags/yes")));
    // The search looks at direct children only. "yes" lies under flags and needs its path.
    EXPECT_EQ(updater.FindChild(QStringLiteral("yes")), nullptr);
    EXPECT_EQ(updater.FindChild(QStringLiteral("flags/none")), nullptr);
}

// An attribute follows the same rule as a node: the empty one adds no assignment, so description
// keeps its old text.
TEST_F(NodeFieldUpdater, AttributesOfTheBaseNodeAreValuesToo)
{
    TXMLDocHelper attributed;
    attributed.LoadFromString(QStringLiteral("<ORDER num=\"Н-77\" empty=\"\"/>"));
    TDBUpdater updater(attributed, where, QStringLiteral("orders"), attributed.Root());
    updater.AddAttrField(QStringLiteral("num"), QStringLiteral("contr_d_id"), -1, nvkString);
    updater.AddAttrField(QStringLiteral("empty"), QStringLiteral("description"), -1, nvkString);
    updater.Execute();
    EXPECT_EQ(OrderColumn(QStringLiteral("contr_d_id || '|' || description")), QStringLiteral("Н-77|прежнее"));
}

// The routines take a null base node to mean the root. They treat missing content differently from
// the updater, which matters when one is exchanged for the other.
TEST_F(NodeFieldUpdater, StoreRoutinesWriteOneColumnEach)
{
    const QChar separator = SetDecimalSeparator(QLatin1Char(','));
    const QString table = QStringLiteral("orders");
    StoreNodeDateToField(doc, nullptr, QStringLiteral("CREATEDATE"), where, QStringLiteral("createdate"), table);
    StoreNodeDateTimeToField(doc, nullptr, QStringLiteral("EXPIRAT_DT"), where, QStringLiteral("expirat_dt"), table);
    StoreNodeNumberToField(doc, nullptr, QStringLiteral("Created_By"), where, QStringLiteral("created_by"), table);
    StoreNodeYesNoToField(doc, nullptr, QStringLiteral("flags/yes"), where, QStringLiteral("ord_stat"), table);
    // The unrecognised "yes" ends as NULL here, while the updater stores an empty text for the
    // same node.
    StoreNodeYesNoToField(doc, nullptr, QStringLiteral("flags/other"), where, QStringLiteral("ord_stat_initial"), table);
    // The number text routine does not check that it was given a number: "Н-1" has no decimal
    // point to exchange and is stored as it is.
    StoreNodeNumberTextToField(doc, nullptr, QStringLiteral("CONTR_D_ID"), where, QStringLiteral("signatur"), table);
    // The row starts with a date in this column, so the NULL read back shows that an empty node
    // clears it. An updater would have left the old date.
    StoreNodeDateToField(doc, nullptr, QStringLiteral("REG_N"), where, QStringLiteral("reg_dt"), table); // empty: NULL
    StoreNodeDateToField(doc, nullptr, QStringLiteral("absent"), where, QStringLiteral("oper_date"), table);
    // Filled beforehand to show that an absent node clears the caller's text instead of leaving
    // the old one.
    QString text = QStringLiteral("stale");
    StoreNodeTextToField(doc, nullptr, QStringLiteral("absent"), text, 10, where, QStringLiteral("description"), table);
    EXPECT_EQ(text, QString());
    // The base node is flags this time, so "yes" is a direct child of it and needs no path.
    StoreNodeTextToField(doc, doc.NodeByName(nullptr, QStringLiteral("flags")), QStringLiteral("yes"), text, 10, where,
                         QStringLiteral("description"), table);
    EXPECT_EQ(text, QStringLiteral("Yes"));
    EXPECT_EQ(OrderColumn(QStringLiteral("createdate || '|' || expirat_dt || '|' || created_by || '|' || ord_stat || '|' "
                                         "|| coalesce(ord_stat_initial, 'NULL') || '|' || signatur || '|' || "
                                         "coalesce(reg_dt::text, 'NULL') || '|' || description")),
              QStringLiteral("2024-03-05 00:00:00|2024-03-06 10:11:12|7|Y|NULL|Н-1|NULL|Yes"));
    SetDecimalSeparator(separator);
}

// In PostgreSQL a failed statement blocks the rest of its transaction. The length is therefore
// checked before the update is sent, and the error names the field and the limit.
TEST_F(NodeFieldUpdater, AnOverLongTextIsRefusedBeforeTheUpdateAndTheTransactionGoesOn)
{
    QString text;
    // The node holds "2024-03-06 10:11:12", 19 characters against the limit of 5.
    EXPECT_EQ(ErrorOf([&] {
                  StoreNodeTextToField(doc, nullptr, QStringLiteral("EXPIRAT_DT"), text, 5, where,
                                       QStringLiteral("description"), QStringLiteral("orders"));
              }),
              QStringLiteral("Количество символов в поле EXPIRAT_DT превышает максимально допустимое значение 5"));
    // One character more than the 18 that contr_d_id takes. The limit passed below is 0, so the 18
    // in the message is the column's own.
    const QString nineteen = QStringLiteral("ПоручениеНомерОдин2");
    EXPECT_EQ(ErrorOf([&] {
                  StoreTextToField(nineteen, QStringLiteral("orders"), QStringLiteral("CONTR_D_ID"), text, 0, where);
              }),
              QStringLiteral("Количество символов в поле CONTR_D_ID превышает максимально допустимое значение 18"));
    // The caller's text is set even when the value is refused.
    EXPECT_EQ(text, nineteen);
    // the transaction is still usable: the next text is written
    StoreTextToField(nineteen.left(18), QStringLiteral("orders"), QStringLiteral("contr_d_id"), text, 0, where);
    // The limit counts characters: 18 letters pass although the Cyrillic ones take two bytes each
    // in UTF-8.
    EXPECT_EQ(OrderColumn(QStringLiteral("contr_d_id")), nineteen.left(18));
    // An empty text writes nothing, so the column still holds the previous value afterwards.
    StoreTextToField(QString(), QStringLiteral("orders"), QStringLiteral("contr_d_id"), text, 0, where);
    EXPECT_EQ(OrderColumn(QStringLiteral("contr_d_id")), nineteen.left(18));
}

// A bound value carries its line breaks: a text keeps them as the file has them.
TEST_F(NodeFieldUpdater, StoredTextsKeepTheirLineBreaks)
{
    // Both kinds of line break stand in one text, so a conversion in either direction would show.
    const QString lines = QStringLiteral("первая\nвторая\r\nтретья");
    QString text;
    StoreTextToField(lines, QStringLiteral("orders"), QStringLiteral("description"), text, 0, where);
    EXPECT_EQ(OrderColumn(QStringLiteral("description")), lines);
    // The fixture's document has no such node. Adding one is harmless to other tests, since each
    // has its own copy of the document.
    const xmlNodePtr node = doc.AppendChild(doc.Root(), QStringLiteral("note"), QStringLiteral("a\nb"));
    ASSERT_TRUE(node);
    StoreNodeTextToField(doc, nullptr, QStringLiteral("note"), text, 10, where, QStringLiteral("description"),
                         QStringLiteral("orders"));
    EXPECT_EQ(OrderColumn(QStringLiteral("description")), QStringLiteral("a\nb"));
}

// Both translations compare the case exactly and give an empty text for anything they don't know.
// Neither accepts its own output as input: "Y" is not a Yes/No text, and "Yes" is not a Y/N flag.
TEST(NodeFieldYesNo, FlagsTranslateExactlyOneWayAndTheOther)
{
    const std::pair<const char*, const char*> toYN[] = {{"Yes", "Y"}, {"No", "N"}, {"yes", ""}, {"Y", ""}, {"", ""}};
    for (const auto& [text, yn] : toYN) {
        // The old content must be replaced even when the flag is unknown, otherwise a caller would
        // go on with a value from an earlier call.
        QString result = QStringLiteral("stale");
        YesNoToYN(QLatin1String(text), result);
        EXPECT_EQ(result, QLatin1String(yn)) << text;
    }
    const std::pair<const char*, const char*> toYesNo[] = {{"Y", "Yes"}, {"N", "No"}, {"y", ""}, {"Yes", ""}};
    for (const auto& [yn, text] : toYesNo) {
        QString result = QStringLiteral("stale");
        YNToYesNo(QLatin1String(yn), result);
        EXPECT_EQ(result, QLatin1String(text)) << yn;
    }
}

// A number text that is no number fails in the database, with its SQLSTATE.
class NodeFieldUpdaterErrors : public DocumentsTest
{
};

TEST_F(NodeFieldUpdaterErrors, ANumberThatIsNoNumberFailsInTheDatabase)
{
    const int order = AddDocument(QStringLiteral("ORDER"));
    Exec(QStringLiteral("insert into orders (doc_id) values (%1)").arg(order));
    TXMLDocHelper doc;
    doc.LoadFromString(QStringLiteral("<ORDER><CREATED_BY>12x</CREATED_BY></ORDER>"));
    TDBUpdater updater(doc, QStringLiteral("where doc_id=%1").arg(order), QStringLiteral("orders"), doc.Root());
    // The updater takes "12x" without complaint even as a number, so it is the server that rejects
    // it when the update runs.
    updater.AddNodeField(QStringLiteral("CREATED_BY"), QStringLiteral("created_by"), -1, nvkNumber);
    // The exception is caught by hand because its SQLSTATE has to be read, which EXPECT_THROW does
    // not allow.
    try {
        updater.Execute();
        FAIL() << "no error";
    } catch (const ESqlError& e) {
        // 22P02 is PostgreSQL's code for a text that can't be read as the type of its column.
        EXPECT_EQ(e.SqlState(), QStringLiteral("22P02"));
    }
}

} // namespace

/*
 * Exercises the navigation, editing and conversion rules of TDataSet without a database.
 * MemoryDataSet supplies the rows when opened and records what the base class hands over for
 * posting and deletion, so a test can look at both the visible state and the change that would be
 * written. The PeopleDataSet fixture opens three rows that many tests walk, edit and search.
 * Definitions and rows have to be set before Open, because InternalOpen copies them in at that
 * moment. Tables of cases cover Locate and the conversion of values to their field's type.
 */
#include "core/text/Bcd.h"
#include "core/data/DataSet.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

namespace {

// A dataset filled from a table given in the test; it records what it is asked to write.
class MemoryDataSet : public TDataSet
{
public:
    std::vector<TFieldDef> defs;
    std::vector<QVector<QVariant>> rows;
    // Changes in the order they were posted; a post that fails leaves nothing here.
    std::vector<TRowChange> posted;
    // The full values of each deleted row, as they were handed to InternalDelete.
    std::vector<QVector<QVariant>> deleted;
    // When set, InternalPost throws before recording, as a server refusing the row would.
    bool failPost = false;

    using TDataSet::ConvertForField;

protected:
    // The fields are defined before the rows are appended, as the rows' values are given in field
    // order.
    void InternalOpen() override
    {
        DefineFields(defs);
        for (const auto& r : rows)
            AppendRow(r);
    }
    void InternalPost(TRowChange& change) override
    {
        if (failPost)
            throw EDatabaseError(QStringLiteral("отказ"));
        posted.push_back(change);
    }
    void InternalDelete(const QVector<QVariant>& values) override { deleted.push_back(values); }
};

TFieldDef Def(const char* name, TFieldType type)
{
    TFieldDef d;
    d.name = QString::fromUtf8(name);
    d.type = type;
    return d;
}

// Three people: id, name, amount, born.
class PeopleDataSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.defs = {Def("id", ftInteger), Def("name", ftString), Def("amount", ftBCD), Def("born", ftDate)};
        // The rows differ on purpose: a mixed-case name with Ё, a Latin name with a negative
        // amount and no birth date, and a Cyrillic name with no amount. The NULL and
        // case-insensitive searches depend on these differences.
        ds.rows = {
            {1, QStringLiteral("Ёлкин"), QStringLiteral("10.5"), QDate(1980, 1, 2)},
            {2, QStringLiteral("ivanov"), QStringLiteral("-3"), QVariant()},
            {3, QStringLiteral("Иванов"), QVariant(), QDate(1990, 12, 31)},
        };
        ds.Open();
    }
    int Id() const { return ds.FieldByName(QStringLiteral("id")).AsInteger(); }

    MemoryDataSet ds;
};

TEST_F(PeopleDataSet, NavigatesBothWaysWithEofAndBof)
{
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(Id(), 1);
    ds.Next();
    // Two steps reach the third row, but Eof is still false there. It turns true when a further
    // Next finds nowhere to go.
    ds.Next();
    EXPECT_EQ(Id(), 3);
    EXPECT_FALSE(ds.Eof());
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(Id(), 3) << "Eof keeps the last row current";
    // The third row stayed current at Eof, so one step back lands on the second.
    ds.Prior();
    EXPECT_EQ(Id(), 2);
    EXPECT_FALSE(ds.Eof());
    // The first of these steps reaches row 1 and the second cannot move, which is what sets Bof.
    ds.Prior();
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(Id(), 1);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 3);
    // MoveBy returns the distance really moved: from record 3 a request for -5 can go back two
    // rows, so the result is -2 and Bof is set.
    EXPECT_EQ(ds.MoveBy(-5), -2);
    EXPECT_TRUE(ds.Bof());
    ds.SetRecNo(2);
    EXPECT_EQ(Id(), 2);

    int visited = 0;
    // The usual loop over a dataset visits the last row too, because Eof is not yet set on
    // arriving there.
    for (ds.First(); !ds.Eof(); ds.Next())
        ++visited;
    EXPECT_EQ(visited, 3);
}

TEST(DataSet, EmptyDataSetIsAtBothEnds)
{
    MemoryDataSet ds;
    ds.defs = {Def("id", ftInteger)};
    ds.Open();
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.IsEmpty());
    // Record numbers start at 1, so 0 stands for no current row, and a field read in that state is
    // NULL instead of an error.
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("id")).IsNull());
    EXPECT_THROW(ds.Delete(), EDatabaseError);
    ds.Edit();
    EXPECT_EQ(ds.State(), dsInsert) << "Edit of an empty dataset inserts";
}

TEST(DataSet, FieldNamesAreMadeUnique)
{
    MemoryDataSet ds;
    // Names are compared ignoring case. ID clashes with id and becomes ID_1, the empty name takes
    // its position as COLUMN3, and id_1 then clashes with the ID_1 just made and becomes id_1_1.
    ds.defs = {Def("id", ftInteger), Def("ID", ftInteger), Def("", ftString), Def("id_1", ftInteger)};
    ds.Open();
    EXPECT_EQ(ds.FieldNames(),
              (QStringList{QStringLiteral("id"), QStringLiteral("ID_1"), QStringLiteral("COLUMN3"),
                           QStringLiteral("id_1_1")}));
    EXPECT_EQ(&ds.FieldByName(QStringLiteral("Id")), &ds.Fields(0)) << "names compare ignoring case";
    try {
        ds.FieldByName(QStringLiteral("nope"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Поле 'nope' не найдено"));
    }
}

TEST_F(PeopleDataSet, WritingOutsideAnEditStateIsRefused)
{
    try {
        ds.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("x"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Набор данных не находится в режиме редактирования или вставки"));
    }
    // Once closed, even plain navigation is refused with an exception.
    ds.Close();
    EXPECT_THROW(ds.First(), EDatabaseError);
}

TEST_F(PeopleDataSet, EditPostsTheChangedFieldsAndOldValues)
{
    ds.Next();
    ds.Edit();
    // The decimal is normalised when it is set: 7.250 is held and posted as 7.25, while OldValue
    // still gives -3.
    ds.FieldByName(QStringLiteral("amount")).SetAsString(QStringLiteral("7.250"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("amount")).OldValue(), QVariant(QStringLiteral("-3")));
    EXPECT_TRUE(ds.Modified());
    ds.Post();
    ASSERT_EQ(ds.posted.size(), 1u);
    const TRowChange& c = ds.posted[0];
    EXPECT_FALSE(c.inserting);
    // The flags follow field order, so just the third, amount, is marked as changed.
    EXPECT_EQ(c.changed, (QVector<bool>{false, false, true, false}));
    EXPECT_EQ(c.oldValues[2], QVariant(QStringLiteral("-3")));
    EXPECT_EQ(c.values[2], QVariant(QStringLiteral("7.25")));
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("amount")).AsString(), QStringLiteral("7.25"));
}

TEST_F(PeopleDataSet, FailedPostKeepsTheEditAndItsValues)
{
    ds.Edit();
    ds.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Петров"));
    // The refusal must leave the user's input in place: the state stays dsEdit and the typed name
    // is still there until Cancel brings back the original.
    ds.failPost = true;
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Петров"));
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Ёлкин"));
}

TEST_F(PeopleDataSet, InsertCancelReturnsToThePreviousRow)
{
    ds.Next();
    // The new row takes position 2 and pushes the former second row down. Cancel removes it and
    // the row with id 2 is current again.
    ds.Insert();
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.RecNo(), 2) << "a row is inserted before the current one";
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("id")).IsNull());
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(Id(), 2);

    ds.Append();
    ds.FieldByName(QStringLiteral("id")).SetAsInteger(4);
    ds.Next(); // scrolling posts the new row
    EXPECT_EQ(ds.State(), dsBrowse);
    ASSERT_EQ(ds.posted.size(), 1u);
    EXPECT_TRUE(ds.posted[0].inserting);
    EXPECT_EQ(ds.RecordCount(), 4);
    ds.Last();
    EXPECT_EQ(Id(), 4);

    ds.Append();
    // An untouched new row is dropped when scrolling, not posted, so the record count stays 4 and
    // the list of posts still holds one entry.
    ds.Next(); // nothing typed: the empty row goes away
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.posted.size(), 1u);
}

TEST_F(PeopleDataSet, DeleteMovesToTheNextRowAndEmptiesInALoop)
{
    ds.Next();
    ds.Delete();
    EXPECT_EQ(Id(), 3);
    ASSERT_EQ(ds.deleted.size(), 1u);
    EXPECT_EQ(ds.deleted[0][0], QVariant(2));
    // Row 3 was the last one, so there is no next row and row 1 becomes current.
    ds.Delete();
    EXPECT_EQ(Id(), 1) << "after the last row the row before becomes current";
    // Deleting already brings up another row, so the loop calls no Next. One row is left here; its
    // removal empties the dataset, which sets Eof and ends the loop.
    while (!ds.Eof())
        ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.deleted.size(), 3u);
}

TEST_F(PeopleDataSet, BookmarksSurviveInsertsAndDeletes)
{
    ds.Last();
    // A bookmark follows its row, not a position. The row with id 3 goes from position 3 to 2
    // after the delete and back to 3 after the insert, and the bookmark still finds it.
    const TBookmark third = ds.GetBookmark();
    ds.First();
    ds.Delete();
    ds.Insert();
    ds.FieldByName(QStringLiteral("id")).SetAsInteger(9);
    ds.Post();
    ds.GotoBookmark(third);
    EXPECT_EQ(Id(), 3);
    ds.Delete();
    // Once its own row is deleted the bookmark is invalid, and going to it throws instead of
    // landing on a neighbour.
    EXPECT_FALSE(ds.BookmarkValid(third));
    EXPECT_THROW(ds.GotoBookmark(third), EDatabaseError);
}

struct LocateCase
{
    const char* name;
    const char* fields;
    QVariant values;
    // Flags that can be combined with |; 0 asks for an exact match of the whole value, case
    // included.
    TLocateOptions options;
    int expectedId; // 0: not found
};

TEST_F(PeopleDataSet, LocateFindsByTextNumberAndDate)
{
    // Decimals match by value, so 10.50 finds the stored 10.5 and the integer -3 finds the text
    // -3. A NULL key finds the row whose amount is NULL. With several fields, separated by
    // semicolons, all the values must match, and a key that cannot be converted counts as not
    // found without an exception.
    const LocateCase cases[] = {
        {"Cyrillic exact", "name", QStringLiteral("Иванов"), 0, 3},
        {"Cyrillic other case", "name", QStringLiteral("иванов"), 0, 0},
        {"Cyrillic ignoring case", "name", QStringLiteral("иВАНОВ"), loCaseInsensitive, 3},
        {"Latin ignoring case", "name", QStringLiteral("IVANOV"), loCaseInsensitive, 2},
        {"yo ignoring case", "name", QStringLiteral("ЁЛКИН"), loCaseInsensitive, 1},
        {"prefix", "name", QStringLiteral("Ив"), loPartialKey, 3},
        {"prefix ignoring case", "name", QStringLiteral("iv"), loPartialKey | loCaseInsensitive, 2},
        {"not a prefix", "name", QStringLiteral("ванов"), loPartialKey | loCaseInsensitive, 0},
        {"decimal by value", "amount", QStringLiteral("10.50"), 0, 1},
        {"decimal from integer", "amount", -3, 0, 2},
        {"NULL key", "amount", QVariant(), 0, 3},
        {"date", "born", QDate(1990, 12, 31), 0, 3},
        {"two fields", "id;name", QVariantList{2, QStringLiteral("ivanov")}, 0, 2},
        {"two fields, one differs", "id;name", QVariantList{3, QStringLiteral("ivanov")}, 0, 0},
        {"number that is not a number", "id", QStringLiteral("x"), 0, 0},
    };
    for (const auto& c : cases) {
        // Each search starts from record 2. A hit on id 1 shows that rows before the current one
        // are searched too, and a miss must leave id 2 current.
        ds.SetRecNo(2);
        const bool found = ds.Locate(QString::fromLatin1(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.expectedId != 0) << c.name;
        EXPECT_EQ(Id(), c.expectedId != 0 ? c.expectedId : 2) << c.name << ": the current row";
    }
}

TEST_F(PeopleDataSet, EventsFireAndBeforePostCanStopThePost)
{
    int scrolls = 0;
    // Next goes to row 2 and Last to row 3, so each of the two moves reports once.
    ds.AfterScroll = [&](TDataSet&) { ++scrolls; };
    ds.Next();
    ds.Last();
    EXPECT_EQ(scrolls, 2);

    ds.OnNewRecord = [](TDataSet& d) { d.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("новый")); };
    // Throwing EAbort from BeforePost stops the post before InternalPost is reached: the row stays
    // in insert state and nothing is recorded. Here id was left NULL, which triggers it.
    ds.BeforePost = [](TDataSet& d) {
        if (d.FieldByName(QStringLiteral("id")).IsNull())
            throw EAbort(QString());
    };
    ds.Append();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("новый"));
    EXPECT_THROW(ds.Post(), EAbort);
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_TRUE(ds.posted.empty());
}

struct ConvertCase
{
    const char* name;
    TFieldType type;
    QVariant value;
    QVariant expected; // invalid: NULL
};

TEST(DataSet, ValuesTakeTheFormOfTheirField)
{
    // An empty string becomes NULL for varchar, char, decimal and date fields but stays an empty
    // value in a memo, and an empty blob is kept as well. Decimals are carried as text, so the
    // 36-digit value keeps digits that a double would lose. The double 2.5 becomes the integer 3,
    // and the letter я becomes its two UTF-8 bytes D1 8F.
    const ConvertCase cases[] = {
        {"empty varchar", ftString, QStringLiteral(""), QVariant()},
        {"empty char", ftFixedChar, QStringLiteral(""), QVariant()},
        {"blank varchar kept", ftString, QStringLiteral(" "), QStringLiteral(" ")},
        {"empty memo kept", ftMemo, QStringLiteral(""), QStringLiteral("")},
        {"integer from text", ftInteger, QStringLiteral(" 42 "), 42},
        {"integer from double", ftInteger, 2.5, 3},
        {"large integer", ftLargeint, QStringLiteral("9000000000"), qint64(9000000000LL)},
        {"decimal trailing zeros", ftBCD, QStringLiteral("12.3400"), QStringLiteral("12.34")},
        {"decimal 38 digits", ftBCD, QStringLiteral("12345678901234567890.1234567890123456"),
         QStringLiteral("12345678901234567890.1234567890123456")},
        {"decimal from Bcd", ftBCD, QVariant::fromValue(TBcd::parse(QStringLiteral("-0.07"))), QStringLiteral("-0.07")},
        {"decimal empty", ftBCD, QStringLiteral(""), QVariant()},
        {"date from date-time", ftDate, QDateTime(QDate(2024, 3, 1), QTime(10, 0)), QDate(2024, 3, 1)},
        {"date from Russian text", ftDate, QStringLiteral("01.03.2024"), QDate(2024, 3, 1)},
        {"empty date", ftDate, QDate(), QVariant()},
        {"empty date text", ftDateTime, QStringLiteral(""), QVariant()},
        {"date-time from ISO text", ftDateTime, QStringLiteral("2024-03-01 10:11:12"),
         QDateTime(QDate(2024, 3, 1), QTime(10, 11, 12))},
        {"boolean from text", ftBoolean, QStringLiteral("True"), true},
        {"blob from text", ftBlob, QStringLiteral("я"), QByteArray("\xd1\x8f")},
        {"empty blob is not NULL", ftBlob, QByteArray(""), QByteArray("")},
    };
    for (const auto& c : cases) {
        MemoryDataSet ds;
        // Switched on before opening; the expected NULL for empty varchar and char values is
        // checked under this setting.
        ds.SetEmptyStringAsNull(true);
        ds.defs = {Def("f", c.type)};
        ds.Open();
        const QVariant v = ds.ConvertForField(ds.Fields(0), c.value);
        EXPECT_EQ(v.isValid(), c.expected.isValid()) << c.name;
        if (c.expected.isValid()) {
            EXPECT_EQ(v, c.expected) << c.name;
            // QVariant compares numbers of different types by value, so an int 42 equals a qint64
            // 42. The type is therefore checked separately.
            EXPECT_EQ(v.metaType(), c.expected.metaType()) << c.name;
        }
    }
}

TEST(DataSet, ValuesThatDoNotFitRaiseConversionErrors)
{
    // The expected member is left empty because the conversion must throw. 3000000000 is above the
    // 32-bit maximum of 2147483647, 1e5 is refused for its exponent form, and January has no day
    // 32.
    const ConvertCase cases[] = {
        {"integer", ftInteger, QStringLiteral("12a"), {}},
        {"integer out of range", ftInteger, QStringLiteral("3000000000"), {}},
        {"decimal", ftBCD, QStringLiteral("1e5"), {}},
        {"date", ftDate, QStringLiteral("32.01.2024"), {}},
        {"boolean", ftBoolean, QStringLiteral("maybe"), {}},
    };
    for (const auto& c : cases) {
        MemoryDataSet ds;
        ds.defs = {Def("f", c.type)};
        ds.Open();
        EXPECT_THROW(ds.ConvertForField(ds.Fields(0), c.value), EConvertError) << c.name;
    }
}

TEST(DataSet, ReadOnlyDataSetRefusesEdits)
{
    MemoryDataSet ds;
    ds.defs = {Def("id", ftInteger)};
    ds.rows = {{1}};
    // Opening and reading a read-only dataset is allowed; Edit, Append and Delete each throw.
    ds.SetReadOnly(true);
    ds.Open();
    EXPECT_THROW(ds.Edit(), EDatabaseError);
    EXPECT_THROW(ds.Append(), EDatabaseError);
    EXPECT_THROW(ds.Delete(), EDatabaseError);
}

} // namespace

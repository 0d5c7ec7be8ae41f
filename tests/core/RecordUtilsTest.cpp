/*
 * Checks routines that copy and compare dataset rows, turn rows into variant arrays and back, and
 * pick or format values, texts and dates. Most row tests build in-memory datasets from field
 * definitions and literal rows, call one routine, then look at the field values, the dataset state
 * and the list of fields written. That list exists once the row is posted, so a test checks the
 * state first and asks for the written fields afterwards. The value and date tests need no dataset
 * and compare results directly, error texts included.
 */
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/RecordUtils.h"

#include "ErrorOf.h"
#include "MemDataSet.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QObject>

namespace {

// Rows given in the test; posted rows are recorded.
class RowsDataSet : public MemDataSet
{
public:
    using MemDataSet::MemDataSet;
    // Changes in the order they were posted; Written() reads the last one.
    std::vector<TRowChange> posted;

    // Reads the field from the current row, so after an unposted edit it gives the pending value.
    QVariant V(const char* name) const { return FieldByName(QString::fromUtf8(name)).Value(); }
    // The names of the fields written since the edit began.
    QStringList Written()
    {
        // The post has to come first: it is what makes InternalPost append the change read below.
        // Call this with a row in edit or insert, since back() on an empty vector is undefined.
        // Check State() before this call, because posting finishes the edit.
        Post();
        QStringList names;
        const TRowChange& c = posted.back();
        // The flags go by field position, so names come out in the dataset's field order and the
        // expected lists must be written in that order.
        for (int i = 0; i < c.changed.size(); ++i)
            if (c.changed[i])
                names << Fields(i).FieldName();
        return names;
    }

protected:
    // Keeps a copy of the change, so it stays readable after the post has finished.
    void InternalPost(TRowChange& change) override { posted.push_back(change); }
    void InternalDelete(const QVector<QVariant>&) override {}
};

// Sets the name and type; the other members of TFieldDef keep their defaults, so text fields get
// no explicit length.
TFieldDef Def_RecordUtilsTest(const char* name, TFieldType type)
{
    TFieldDef d;
    d.name = QString::fromUtf8(name);
    d.type = type;
    return d;
}

// Decodes as UTF-8 explicitly, because many literals here are Cyrillic.
QString S_RecordUtilsTest(const char* text)
{
    return QString::fromUtf8(text);
}

// The order id, name, amount, born matters: Person() fills values by these positions, and the
// variant array tests address the fields the same way.
std::vector<TFieldDef> PersonDefs()
{
    return {Def_RecordUtilsTest("id", ftInteger), Def_RecordUtilsTest("name", ftString), Def_RecordUtilsTest("amount", ftFloat), Def_RecordUtilsTest("born", ftDate)};
}

// Arguments left out become invalid QVariants, which the datasets here treat as NULL.
QVector<QVariant> Person(int id, const QVariant& name, const QVariant& amount = QVariant(),
                         const QVariant& born = QVariant())
{
    return {id, name, amount, born};
}

// --- copying rows --------------------------------------------------------------------

TEST(CopyRecord, RowsThatAgreeWriteNothingButLeaveTheDestinationInEdit)
{
    // Both rows match in all four fields, so the copy reports false. The edit is opened all the
    // same, so a caller must still post or cancel after a false result. VarArrayToRecord differs
    // here: with equal values it stays in browse.
    RowsDataSet dst(PersonDefs(), {Person(1, S_RecordUtilsTest("Ёлкин"), 2.5, QDate(1980, 1, 2))});
    RowsDataSet src(PersonDefs(), {Person(1, S_RecordUtilsTest("Ёлкин"), 2.5, QDate(1980, 1, 2))});
    EXPECT_FALSE(CopyRecord(dst, src, false));
    EXPECT_EQ(dst.State(), dsEdit);
    EXPECT_FALSE(dst.Modified());
}

TEST(CopyRecord, ByNameCopiesSameNamedFieldsAndNulls)
{
    // The destination has another field order, an extra field and no born, so a match by position
    // would give other results. Its amount starts at 7.0 to show that the NULL from the source
    // overwrites it.
    RowsDataSet dst({Def_RecordUtilsTest("name", ftString), Def_RecordUtilsTest("extra", ftString), Def_RecordUtilsTest("amount", ftFloat), Def_RecordUtilsTest("id", ftInteger)},
                    {{S_RecordUtilsTest("старое"), S_RecordUtilsTest("своё"), 7.0, 1}});
    RowsDataSet src(PersonDefs(), {Person(1, S_RecordUtilsTest("новое"), QVariant())});
    EXPECT_TRUE(CopyRecord(dst, src, false));
    EXPECT_EQ(dst.V("name"), S_RecordUtilsTest("новое"));
    EXPECT_TRUE(dst.FieldByName(S_RecordUtilsTest("amount")).IsNull()) << "a NULL source makes the destination NULL";
    EXPECT_EQ(dst.V("extra"), S_RecordUtilsTest("своё")) << "a field the source lacks is passed over";
    // id is 1 on both sides and therefore is not written, although both rows have the field.
    EXPECT_EQ(dst.Written(), (QStringList{S_RecordUtilsTest("name"), S_RecordUtilsTest("amount")}));
}

TEST(CopyRecord, ByPositionPairsFieldsUpToTheShorterListRegardlessOfNames)
{
    // Three fields face two, so two pairs are copied: p into a and q into b. The third field, c,
    // has no partner and keeps its value.
    RowsDataSet dst({Def_RecordUtilsTest("a", ftString), Def_RecordUtilsTest("b", ftInteger), Def_RecordUtilsTest("c", ftString)}, {{S_RecordUtilsTest("x"), 1, S_RecordUtilsTest("keep")}});
    RowsDataSet src({Def_RecordUtilsTest("p", ftString), Def_RecordUtilsTest("q", ftInteger)}, {{S_RecordUtilsTest("y"), 2}});
    EXPECT_TRUE(CopyRecord(dst, src, true));
    EXPECT_EQ(dst.V("a"), S_RecordUtilsTest("y"));
    EXPECT_EQ(dst.V("b"), 2);
    EXPECT_EQ(dst.V("c"), S_RecordUtilsTest("keep"));
}

TEST(CopyRecord, NamesToSkipAreComparedInLowerCase)
{
    // Both name and amount differ. With name skipped, the change of amount from 1.0 to 2.0 is what
    // makes the result true.
    RowsDataSet dst(PersonDefs(), {Person(1, S_RecordUtilsTest("старое"), 1.0)});
    RowsDataSet src(PersonDefs(), {Person(1, S_RecordUtilsTest("новое"), 2.0)});
    EXPECT_TRUE(CopyRecordEx(dst, src, {S_RecordUtilsTest("NAME")}, false, false));
    EXPECT_EQ(dst.V("name"), S_RecordUtilsTest("старое"));
    EXPECT_EQ(dst.V("amount"), 2.0);
}

TEST(CopyRecord, BlobsCountAsDifferentOnlyWhenTheirContentsDiffer)
{
    const std::vector<TFieldDef> defs{Def_RecordUtilsTest("id", ftInteger), Def_RecordUtilsTest("body", ftBlob)};
    // dst and same hold equal bytes in separately built arrays, so equality has to come from the
    // contents.
    RowsDataSet dst(defs, {{1, QByteArray("PK\x03\x04")}});
    RowsDataSet same(defs, {{1, QByteArray("PK\x03\x04")}});
    RowsDataSet other(defs, {{1, QByteArray("другое")}});
    EXPECT_FALSE(CopyRecord(dst, same, false));
    // CompareRecordMapped answers true for rows that differ, so false here means equal.
    EXPECT_FALSE(CompareRecordMapped(dst, same, {}, {}, false));
    EXPECT_TRUE(CopyRecord(dst, other, false));
    EXPECT_EQ(dst.V("body").toByteArray(), QByteArray("другое"));
}

TEST(CopyRecordMapped, MapCopiesEachWayAndEmptyTextsCountAsEqual)
{
    // The two layouts share just the name id; the other fields can meet only through the map.
    const std::vector<TFieldDef> dstDefs{Def_RecordUtilsTest("id", ftInteger), Def_RecordUtilsTest("kod", ftString), Def_RecordUtilsTest("note", ftString)};
    const std::vector<TFieldDef> srcDefs{Def_RecordUtilsTest("id", ftInteger), Def_RecordUtilsTest("code", ftString), Def_RecordUtilsTest("remark", ftString)};
    {
        // Two mapped pairs, one real difference: kod goes from A to B, while note is NULL against
        // an empty remark and is left unwritten.
        RowsDataSet dst(dstDefs, {{1, S_RecordUtilsTest("A"), QVariant()}});
        RowsDataSet src(srcDefs, {{1, S_RecordUtilsTest("B"), S_RecordUtilsTest("")}});
        EXPECT_TRUE(CopyRecordMapped(dst, src, {S_RecordUtilsTest("code=kod"), S_RecordUtilsTest("remark=note")}, {}, false, false));
        EXPECT_EQ(dst.V("kod"), S_RecordUtilsTest("B"));
        EXPECT_EQ(dst.Written(), QStringList{S_RecordUtilsTest("kod")}) << "NULL and an empty text count as equal";
    }
    {
        // Reverse: the map's right side names the source field.
        RowsDataSet dst(srcDefs, {{1, S_RecordUtilsTest("A"), S_RecordUtilsTest("x")}});
        // The datasets have swapped layouts while the map text stays the same. The true flag makes
        // the entry read from kod into code, so one map serves both directions.
        RowsDataSet src(dstDefs, {{1, S_RecordUtilsTest("C"), S_RecordUtilsTest("x")}});
        EXPECT_TRUE(CopyRecordMapped(dst, src, {S_RecordUtilsTest("code=kod")}, {}, true, false));
        EXPECT_EQ(dst.V("code"), S_RecordUtilsTest("C"));
    }
    {
        // The ids agree, so code=kod is the one possible difference. The skip list names the left
        // side of the entry in capitals, which is enough to drop the whole entry and give false.
        RowsDataSet dst(dstDefs, {{1, S_RecordUtilsTest("A"), QVariant()}});
        RowsDataSet src(srcDefs, {{1, S_RecordUtilsTest("B"), QVariant()}});
        EXPECT_FALSE(CopyRecordMapped(dst, src, {S_RecordUtilsTest("code=kod")}, {S_RecordUtilsTest("CODE")}, false, false))
            << "a map entry whose name is skipped is not applied";
        EXPECT_EQ(dst.V("kod"), S_RecordUtilsTest("A"));
    }
}

TEST(CopyRecordMapped, CompareOnlyAnswersTrueAndChangesNeitherRow)
{
    const std::vector<TFieldDef> dstDefs{Def_RecordUtilsTest("id", ftInteger), Def_RecordUtilsTest("kod", ftString)};
    const std::vector<TFieldDef> srcDefs{Def_RecordUtilsTest("id", ftInteger), Def_RecordUtilsTest("code", ftString)};
    // Both the shared id (1 against 2) and the mapped pair (A against B) differ, so a comparison
    // that also wrote would show in either field.
    RowsDataSet dst(dstDefs, {{1, S_RecordUtilsTest("A")}});
    RowsDataSet src(srcDefs, {{2, S_RecordUtilsTest("B")}});
    EXPECT_TRUE(CompareRecordMapped(dst, src, {S_RecordUtilsTest("code=kod")}, {}, false));
    EXPECT_EQ(dst.V("id"), 1);
    EXPECT_EQ(dst.V("kod"), S_RecordUtilsTest("A"));
    EXPECT_EQ(src.V("id"), 2);
    EXPECT_EQ(src.V("code"), S_RecordUtilsTest("B"));
    EXPECT_FALSE(dst.Modified());

    // The id now equals the one in src, which leaves A against B through the map as the sole
    // difference. Without the map, kod and code have no partner by name, the ids 2 and 2 agree,
    // and the result is false.
    RowsDataSet onlyMap(dstDefs, {{2, S_RecordUtilsTest("A")}});
    EXPECT_TRUE(CompareRecordMapped(onlyMap, src, {S_RecordUtilsTest("code=kod")}, {}, false)) << "a difference in the map alone";
    EXPECT_FALSE(CompareRecordMapped(onlyMap, src, {}, {}, false));
}

TEST(CopyDbfRecordToTable, EmptyValuesBecomeNullDatesStayDatesTheRestGoesAsText)
{
    // The names are in capitals here and in lower case in the table, so the fields pair up only if
    // case is ignored.
    RowsDataSet dbf({Def_RecordUtilsTest("NAME", ftString), Def_RecordUtilsTest("AMOUNT", ftFloat), Def_RecordUtilsTest("DOC_DATE", ftDate), Def_RecordUtilsTest("NOTE", ftString),
                     Def_RecordUtilsTest("QTY", ftFloat)},
                    {{S_RecordUtilsTest("Ёлкин"), 12.5, QDate(2024, 2, 29), S_RecordUtilsTest(""), QVariant()}});
    // The types differ from the source on purpose: amount, doc_date and qty each have to take a
    // value from a field of another type.
    RowsDataSet table({Def_RecordUtilsTest("name", ftString), Def_RecordUtilsTest("amount", ftBCD), Def_RecordUtilsTest("doc_date", ftDateTime), Def_RecordUtilsTest("note", ftString),
                       Def_RecordUtilsTest("qty", ftInteger), Def_RecordUtilsTest("own", ftString)},
                      {});
    // The test opens the insert itself before the copy. The values set next are there to be
    // overwritten: note and qty must turn NULL instead of keeping them, while own has no source
    // field and must survive.
    table.Insert();
    table.FieldByName(S_RecordUtilsTest("note")).SetValue(S_RecordUtilsTest("было"));
    table.FieldByName(S_RecordUtilsTest("qty")).SetValue(3);
    table.FieldByName(S_RecordUtilsTest("own")).SetValue(S_RecordUtilsTest("своё"));
    CopyDbfRecordToTable(table, dbf);
    EXPECT_EQ(table.V("name"), S_RecordUtilsTest("Ёлкин"));
    // The number 12.5 arrives as text with a dot as the decimal separator.
    EXPECT_EQ(table.V("amount"), S_RecordUtilsTest("12.5"));
    // A date put into a date-time field reads back as midnight of that day.
    EXPECT_EQ(table.V("doc_date").toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_TRUE(table.FieldByName(S_RecordUtilsTest("note")).IsNull());
    EXPECT_TRUE(table.FieldByName(S_RecordUtilsTest("qty")).IsNull());
    EXPECT_EQ(table.V("own"), S_RecordUtilsTest("своё"));
}

// --- rows and variant arrays -------------------------------------------------------------

TEST(RowArray, HoldsTheValuesThenTheUpperCaseNames)
{
    RowsDataSet ds(PersonDefs(), {Person(7, S_RecordUtilsTest("Ёлкин"), 2.5, QDate(1980, 1, 2))});
    const QVariant row = RecordToVarArray(ds);
    const QVariantList list = row.toList();
    // Four values plus one closing list of names make five. The assert stops the test here on a
    // wrong size, before last() is called on what might be an empty list.
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list.last().toStringList(), (QStringList{S_RecordUtilsTest("ID"), S_RecordUtilsTest("NAME"), S_RecordUtilsTest("AMOUNT"), S_RecordUtilsTest("BORN")}));
    // The lookup goes through the stored capital names, so the caller may use any letter case.
    EXPECT_EQ(GetVarFieldText(row, S_RecordUtilsTest("Name")), S_RecordUtilsTest("Ёлкин"));
    EXPECT_EQ(GetVarFieldText(row, S_RecordUtilsTest("born")), S_RecordUtilsTest("02.01.1980"));
    // The client form carries the same four values without the closing list of names.
    EXPECT_EQ(ClientRecordToVarArray(ds).toList(), list.mid(0, 4));
    try {
        GetVarFieldText(row, S_RecordUtilsTest("absent"));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The message shows the name in capitals, though the caller passed it in lower case.
        EXPECT_EQ(e.message(), S_RecordUtilsTest("GetVarFieldValue:: Поле ABSENT не сохранялось в вариант!"));
    }
}

TEST(VarArrayToRecord, WritesOnlyTheFieldsThatDiffer)
{
    RowsDataSet ds(PersonDefs(), {Person(1, S_RecordUtilsTest("старое"), 2.5, QDate(1980, 1, 2))});
    // This array has five elements for four fields; the closing list of names must not disturb the
    // write.
    const QVariant same = RecordToVarArray(ds);
    VarArrayToRecord(ds, same);
    EXPECT_EQ(ds.State(), dsBrowse) << "nothing differs: no edit";

    // Values go to fields by position. Here id and amount equal the row's, name differs, and the
    // invalid QVariant clears born, so two fields are written.
    VarArrayToRecord(ds, QVariantList{1, S_RecordUtilsTest("новое"), 2.5, QVariant()});
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ds.Written(), (QStringList{S_RecordUtilsTest("name"), S_RecordUtilsTest("born")}));
    EXPECT_TRUE(ds.FieldByName(S_RecordUtilsTest("born")).IsNull());
}

TEST(VarArrayToRecord, TheExceptAndOnlyFormsChooseFieldsByName)
{
    // Against the starting row (1, старое, 2.5, 1980-01-02), id, name and born differ and amount
    // is equal. Whether amount appears among the written fields therefore tells the forms that
    // write everything from those that write differences.
    const QVariantList values{9, S_RecordUtilsTest("новое"), 2.5, QDate(2000, 1, 1)};
    // One routine call with the field names it is expected to write, listed in field order.
    struct Case
    {
        const char* name;
        std::function<void(TDataSet&)> call;
        QStringList written;
    };
    // With id skipped, the first form writes name, amount and born, the equal 2.5 included. The
    // last skips born and also leaves amount out as equal, so id and name remain. The names given
    // to skip or choose match in any letter case.
    const std::vector<Case> cases{
        {"VarArrayToRecordExcept writes equal values too",
         [&](TDataSet& ds) { VarArrayToRecordExcept(ds, values, {S_RecordUtilsTest("ID")}); },
         {S_RecordUtilsTest("name"), S_RecordUtilsTest("amount"), S_RecordUtilsTest("born")}},
        {"VarArrayToRecordAll", [&](TDataSet& ds) { VarArrayToRecordAll(ds, values); },
         {S_RecordUtilsTest("id"), S_RecordUtilsTest("name"), S_RecordUtilsTest("amount"), S_RecordUtilsTest("born")}},
        {"VarArrayToClientRecordFields", [&](TDataSet& ds) { VarArrayToClientRecordFields(ds, values, {S_RecordUtilsTest("Name")}); },
         {S_RecordUtilsTest("name")}},
        {"CopyVarArrayToRecordExcept writes differing values only",
         [&](TDataSet& ds) { CopyVarArrayToRecordExcept(ds, values, {S_RecordUtilsTest("born")}); },
         {S_RecordUtilsTest("id"), S_RecordUtilsTest("name")}},
    };
    for (const Case& c : cases) {
        // A fresh row for each case, so that one case's writes cannot change what counts as
        // different in the next.
        RowsDataSet ds(PersonDefs(), {Person(1, S_RecordUtilsTest("старое"), 2.5, QDate(1980, 1, 2))});
        c.call(ds);
        EXPECT_EQ(ds.State(), dsEdit) << c.name;
        EXPECT_EQ(ds.Written(), c.written) << c.name;
    }
}

TEST(VarArrayToRecord, TooFewValuesRaiseBeforeAnythingIsWritten)
{
    // The row has four fields, while the calls supply two values and one. The first value, 2,
    // differs from the stored id 1, so a partial write would show; browse state means no edit was
    // even opened.
    RowsDataSet ds(PersonDefs(), {Person(1, S_RecordUtilsTest("старое"))});
    EXPECT_THROW(VarArrayToRecord(ds, QVariantList{2, S_RecordUtilsTest("новое")}), EAssertionFailed);
    EXPECT_THROW(VarArrayToRecordAll(ds, QVariantList{2}), EAssertionFailed);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.V("id"), 1);
}

// --- tests on datasets --------------------------------------------------------------------

TEST(DataSetChecks, EmptyNullAndTryEdit)
{
    RowsDataSet empty(PersonDefs(), {});
    RowsDataSet rows(PersonDefs(), {Person(1, QVariant(), QVariant(), QDate(2000, 1, 1))});
    EXPECT_TRUE(IsDataSetEmpty(empty));
    EXPECT_FALSE(IsDataSetEmpty(rows));

    // Clearing id leaves born as the one field with a value, so listing born, in any letter case,
    // makes the rest count as all NULL.
    rows.Edit();
    rows.FieldByName(S_RecordUtilsTest("id")).Clear();
    EXPECT_TRUE(AllFieldsNull(rows, {S_RecordUtilsTest("BORN")})) << "the one non-NULL field is listed";
    EXPECT_FALSE(AllFieldsNull(rows));
    // Drops the cleared id and returns to browse, so that TryEdit below has an edit to open.
    rows.Cancel();

    // True comes back although no edit was opened, so on a dataset that may be empty, true alone
    // does not mean that fields can be written.
    EXPECT_TRUE(TryEdit(empty));
    EXPECT_EQ(empty.State(), dsBrowse) << "an empty dataset is not put into insert";
    EXPECT_TRUE(TryEdit(rows));
    EXPECT_EQ(rows.State(), dsEdit);
    rows.Cancel();
    // A row being inserted is already writable: TryEdit answers true and leaves it in insert.
    rows.Append();
    EXPECT_TRUE(TryEdit(rows));
    EXPECT_EQ(rows.State(), dsInsert);
    rows.Cancel();

    // Set after the cancel, so TryEdit starts from browse and its refusal leaves the state there.
    rows.SetReadOnly(true);
    EXPECT_FALSE(TryEdit(rows));
    EXPECT_EQ(rows.State(), dsBrowse);
}

TEST(DataSetsEqual, ComparesRowByRowWithTheMapAndSkippedNames)
{
    const std::vector<TFieldDef> defs{Def_RecordUtilsTest("id", ftInteger), Def_RecordUtilsTest("name", ftString), Def_RecordUtilsTest("stamp", ftInteger)};
    const std::vector<TFieldDef> other{Def_RecordUtilsTest("id", ftInteger), Def_RecordUtilsTest("title", ftString), Def_RecordUtilsTest("stamp", ftInteger)};
    // The variants below each depart from this pair in one respect: the second row's name, the
    // stamps, the row count or a field name.
    RowsDataSet first(defs, {{1, S_RecordUtilsTest("a"), 10}, {2, S_RecordUtilsTest("b"), 20}});
    RowsDataSet same(defs, {{1, S_RecordUtilsTest("a"), 10}, {2, S_RecordUtilsTest("b"), 20}});
    RowsDataSet secondDiffers(defs, {{1, S_RecordUtilsTest("a"), 10}, {2, S_RecordUtilsTest("B"), 20}});
    RowsDataSet stampDiffers(defs, {{1, S_RecordUtilsTest("a"), 11}, {2, S_RecordUtilsTest("b"), 21}});
    RowsDataSet shorter(defs, {{1, S_RecordUtilsTest("a"), 10}});
    RowsDataSet mapped(other, {{1, S_RecordUtilsTest("a"), 10}, {2, S_RecordUtilsTest("b"), 20}});
    RowsDataSet mappedDiffers(other, {{1, S_RecordUtilsTest("a"), 10}, {2, S_RecordUtilsTest("x"), 20}});

    // first goes through seven comparisons with no rewind in between, so the routine has to start
    // from the first row by itself.
    EXPECT_TRUE(DataSetsEqual(first, same, {}, {}, false));
    EXPECT_FALSE(DataSetsEqual(first, secondDiffers, {}, {}, false));
    EXPECT_FALSE(DataSetsEqual(first, shorter, {}, {}, false));
    EXPECT_FALSE(DataSetsEqual(first, stampDiffers, {}, {}, false));
    // With stamp skipped, 10 against 11 and 20 against 21 no longer count, and the rest of both
    // rows agrees.
    EXPECT_TRUE(DataSetsEqual(first, stampDiffers, {}, {S_RecordUtilsTest("STAMP")}, false));
    // The left name of the entry belongs to the first dataset and the right name to the second
    // when the flag is true.
    EXPECT_TRUE(DataSetsEqual(first, mapped, {S_RecordUtilsTest("name=title")}, {}, true));
    EXPECT_FALSE(DataSetsEqual(first, mappedDiffers, {S_RecordUtilsTest("name=title")}, {}, true));

    // Drops any edit the comparison may have left open, so the moves below read stored rows.
    first.Cancel();
    first.First();
    EXPECT_EQ(first.V("name"), S_RecordUtilsTest("a"));
    first.Next();
    EXPECT_EQ(first.V("name"), S_RecordUtilsTest("b")) << "the comparison changed no value";
}

TEST(FindDifferentField, ComparesTrimmedTextsOfSameNamedFields)
{
    // Padding, field order and letter case differ from b, and id is a number here but text there;
    // none of this may count as a difference. own has no partner in b and is passed over.
    RowsDataSet a({Def_RecordUtilsTest("id", ftInteger), Def_RecordUtilsTest("name", ftString), Def_RecordUtilsTest("city", ftString), Def_RecordUtilsTest("own", ftString)},
                  {{1, S_RecordUtilsTest("Ёлкин  "), S_RecordUtilsTest("Москва"), S_RecordUtilsTest("x")}});
    RowsDataSet b({Def_RecordUtilsTest("CITY", ftString), Def_RecordUtilsTest("NAME", ftString), Def_RecordUtilsTest("ID", ftString)},
                  {{S_RecordUtilsTest("Тверь"), S_RecordUtilsTest(" Ёлкин"), S_RecordUtilsTest("1")}});
    QString field;
    // False means that a difference was found, and field then names it: Москва against Тверь.
    EXPECT_FALSE(FindDifferentField(a, b, {}, field));
    EXPECT_EQ(field, S_RecordUtilsTest("CITY"));
    // Cleared so that a name left from the first call cannot pass for a result of the second.
    field.clear();
    EXPECT_TRUE(FindDifferentField(a, b, {S_RecordUtilsTest("city")}, field));
    EXPECT_TRUE(field.isEmpty());
}

// --- values -------------------------------------------------------------------------------

TEST(ValueRoutines, CaseIIFTakesTheFirstTrueConditionAndComplainsOtherwise)
{
    // Arguments are pairs of condition and value. The second and third conditions are both true,
    // and the earlier one wins.
    EXPECT_EQ(CaseIIF({false, S_RecordUtilsTest("a"), true, S_RecordUtilsTest("b"), true, S_RecordUtilsTest("c")}), S_RecordUtilsTest("b"));
    EXPECT_EQ(CaseIIF({true, 5}), 5);
    // Three arguments are refused although the first pair already matches, so the count is checked
    // before a value is chosen.
    EXPECT_EQ(ErrorOf<mException>([] { CaseIIF({true, 1, false}); }), S_RecordUtilsTest("Число параметров CASEIIF должно быть четно!"));
    // With no true condition there is no silent default: the caller has to close the list with a
    // pair whose condition is true.
    EXPECT_EQ(ErrorOf<mException>([] { CaseIIF({false, 1, false, 2}); }),
              S_RecordUtilsTest("OTHERWise для CaseIIF надо писать в последней паре с True в первом параметре"));
}

TEST(ValueRoutines, RecodeMapsThroughParallelLists)
{
    // The lists pair by index: C stands third in from, so it gives the third value of to, 3. A
    // value that is not found comes back unchanged.
    const QVariantList from{S_RecordUtilsTest("A"), S_RecordUtilsTest("B"), S_RecordUtilsTest("C")};
    const QVariantList to{1, 2, 3};
    EXPECT_EQ(Recode(S_RecordUtilsTest("C"), from, to), 3);
    EXPECT_EQ(Recode(S_RecordUtilsTest("c"), from, to), S_RecordUtilsTest("c")) << "comparison is exact";
    EXPECT_EQ(Recode(S_RecordUtilsTest("Z"), from, to), S_RecordUtilsTest("Z"));
    EXPECT_EQ(RecodeStr(S_RecordUtilsTest("B"), {S_RecordUtilsTest("A"), S_RecordUtilsTest("B")}, {S_RecordUtilsTest("да"), S_RecordUtilsTest("нет")}), S_RecordUtilsTest("нет"));
    EXPECT_EQ(RecodeStr(S_RecordUtilsTest("Q"), {S_RecordUtilsTest("A"), S_RecordUtilsTest("B")}, {S_RecordUtilsTest("да"), S_RecordUtilsTest("нет")}), S_RecordUtilsTest("Q"));
    const QString lengths = S_RecordUtilsTest("Ошибка в программе! Не совпадают длины перекодирующих массивов!");
    // The value 1 is not in the list either, yet the call raises instead of returning it: three
    // keys against one result is an error whatever the value.
    EXPECT_EQ(ErrorOf<mException>([&] { Recode(1, from, {1}); }), lengths);
    EXPECT_EQ(ErrorOf<mException>([] { RecodeStr(S_RecordUtilsTest("A"), {S_RecordUtilsTest("A")}, {}); }), lengths);
}

TEST(ValueRoutines, SmallPickersAndTexts)
{
    EXPECT_EQ(IIFStr(true, S_RecordUtilsTest("да"), S_RecordUtilsTest("нет")), S_RecordUtilsTest("да"));
    EXPECT_EQ(IIFStr(false, S_RecordUtilsTest("да"), S_RecordUtilsTest("нет")), S_RecordUtilsTest("нет"));
    EXPECT_FALSE(IIFBool(true, false, true));
    EXPECT_EQ(IIFVarStr(true, 12, QVariant()), S_RecordUtilsTest("12"));
    EXPECT_EQ(IIFVarStr(false, 12, QVariant()), QString());
    // The number 2 matches the text 2, so values of different types can be equal here; letter case
    // still counts, as the next check shows.
    EXPECT_TRUE(ValueInList(2, {1, S_RecordUtilsTest("2"), 3}));
    EXPECT_FALSE(ValueInList(S_RecordUtilsTest("X"), {S_RecordUtilsTest("x"), S_RecordUtilsTest("Y")}));
    EXPECT_EQ(QuotedList(S_RecordUtilsTest("'"), {S_RecordUtilsTest("A"), S_RecordUtilsTest("B")}), S_RecordUtilsTest("'A', 'B'"));
    EXPECT_EQ(QuotedList(S_RecordUtilsTest("\""), {}), QString());

    struct Cut { const char* text; int n; const char* left; const char* right; };
    // Counts are in characters, not bytes: three give Пор, though each Cyrillic letter takes two
    // bytes in UTF-8. A count beyond the length gives the whole text. The negative row matters
    // because QString::left() returns the whole string for a negative count, while these routines
    // must return an empty one.
    const Cut cuts[] = {
        {"Поручение", 3, "Пор", "ние"},
        {"Поручение", 0, "", ""},
        {"Поручение", -2, "", ""},
        {"abc", 5, "abc", "abc"},
        {"", 2, "", ""},
    };
    for (const Cut& c : cuts) {
        EXPECT_EQ(StrLeft(S_RecordUtilsTest(c.text), c.n), S_RecordUtilsTest(c.left)) << c.text << " " << c.n;
        EXPECT_EQ(StrRight(S_RecordUtilsTest(c.text), c.n), S_RecordUtilsTest(c.right)) << c.text << " " << c.n;
    }

    QObject object;
    // objectName is declared by QObject itself, so a plain object has it. A null object is allowed
    // and simply gives false.
    EXPECT_TRUE(HasProperty(&object, S_RecordUtilsTest("objectName")));
    EXPECT_FALSE(HasProperty(&object, S_RecordUtilsTest("caption")));
    EXPECT_FALSE(HasProperty(nullptr, S_RecordUtilsTest("objectName")));
}

// --- dates ---------------------------------------------------------------------------------

TEST(DateRoutines, QuartersAreCalendarQuarters)
{
    struct Case { QDate date; QDate first; };
    // Dates on both edges of quarters are included: 30 June still belongs to 1 April, while 1 July
    // opens the next quarter.
    const Case cases[] = {
        {QDate(2023, 12, 15), QDate(2023, 10, 1)}, {QDate(2023, 4, 10), QDate(2023, 4, 1)},
        {QDate(2023, 2, 20), QDate(2023, 1, 1)},   {QDate(2023, 3, 31), QDate(2023, 1, 1)},
        {QDate(2024, 6, 30), QDate(2024, 4, 1)},   {QDate(2024, 7, 1), QDate(2024, 7, 1)},
        {QDate(2024, 9, 30), QDate(2024, 7, 1)},   {QDate(2024, 10, 1), QDate(2024, 10, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstDayOfQuarter(c.date), c.first) << c.date.toString(Qt::ISODate).toStdString();

    // Quarterly numbering restarts when this value moves on: exactly on the four quarter days.
    QList<QDate> restarts;
    // Starts from the last quarter of 2023, that is 1 October 2023, so that 1 January 2024 is
    // counted as a restart.
    QDate previous = FirstDayOfQuarter(QDate(2023, 12, 31));
    for (QDate d(2024, 1, 1); d.year() == 2024; d = d.addDays(1)) {
        if (FirstDayOfQuarter(d) != previous)
            restarts << d;
        // Carried from day to day, so a date is recorded just where the value changes, not
        // throughout the quarter.
        previous = FirstDayOfQuarter(d);
    }
    EXPECT_EQ(restarts, (QList<QDate>{QDate(2024, 1, 1), QDate(2024, 4, 1), QDate(2024, 7, 1), QDate(2024, 10, 1)}));
}

TEST(DateRoutines, MonthYearAndNullDates)
{
    // 2024 is a leap year and 2023 is not, so the same month must end on the 29th and on the 28th.
    EXPECT_EQ(LastDayOfMonth(QDate(2024, 2, 10)), QDate(2024, 2, 29));
    EXPECT_EQ(LastDayOfMonth(QDate(2023, 2, 10)), QDate(2023, 2, 28));
    EXPECT_EQ(LastDayOfMonth(QDate(2023, 12, 31)), QDate(2023, 12, 31));
    EXPECT_EQ(FirstDayOfMonth(QDate(2023, 12, 31)), QDate(2023, 12, 1));
    EXPECT_EQ(FirstDayOfYear(QDate(2023, 12, 31)), QDate(2023, 1, 1));
    EXPECT_EQ(YearOfDate(QDate(2015, 8, 31)), 2015);
    // A null date passes through as a null date, and its year is 0, so callers can hand over empty
    // fields without a check.
    EXPECT_FALSE(FirstDayOfQuarter(QDate()).isValid());
    EXPECT_FALSE(LastDayOfMonth(QDate()).isValid());
    EXPECT_EQ(YearOfDate(QDate()), 0);
}

TEST(DateRoutines, FormatDateLongPutsTheMonthInTheGenitive)
{
    // January stands at index 0, hence the m - 1 below.
    const char* months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                            "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    // The day is padded to two digits, so the 5th reads 05.
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(FormatDateLong(QString(), QDate(2014, m, 5)), S_RecordUtilsTest("05 ") + S_RecordUtilsTest(months[m - 1]) + S_RecordUtilsTest(" 2014"));
    EXPECT_EQ(FormatDateLong(QString(), QDate(2015, 8, 31)), S_RecordUtilsTest("31 августа 2015"));
    // The pattern's %s is replaced by the whole date text; an empty pattern gives the bare date.
    EXPECT_EQ(FormatDateLong(S_RecordUtilsTest("от %s г."), QDate(2015, 8, 31)), S_RecordUtilsTest("от 31 августа 2015 г."));
    EXPECT_EQ(FormatDateLong(QString(), QDate()), QString());
}

} // namespace

/*
 * Exercises helpers that give QVariant loosely typed behaviour: searching an array by value,
 * calling methods and properties by name, and casting between plain values, pairs and
 * dictionaries. Pairs and dictionaries travel inside a QVariant, and named calls change that
 * variant in place, so a test alters one and then reads it back through further named calls. Two
 * kinds of emptiness are kept apart throughout: an unassigned variant and a Null. Failures are
 * expected as distinct exception types for a bad cast, an unknown name or argument list, and an
 * index out of range.
 */
#include "core/text/LibVar.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <gtest/gtest.h>

namespace {

// A variant holding nullptr is valid but null, whereas a default QVariant() is invalid; the second
// plays the unassigned value.
const QVariant Null = QVariant::fromValue(nullptr);

// Checking isNull() alone would also accept an unassigned variant, since Qt reports that as null
// too.
bool isNullVariant(const QVariant& v)
{
    return v.isValid() && v.isNull();
}

QVariant S(const char* text)
{
    return QString::fromUtf8(text);
}

struct InArray { const char* name; QVariant value; QVariantList array; bool found; };

TEST(LibVar, VarInArrayUsesVariantEquality)
{
    const QVariantList codes{1, 5, S("7")};
    // When one side is a number, text is compared numerically, so "5.0" matches 5; two texts must
    // match exactly, case included. The value qulonglong(-1) is 18446744073709551615 and must not
    // equal -1. Null and unassigned each match only their own kind in these cases. In the
    // first-match case, "x" is found before it could be compared with 1, which would raise.
    const InArray cases[] = {
        {"number among numbers", 5, codes, true},
        {"text 5 read as a number", S("5"), codes, true},
        {"number 7 against the text 7", 7, codes, true},
        {"absent number", 6, codes, false},
        {"Null without Null", Null, codes, false},
        {"Null with Null", Null, {1, Null}, true},
        {"empty array", 5, {}, false},
        {"double against integer", 5.0, codes, true},
        {"text with a fraction", S("5.0"), codes, true},
        {"64-bit against 32-bit", qlonglong(5), {uint(5)}, true},
        {"negative against unsigned", -1, {qulonglong(-1)}, false},
        {"texts exactly", S("abc"), {S("ABC"), S("abc")}, true},
        {"texts differ in case", S("abc"), {S("ABC")}, false},
        {"unassigned only with unassigned", QVariant(), {0, S("")}, false},
        {"unassigned with unassigned", QVariant(), {QVariant()}, true},
        {"stops at the first match", S("x"), {S("x"), 1}, true},
        {"pair compared by its value", VarPairCreate(QStringLiteral("n"), 5), {1, 5}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VarInArray(c.value, c.array), c.found) << c.name;
}

TEST(LibVar, VarInArrayRaisesForATextThatIsNoNumber)
{
    EXPECT_THROW(VarInArray(S("abc"), {1}), EVariantTypeCastError);
}

// ---------------------------------------------------------------- dictionary

class LibVarDict : public ::testing::Test
{
protected:
    // Each test gets a fresh dictionary that already holds one entry, so the expected counts
    // include "first".
    QVariant dict = SVDictVariantType().Cast(VarPairCreate(QStringLiteral("first"), 1));
};

TEST_F(LibVarDict, AddKeepsTheKeyWhileValueLooksUpItsUpperCase)
{
    // Add stores "abc" as written, but VALUE searches for "ABC" and gives Null for the miss. Once
    // "ABC" is added, the same lookup returns 20, and the count is 3: first, abc and ABC.
    VarProcedure(dict, QStringLiteral("Add"), {S("abc"), 10});
    EXPECT_TRUE(isNullVariant(VarFunction(dict, QStringLiteral("VALUE"), {S("abc")})));
    VarProcedure(dict, QStringLiteral("ADD"), {S("ABC"), 20});
    EXPECT_EQ(VarFunction(dict, QStringLiteral("value"), {S("abc")}), QVariant(20));
    EXPECT_EQ(VarFunction(dict, QStringLiteral("COUNT")), QVariant(qint32(3)));
}

TEST_F(LibVarDict, PropertiesStoreUnderTheUpperCaseName)
{
    // Writing a property upper-cases its name, so any spelling reaches the entry "ABC".
    VarSetProperty(dict, QStringLiteral("abc"), S("x"));
    EXPECT_EQ(VarFunction(dict, QStringLiteral("VALUE"), {S("abc")}), S("x"));
    EXPECT_EQ(VarGetProperty(dict, QStringLiteral("Abc")), S("x"));
    // A key added in lower case cannot be reached as a property.
    VarProcedure(dict, QStringLiteral("ADD"), {S("low"), 1});
    // The property is sought as "LOW" while the stored key is "low". Unlike VALUE, which returns
    // Null for a miss, a property read raises.
    EXPECT_THROW(VarGetProperty(dict, QStringLiteral("low")), EVariantInvalidOpError);
    // Writes over the existing "ABC" entry; the count stays at 3 with first, ABC and low.
    VarSetProperty(dict, QStringLiteral("ABC"), S("y"));
    EXPECT_EQ(VarFunction(dict, QStringLiteral("Count")), QVariant(qint32(3)));
}

TEST_F(LibVarDict, ItemGivesPairsInOrderAndRejectsOtherIndexes)
{
    VarProcedure(dict, QStringLiteral("ADD"), {S("second"), S("два")});
    // Indexes start at 0 and follow the order of adding, and each item comes back as a pair with
    // NAME and VALUE. An index given as the text "0" works as well.
    const QVariant item = VarFunction(dict, QStringLiteral("item"), {1});
    EXPECT_EQ(VarGetProperty(item, QStringLiteral("name")), S("second"));
    EXPECT_EQ(VarGetProperty(item, QStringLiteral("VALUE")), S("два"));
    EXPECT_EQ(VarGetProperty(VarFunction(dict, QStringLiteral("ITEM"), {S("0")}), QStringLiteral("NAME")), S("first"));
    // With two entries the valid indexes are 0 and 1, so these sit just outside either end.
    for (int index : {2, -1})
        EXPECT_THROW(VarFunction(dict, QStringLiteral("ITEM"), {index}), EVariantRangeError) << index;
}

TEST_F(LibVarDict, MissingArgumentsAndUnknownNamesAreNotHandled)
{
    EXPECT_THROW(VarFunction(dict, QStringLiteral("ITEM")), EVariantInvalidOpError);
    EXPECT_THROW(VarFunction(dict, QStringLiteral("VALUE")), EVariantInvalidOpError);
    EXPECT_THROW(VarFunction(dict, QStringLiteral("SUM"), {1}), EVariantInvalidOpError);
    // The number of arguments decides whether a call is recognised: ADD needs exactly a key and a
    // value, so one or three arguments raise. The count at the end confirms that none of the
    // refused calls added anything.
    EXPECT_THROW(VarProcedure(dict, QStringLiteral("ADD"), {S("k")}), EVariantInvalidOpError);
    EXPECT_THROW(VarProcedure(dict, QStringLiteral("ADD"), {S("k"), 1, 2}), EVariantInvalidOpError);
    EXPECT_THROW(VarProcedure(dict, QStringLiteral("REMOVE"), {S("k")}), EVariantInvalidOpError);
    EXPECT_THROW(VarGetProperty(dict, QStringLiteral("absent")), EVariantInvalidOpError);
    QVariant number = 5;
    EXPECT_THROW(VarGetProperty(number, QStringLiteral("NAME")), EVariantInvalidOpError);
    EXPECT_EQ(VarFunction(dict, QStringLiteral("COUNT")), QVariant(qint32(1)));
}

TEST_F(LibVarDict, CastsToOtherTypesThroughTheFirstEntry)
{
    VarProcedure(dict, QStringLiteral("ADD"), {S("second"), 2});
    // Only the first entry's value, 1, takes part in the cast; "second" is ignored.
    EXPECT_EQ(VarAsType(dict, QMetaType::fromType<QString>()), S("1"));
    // A dictionary without entries counts as clear and has no value to convert, so casting it
    // raises.
    const QVariant empty = QVariant::fromValue(TSVDictData());
    EXPECT_TRUE(VarIsClear(empty));
    EXPECT_THROW(VarAsType(empty, QMetaType::fromType<int>()), EVariantTypeCastError);
    const QVariant fromText = VarAsType(S("t"), QMetaType::fromType<TSVDictData>());
    EXPECT_EQ(VarFunction(fromText, QStringLiteral("VALUE"), {S("")}), S("t"));
}

TEST_F(LibVarDict, CopiesAreIndependent)
{
    // Adding to the copy must not reach the original: the counts end as 2 and 1.
    QVariant copy = dict;
    VarProcedure(copy, QStringLiteral("ADD"), {S("more"), 1});
    EXPECT_EQ(VarFunction(dict, QStringLiteral("COUNT")), QVariant(qint32(1)));
    EXPECT_EQ(VarFunction(copy, QStringLiteral("COUNT")), QVariant(qint32(2)));
}

TEST_F(LibVarDict, StreamsOutAndBackIntact)
{
    // The entries cover what streaming could lose: a nested pair, a Null and non-Latin text.
    VarProcedure(dict, QStringLiteral("ADD"), {S("pair"), VarPairCreate(QStringLiteral("n"), 2.5)});
    VarProcedure(dict, QStringLiteral("ADD"), {S("null"), Null});
    VarProcedure(dict, QStringLiteral("ADD"), {S("Ключ"), S("значение")});
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << dict;
    }
    QVariant back;
    QDataStream in(bytes);
    in >> back;
    ASSERT_EQ(in.status(), QDataStream::Ok);
    // The type is asserted first because value<T>() returns a default-constructed object when the
    // variant cannot be converted.
    ASSERT_EQ(back.metaType(), QMetaType::fromType<TSVDictData>());
    const TSVDictData d = back.value<TSVDictData>();
    ASSERT_EQ(d.Count(), 4);
    EXPECT_EQ(d.KeyAt(0), QStringLiteral("first"));
    EXPECT_EQ(d.KeyAt(1), QStringLiteral("pair"));
    EXPECT_EQ(d.ValueAt(1).value<TSVPairData>(), TSVPairData(QStringLiteral("n"), 2.5));
    EXPECT_TRUE(d.ValueAt(2).isValid() && d.ValueAt(2).isNull());
    EXPECT_EQ(d.ValueAt(3), S("значение"));
}

// ---------------------------------------------------------------- pair

TEST(LibVar, PairPropertiesReadAndWrite)
{
    QVariant pair = VarPairCreate(QStringLiteral("n"), 5);
    EXPECT_EQ(VarGetProperty(pair, QStringLiteral("Name")), S("n"));
    EXPECT_EQ(VarGetProperty(pair, QStringLiteral("value")), QVariant(5));
    // The name is always held as text, so the number 12 reads back as "12".
    VarSetProperty(pair, QStringLiteral("NAME"), 12);
    VarSetProperty(pair, QStringLiteral("VALUE"), S("v"));
    EXPECT_EQ(VarGetProperty(pair, QStringLiteral("NAME")), S("12"));
    EXPECT_EQ(VarGetProperty(pair, QStringLiteral("VALUE")), S("v"));
    EXPECT_THROW(VarGetProperty(pair, QStringLiteral("KEY")), EVariantInvalidOpError);
    EXPECT_THROW(VarSetProperty(pair, QStringLiteral("KEY"), 1), EVariantInvalidOpError);
    EXPECT_THROW(VarFunction(pair, QStringLiteral("COUNT")), EVariantInvalidOpError);
}

TEST(LibVar, PairClearnessAndCasts)
{
    // A pair is as clear as its value: unassigned counts as clear, while Null and 0 do not.
    EXPECT_TRUE(VarIsClear(VarPairCreate(QStringLiteral("n"), QVariant())));
    EXPECT_FALSE(VarIsClear(VarPairCreate(QStringLiteral("n"), Null)));
    EXPECT_TRUE(VarIsClear(QVariant()));
    EXPECT_FALSE(VarIsClear(QVariant(0)));
    // A plain value becomes a pair with an empty name. In the other direction the pair's value is
    // converted, so "42" gives 42 and a Null value raises.
    const QVariant cast = VarAsType(7, QMetaType::fromType<TSVPairData>());
    EXPECT_EQ(cast.value<TSVPairData>(), TSVPairData(QString(), 7));
    EXPECT_EQ(VarAsType(VarPairCreate(QStringLiteral("n"), S("42")), QMetaType::fromType<int>()), QVariant(42));
    EXPECT_THROW(VarAsType(VarPairCreate(QStringLiteral("n"), Null), QMetaType::fromType<int>()), EVariantTypeCastError);
    // The pair turns into a single entry, K with 3, and looking up "k" finds it because VALUE
    // upper-cases its argument.
    const QVariant dict = VarAsType(VarPairCreate(QStringLiteral("K"), 3), QMetaType::fromType<TSVDictData>());
    EXPECT_EQ(VarFunction(dict, QStringLiteral("VALUE"), {S("k")}), QVariant(3));
    EXPECT_EQ(VarFunction(dict, QStringLiteral("COUNT")), QVariant(qint32(1)));
}

TEST(LibVar, VarAsTypeConvertsUnassignedButNotNull)
{
    // Unassigned converts to the target type's default, 0 or an empty string, while Null raises
    // just as unreadable text does.
    EXPECT_EQ(VarAsType(QVariant(), QMetaType::fromType<int>()), QVariant(0));
    EXPECT_EQ(VarAsType(QVariant(), QMetaType::fromType<QString>()), QVariant(QString()));
    EXPECT_THROW(VarAsType(Null, QMetaType::fromType<int>()), EVariantTypeCastError);
    EXPECT_THROW(VarAsType(S("x1"), QMetaType::fromType<int>()), EVariantTypeCastError);
    EXPECT_EQ(VarAsType(S("17"), QMetaType::fromType<int>()), QVariant(17));
}

} // namespace

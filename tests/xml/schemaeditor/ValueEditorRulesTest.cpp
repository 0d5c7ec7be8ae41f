/*
 * Checks the rules behind the value editors without any widget: input masks, normalising and limit
 * checks of decimals, character filters for dates and times, and the lists offered for
 * enumerations and references. The decimal tests take their limits from nodes of a loaded schema,
 * while the integer and date tests need no document. The separator is handed to the decimal
 * functions as an argument, so the same cases can be run with a comma and with a dot.
 */
#include "xml/schemaeditor/ValueEditorRules.h"

#include "EditorTestSupport.h"

#include "core/Exceptions.h"

#include <QRegularExpression>

namespace {

// Two accounts and a party carry the three IDs; the ref only points at acc1 and adds none.
const QByteArray Ids = "<account id=\"acc1\"/><account id=\"acc2\"/><party id=\"p1\"/><ref href=\"acc1\"/>";

bool Matches(const QString& mask, const QString& text)
{
    // The mask is anchored at both ends, so it has to match the whole text. Unanchored, "012"
    // would pass on a part of it.
    return QRegularExpression(QRegularExpression::anchoredPattern(mask)).match(text).hasMatch();
}

} // namespace

class DecimalRulesTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        load("values.xsd", Ids);
    }
    const TDataNode& node(const char* name) const { return *find(name)->XsdNode(); }
};

TEST_F(DecimalRulesTest, MaskFollowsLimitsFractionDigitsAndSeparator)
{
    // The limits decide the sign: amount may be negative, positive and range take no minus, and
    // debt, whose values lie below -1, demands one. Fraction digits decide the tail: amount gets
    // {0,2}, the others any number.
    struct Case
    {
        const char* node;
        char separator;
        const char* mask;
    } cases[] = {
        {"amount", ',', "-?(0|[1-9][0-9]*)(\\,[0-9]{0,2})?"},
        {"amount", '.', "-?(0|[1-9][0-9]*)(\\.[0-9]{0,2})?"},
        {"plain", ',', "-?(0|[1-9][0-9]*)(\\,[0-9]*)?"},
        {"positive", ',', "(0|[1-9][0-9]*)(\\,[0-9]*)?"},
        {"debt", '.', "-(0|[1-9][0-9]*)(\\.[0-9]*)?"},
        {"range", ',', "(0|[1-9][0-9]*)(\\,[0-9]*)?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecimalMask(node(c.node), QLatin1Char(c.separator)), QString::fromLatin1(c.mask))
            << c.node << " " << c.separator;

    const QString mask = DecimalMask(node("amount"), QLatin1Char(','));
    EXPECT_TRUE(Matches(mask, QStringLiteral("-12,34")));
    // A trailing separator passes because the digits after it may number zero; CheckDecimal()
    // later turns "5," into "5,00".
    EXPECT_TRUE(Matches(mask, QStringLiteral("5,")));
    EXPECT_FALSE(Matches(mask, QStringLiteral("012")));
    EXPECT_FALSE(Matches(mask, QStringLiteral("1,234")));
    EXPECT_FALSE(Matches(mask, QStringLiteral("1.2")));
    EXPECT_EQ(MaskedEditMaxLength, 100);
}

TEST_F(DecimalRulesTest, NormalisesFractionDigitsAndChecksLimitsWithEitherSeparator)
{
    struct Case
    {
        const char* node;
        const char* input; // written with ",", the same case is run with "."
        const char* text;
        const char* error;
    } cases[] = {
        {"amount", "5", "5,00", ""},
        {"amount", "5,1", "5,10", ""},
        {"amount", "5,", "5,00", ""},
        {"amount", "5,25", "5,25", ""},
        {"plain", "5,10", "5,1", ""},
        {"plain", "5,0", "5", ""},
        {"plain", "50", "50", ""},
        {"plain", "", "", ""},
        {"positive", "0", "0", "Значение 0 должно быть > минимума 0"},
        {"positive", "0,0", "0", "Значение 0 должно быть > минимума 0"},
        {"positive", "0,01", "0,01", ""},
        {"debt", "-1", "-1", "Значение -1 должно быть < максимума -1"},
        {"debt", "-1,5", "-1,5", ""},
        {"range", "0,5", "0,5", "Значение 0,5 должно быть >= минимума 1"},
        {"range", "1", "1", ""},
        {"range", "10,5", "10,5", ""},
        {"range", "10,6", "10,6", "Значение 10,6 должно быть <= максимума 10,5"},
    };
    for (const char separator : {',', '.'}) {
        const TSeparatorScope scope{QLatin1Char(separator)};
        const QChar sep = DecimalSeparator();
        // The inputs, the expected texts and the numbers inside the messages are all written with
        // a comma, so one replacement converts a whole case to the other separator.
        auto withSeparator = [&](const char* text) { return QString::fromUtf8(text).replace(QLatin1Char(','), sep); };
        for (const Case& c : cases) {
            // A node with fixed fraction digits is padded ("5,1" becomes "5,10"), one without them
            // loses trailing zeros of the fraction ("5,10" becomes "5,1", "50" stays). On an error
            // the normalised text is still returned: "0,0" gives "0" along with its message.
            const TDecimalCheck check = CheckDecimal(node(c.node), withSeparator(c.input), sep);
            EXPECT_EQ(check.Text, withSeparator(c.text)) << c.node << " " << c.input << " " << separator;
            EXPECT_EQ(check.Error, withSeparator(c.error)) << c.node << " " << c.input << " " << separator;
        }
    }
}

TEST(IntegerRulesTest, MasksOfTheFiveIntegerTypesAndIDs)
{
    struct Case
    {
        TDataType type;
        const char* accepted;
        const char* refused;
    } cases[] = {
        {dtInteger, "-12", "-0"},
        {dtPositiveInteger, "7", "0"},
        {dtNegativeInteger, "-7", "7"},
        {dtNonNegativeInteger, "0", "-1"},
        {dtNonPositiveInteger, "-3", "3"},
    };
    for (const Case& c : cases) {
        const QString mask = IntegerMask(c.type);
        EXPECT_TRUE(Matches(mask, QString::fromLatin1(c.accepted))) << TypeClassName(c.type).toStdString();
        EXPECT_FALSE(Matches(mask, QString::fromLatin1(c.refused))) << TypeClassName(c.type).toStdString();
        EXPECT_FALSE(Matches(mask, QStringLiteral("01"))) << TypeClassName(c.type).toStdString();
    }
    // The minus is allowed only in front of a digit from 1 to 9, which is why "-0" is refused
    // while "0" passes.
    EXPECT_EQ(IntegerMask(dtInteger), QStringLiteral("(0|-?[1-9][0-9]*)"));
    EXPECT_TRUE(IntegerMask(dtDecimal).isEmpty());
    EXPECT_TRUE(Matches(IDMask(), QStringLiteral("_a1.b-c")));
    EXPECT_FALSE(Matches(IDMask(), QStringLiteral("1abc")));
}

TEST(DateTimeRulesTest, FiltersKeepOnlyTheAllowedCharactersInOrder)
{
    EXPECT_EQ(FilterTimeText(QStringLiteral("1a2:3 4x"), QLatin1Char(':')), QStringLiteral("12:34"));
    // Without the time part the blank and the colon are dropped and the digits run together; with
    // it, both are kept and just the "z" goes.
    EXPECT_EQ(FilterDateText(QStringLiteral("01.02.2026 10:30"), false, QLatin1Char('.'), QLatin1Char(':')),
              QStringLiteral("01.02.20261030"));
    EXPECT_EQ(FilterDateText(QStringLiteral("01.02.2026 10:30z"), true, QLatin1Char('.'), QLatin1Char(':')),
              QStringLiteral("01.02.2026 10:30"));
    EXPECT_EQ(CheckBoxValue(true), QStringLiteral("true"));
    EXPECT_EQ(CheckBoxValue(false), QStringLiteral("false"));
}

class LookupRulesTest : public EditorTest
{
};

TEST_F(LookupRulesTest, EnumerationItemsShowValueAndCaptionAndATokenWithoutValuesHasNone)
{
    load("values.xsd", Ids);
    const QList<TListItem> items = EnumItems(*find("kind")->XsdNode());
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].Value, QStringLiteral("A"));
    EXPECT_EQ(items[0].Description, QStringLiteral("A [Первый]"));
    EXPECT_EQ(items[1].Value, QStringLiteral("B"));
    EXPECT_EQ(items[1].Description, QStringLiteral("B [Второй]"));
    EXPECT_TRUE(EnumItems(*find("word")->XsdNode()).isEmpty());
}

TEST_F(LookupRulesTest, FilteredLookupListsOnlyMatchingIDsAndOffersNewOnesAfterRefresh)
{
    load("values.xsd", Ids);
    THrefLookupList accounts(*doc, QStringLiteral("NodeName = 'fpml:account'"));
    EXPECT_EQ(accounts.IDs(), (QStringList{QStringLiteral("acc1"), QStringLiteral("acc2")}));
    // An empty filter lists the IDs of all elements: acc1, acc2 and p1.
    THrefLookupList all(*doc, QString());
    EXPECT_EQ(all.IDs().size(), 3);

    TDataMapping* list = find("account")->Parent();
    list->DataSet()->Append();
    find("account|id")->SetAsString(QStringLiteral("acc3"));
    list->DataSet()->Post();
    // The list is a copy taken earlier, so the posted acc3 is missing until Refresh() reads the
    // registry again.
    EXPECT_EQ(accounts.IDs().size(), 2);
    accounts.Refresh();
    EXPECT_EQ(accounts.IDs(), (QStringList{QStringLiteral("acc1"), QStringLiteral("acc2"), QStringLiteral("acc3")}));
    // The copy is read-only: the registry stays as it is.
    TMemDataSet* copy = accounts.DataSet();
    EXPECT_ANY_THROW({
        copy->Edit();
        copy->FieldByName(QStringLiteral("ID"))->SetValue(QStringLiteral("x"));
    });
}

TEST_F(LookupRulesTest, HrefItemIsTheFirstItemNamedHref)
{
    load("values.xsd", Ids);
    TDataMapping* href = HrefItemOf(*find("ref"));
    EXPECT_EQ(href->XsdNode()->NodeName, QStringLiteral("href"));
    EXPECT_EQ(href->AsString(), QStringLiteral("acc1"));
    // An element with no href item is an internal error, reported by an assertion and not by a
    // null result.
    EXPECT_THROW(HrefItemOf(*find("amount")), EAssertionFailed);
}

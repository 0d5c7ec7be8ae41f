// The additional-information text without a window: the counterparty text of
// code, BIC and guaranteed-delivery mark; the tagged text of destination "08"
// composed and read back; the length limit; the rules of the "08" values by
// security group.
#include "editing/frames/AddInfoText.h"

#include "core/text/MiscUtil.h"

#include <gtest/gtest.h>

#include <ostream>

#include "QStringPrinter.h"

namespace {

// Decodes the literal as UTF-8; the expected Russian texts rest on the source being stored and
// compiled that way.
QString U_AddInfoTextTest(const char* text)
{
    return QString::fromUtf8(text);
}

// Places each value at the index of its tag and leaves the others empty; a tag given twice would
// keep the later value. The pointers are read before the call returns, so a c_str() of a temporary
// string in the argument is still alive when it is copied.
TAddInfoFields Fields(std::initializer_list<std::pair<TAddInfoField, const char*>> given)
{
    TAddInfoFields fields;
    for (const auto& [field, value] : given)
        fields[size_t(field)] = U_AddInfoTextTest(value);
    return fields;
}

// Compares the whole array, so a tag that should have stayed empty fails as well, and names the
// tag in the failure along with the text that was read.
void ExpectFields(const TAddInfoFields& actual, const TAddInfoFields& expected, const QString& context)
{
    for (int i = 0; i < aifCount; ++i)
        EXPECT_EQ(actual[size_t(i)], expected[size_t(i)]) << context.toStdString() << " tag " << AddInfoTag(TAddInfoField(i)).toStdString();
}

// Each row is run both ways: the parts must give the text, and the text must give the same parts
// back.
TEST(AddInfoCounterparty, PartsAndTextReadEachOtherBack)
{
    const struct
    {
        const char* code;
        const char* bic;
        bool gtdl;
        // The code stands first without a tag, then "/BIC/" with the BIC, then "/GTDL/". An empty
        // part leaves out its tag as well, so the mark alone gives "/GTDL/" and three empty parts
        // give an empty text.
        const char* text;
    } cases[] = {
        {"MC0001200000", "044525225", true, "MC0001200000/BIC/044525225/GTDL/"},
        {"MC0001200000", "", false, "MC0001200000"},
        {"", "", true, "/GTDL/"},
        {"MC0001200000", "DEUTDEFFXXX", false, "MC0001200000/BIC/DEUTDEFFXXX"},
        {"", "044525225", false, "/BIC/044525225"},
        {"", "", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AssembleAddInfo({U_AddInfoTextTest(c.code), U_AddInfoTextTest(c.bic), c.gtdl}), U_AddInfoTextTest(c.text));
        const TAddInfoCounterparty parts = DisassembleAddInfo(U_AddInfoTextTest(c.text));
        EXPECT_EQ(parts.code, U_AddInfoTextTest(c.code)) << c.text;
        EXPECT_EQ(parts.bic, U_AddInfoTextTest(c.bic)) << c.text;
        EXPECT_EQ(parts.gtdl, c.gtdl) << c.text;
    }
}

TEST(AddInfoCounterparty, ABicOfBlanksWritesNoBicPart)
{
    // Three blanks count as no BIC. Kept as they are, they would leave a "/BIC/" tag followed by
    // nothing readable.
    EXPECT_EQ(AssembleAddInfo({U_AddInfoTextTest("MC0001200000"), U_AddInfoTextTest("   "), false}), U_AddInfoTextTest("MC0001200000"));
    EXPECT_EQ(AssembleAddInfo({U_AddInfoTextTest("MC0001200000"), U_AddInfoTextTest("   "), true}), U_AddInfoTextTest("MC0001200000/GTDL/"));
}

// The mark closes with a slash and the BIC tag opens with one, so a double slash stands between
// them. The code has to end at the mark, and the BIC after it still has to be found.
TEST(AddInfoCounterparty, TheMarkBeforeTheBicCostsTheBicNothing)
{
    const struct
    {
        const char* text;
        const char* code;
        // In the last row the tag is there with nothing after it: the BIC reads as empty, and the
        // code and the mark are unaffected.
        const char* bic;
    } cases[] = {
        {"MC0001200000/GTDL//BIC/044525225", "MC0001200000", "044525225"},
        {"/GTDL//BIC/044525225", "", "044525225"},
        {"MC0001200000/GTDL//BIC/", "MC0001200000", ""},
    };
    for (const auto& c : cases) {
        const TAddInfoCounterparty parts = DisassembleAddInfo(U_AddInfoTextTest(c.text));
        EXPECT_EQ(parts.code, U_AddInfoTextTest(c.code)) << c.text;
        EXPECT_EQ(parts.bic, U_AddInfoTextTest(c.bic)) << c.text;
        EXPECT_TRUE(parts.gtdl) << c.text;
        // Written again, the mark takes its usual place after the BIC.
        EXPECT_EQ(DisassembleAddInfo(AssembleAddInfo(parts)).bic, U_AddInfoTextTest(c.bic)) << c.text;
    }
    // Reading and writing puts the text into its usual order: the same three parts, with the mark
    // moved from before the BIC to the end.
    EXPECT_EQ(AssembleAddInfo(DisassembleAddInfo(U_AddInfoTextTest("MC0001200000/GTDL//BIC/044525225"))),
              U_AddInfoTextTest("MC0001200000/BIC/044525225/GTDL/"));
}

// A value is written as "//", its tag, "/" and the value itself. The order is that of the tags, so
// P, S and D for the first three give "//name/P//tp/S//dnum/D", and a single IP of 7 still starts
// with the double slash.
TEST(AddInfoTagged, ValuesAreComposedInTagOrderAndReadBack)
{
    const struct
    {
        // Serves as the input of the composing and as the expected result of the reading. That
        // works because no value here has blanks around it; those would be trimmed on the way.
        TAddInfoFields values;
        const char* text;
    } cases[] = {
        {Fields({{aifPerson, "P"}, {aifPersonType, "S"}, {aifDocNum, "D"}}), "//name/P//tp/S//dnum/D"},
        // A value that ends in "/" keeps it and the next tag is still found.
        {Fields({{aifPerson, "ООО \"Ромашка\"/"}, {aifPersonType, "L"}, {aifDocNum, "77-01/2"}}),
         "//name/ООО \"Ромашка\"///tp/L//dnum/77-01/2"},
        {Fields({{aifPerson, "Иванов И.И."},
                 {aifPersonType, "D"},
                 {aifDocNum, "123456"},
                 {aifDocPart, "45 06"},
                 {aifAO, "10"},
                 {aifAP, "2,5"},
                 {aifOB, "3"},
                 {aifIP, "4"},
                 {aifBase, "Решение суда"}}),
         "//name/Иванов И.И.//tp/D//dnum/123456//snum/45 06//AO/10//AP/2,5//OB/3//IP/4//BASE/Решение суда"},
        {Fields({{aifIP, "7"}}), "//IP/7"},
        {TAddInfoFields{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComposeAddInfo(c.values), U_AddInfoTextTest(c.text));
        ExpectFields(ParseAddInfo(U_AddInfoTextTest(c.text)), c.values, U_AddInfoTextTest(c.text));
    }
}

TEST(AddInfoTagged, ValuesAreTrimmedAndBlankOnesLeftOut)
{
    // "  P " is written as "P" and " B" as "B". The document number consists of blanks, so its tag
    // is left out too and BASE follows name directly.
    EXPECT_EQ(ComposeAddInfo(Fields({{aifPerson, "  P "}, {aifDocNum, "   "}, {aifBase, " B"}})),
              U_AddInfoTextTest("//name/P//BASE/B"));
}

// Another value in tp is read as empty instead of being passed on. The letters are taken in upper
// case only, although tag names may come in any case.
TEST(AddInfoTagged, ThePersonTypeIsOnlyOneOfTheThreeLetters)
{
    const struct
    {
        const char* type;
        const char* kept;
    } cases[] = {{"S", "S"}, {"D", "D"}, {"L", "L"}, {"X", ""}, {"s", ""}, {"SD", ""}, {"", ""}};
    for (const auto& c : cases) {
        // The type stands between two other tags to show that a rejected one does not disturb its
        // neighbours. An empty type gives "//tp///dnum/D", three slashes in a row, and dnum must
        // still be found.
        const TAddInfoFields values = ParseAddInfo(U_AddInfoTextTest("//name/P//tp/") + U_AddInfoTextTest(c.type) + U_AddInfoTextTest("//dnum/D"));
        EXPECT_EQ(values[aifPersonType], U_AddInfoTextTest(c.kept)) << c.type;
        EXPECT_EQ(values[aifPerson], U_AddInfoTextTest("P")) << c.type;
        EXPECT_EQ(values[aifDocNum], U_AddInfoTextTest("D")) << c.type;
    }
}

// The reader does not depend on the text having been composed by ComposeAddInfo. It cuts the text
// into lines at double slashes and line breaks, then splits a line at its first slash into tag and
// value.
TEST(AddInfoTagged, ForeignTextIsReadAsFarAsItsLinesGo)
{
    const struct
    {
        const char* text;
        // Tags not listed here are expected to be empty, so a value that strayed from an unknown
        // tag into a known one would fail the comparison.
        TAddInfoFields values;
    } cases[] = {
        // Tags in any case; the first line of a tag counts.
        {"//ao/5//Name/A//name/B", Fields({{aifAO, "5"}, {aifPerson, "A"}})},
        // Lines without a slash and unknown tags are passed over.
        {"free text//zz/1//dnum/9", Fields({{aifDocNum, "9"}})},
        // Line breaks of the user's end lines too.
        {"name/A\r\ndnum/B\nsnum/C", Fields({{aifPerson, "A"}, {aifDocNum, "B"}, {aifDocPart, "C"}})},
        // Only the first slash separates: the value keeps the others.
        {"//BASE/a/b/c", Fields({{aifBase, "a/b/c"}})},
    };
    for (const auto& c : cases)
        ExpectFields(ParseAddInfo(U_AddInfoTextTest(c.text)), c.values, U_AddInfoTextTest(c.text));
}

// The column holds 254 characters, so the excess is the length minus 254: 255 gives 1 and 300
// gives 46.
TEST(AddInfoLength, TheStoredTextMayHoldTheColumnAndNoMore)
{
    // The message begins with a carriage return, which belongs to the expected text.
    const QString prefix = U_AddInfoTextTest("\rМаксимальное количество символов превышено на ");
    const QString suffix = U_AddInfoTextTest(". Необходимо сократить указанные значения в блоке \"Дополнительная информация\"");
    const struct
    {
        // The 300 Cyrillic letters give 46, which shows that characters are counted and not UTF-8
        // bytes, of which there would be 600. "//BASE/" takes 7 characters, so 247 letters after
        // it fill the column and 248 exceed it by one.
        QString text;
        // Zero means that the text fits, and then the error is an empty string rather than a
        // message with a zero in it.
        int excess;
    } cases[] = {
        {QString(254, QLatin1Char('a')), 0},
        {QString(255, QLatin1Char('a')), 1},
        {QString(300, QChar(0x0416)), 46},
        // A memo line counts with its line break.
        {MemoLinesText(QString(252, QLatin1Char('a'))), 0},
        {MemoLinesText(QString(253, QLatin1Char('a'))), 1},
        {ComposeAddInfo(Fields({{aifBase, std::string(247, 'b').c_str()}})), 0},
        {ComposeAddInfo(Fields({{aifBase, std::string(248, 'b').c_str()}})), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddInfoLengthError(c.text), c.excess ? prefix + QString::number(c.excess) + suffix : QString())
            << c.text.size();
}

// The last line gets its line break too, so a memo of one line is two characters longer when
// stored. An empty memo has no line at all and stays empty.
TEST(AddInfoLength, TheMemoLinesEachEndWithCarriageReturnAndLineFeed)
{
    const struct
    {
        const char* memo;
        // "a" and "a\n" give the same text, since a closing line break starts no further line,
        // while an empty line between two others is kept.
        const char* text;
    } cases[] = {{"", ""}, {"a", "a\r\n"}, {"a\nb", "a\r\nb\r\n"}, {"a\n", "a\r\n"}, {"a\n\nb", "a\r\n\r\nb\r\n"}};
    for (const auto& c : cases)
        EXPECT_EQ(MemoLinesText(U_AddInfoTextTest(c.memo)), U_AddInfoTextTest(c.text)) << c.memo;
}

// The rules of destination "08" under a decimal comma.
class AddInfoRules : public ::testing::Test
{
protected:
    // Under the comma "0,5" and "0,000" read as numbers. The call returns the separator it
    // replaces, which TearDown puts back for the tests that follow.
    void SetUp() override { m_previous = SetDecimalSeparator(QLatin1Char(',')); }
    void TearDown() override { SetDecimalSeparator(m_previous); }

private:
    QChar m_previous;
};

TEST_F(AddInfoRules, ThePersonItsTypeAndTheDocumentNumberAreRequired)
{
    // A person of blanks counts as not given, and the filled document part and base do not make up
    // for the required values. Group "3" has no rule of its own among the quantities, so the
    // general message is expected.
    const QList<TAddInfoError> errors =
        AddInfoDestination08Errors(Fields({{aifPerson, "  "}, {aifDocPart, "1"}, {aifBase, "x"}}), U_AddInfoTextTest("3"), U_AddInfoTextTest("Иное"));
    const QList<TAddInfoError> expected{
        {U_AddInfoTextTest("Обязательное поле \"Лицо, внесенное в список\" должно быть заполнено"), aifPerson},
        {U_AddInfoTextTest("Обязательное поле \"Тип лица\" должно быть заполнено"), aifPersonType},
        {U_AddInfoTextTest("Обязательное поле \"Номер документа\" должно быть заполнено"), aifDocNum},
        {U_AddInfoTextTest("Должно быть заполнено хотя бы одно поле с количеством ценных бумаг"), aifAO},
    };
    // The lists are compared as a whole, so the order of the errors counts: person, type, document
    // number, then quantities.
    EXPECT_EQ(errors, expected);
}

// Group 1 admits common and preferred shares, group 2 bonds and group 5 units; another group, here
// 7, admits the four quantities alike. An excluded quantity is reported first, and what is left
// then has to be above zero.
TEST_F(AddInfoRules, TheQuantitiesFollowTheSecurityGroup)
{
    const QString some = U_AddInfoTextTest("Должно быть заполнено хотя бы одно из полей \"Количество акций обыкновенных\" и "
                           "\"Количество акций привилегированных\"");
    const QString shares = U_AddInfoTextTest("Значения хотя бы одного из полей \"Количество акций обыкновенных\" и \"Количество "
                             "акций привилегированных\" должно быть больше нуля");
    const QString bonds = U_AddInfoTextTest("Значение поля \"Количество облигаций\" должно быть больше нуля");
    const QString units = U_AddInfoTextTest("Значение поля \"Количество паев\" должно быть больше нуля");
    const QString any = U_AddInfoTextTest("Значение хотя бы одного поля с количеством ценных бумаг должно быть больше нуля");
    const QString negative = U_AddInfoTextTest("Не допускается указывать отрицательное значение в поле ");
    // Builds the message for a quantity the group does not admit. Group "1" with the name "Акции"
    // gives "... группы ценных бумаг 1 Акции поле ...", the name following the number after one
    // blank.
    const auto excluded = [](const char* group, const char* name, const char* caption) {
        return U_AddInfoTextTest("При указании группы ценных бумаг ") + U_AddInfoTextTest(group) + U_AddInfoTextTest(" ") + U_AddInfoTextTest(name) + U_AddInfoTextTest(" поле \"") + U_AddInfoTextTest(caption)
               + U_AddInfoTextTest("\" не должно заполняться");
    };
    const struct
    {
        const char* group;
        const char* name;
        // Quantities as the user types them. An empty string or a lone blank means not given,
        // whereas "0" and "0,000" are given but not above zero, which leads to a different
        // message.
        const char *ao, *ap, *ob, *ip;
        // In the order of reporting. For group 1 with "0" and "-2" the preferred shares are
        // reported as negative first; then, as neither value is above zero, the shared message
        // follows on the common shares. Zero itself is not called negative.
        QList<TAddInfoError> errors;
    } cases[] = {
        // Nothing given: one error on the edit the group asks for.
        {"1", "Акции", "", "", "", " ", {{some, aifAO}}},
        {"2", "Облигации", "", "", "", "", {{U_AddInfoTextTest("Должно быть заполнено поле \"Количество облигаций\""), aifOB}}},
        {"5", "Паи", "", "", "", "", {{U_AddInfoTextTest("Должно быть заполнено поле \"Количество паев\""), aifIP}}},
        {"7", "", "", "", "", "", {{U_AddInfoTextTest("Должно быть заполнено хотя бы одно поле с количеством ценных бумаг"), aifAO}}},
        // What the group admits.
        {"1", "Акции", "10", "", "", "", {}},
        {"1", "Акции", "", "0,5", "", "", {}},
        {"2", "Облигации", "", "", "3", "", {}},
        {"5", "Паи", "", "", "", "1", {}},
        {"7", "", "1", "2", "3", "4", {}},
        // What it excludes is reported and does not count as above zero.
        {"1", "Акции", "", "", "5", "", {{excluded("1", "Акции", "Количество облигаций"), aifOB}, {shares, aifAO}}},
        {"1", "Акции", "3", "", "", "6", {{excluded("1", "Акции", "Количество паев"), aifIP}}},
        {"2",
         "Облигации",
         "1",
         "2",
         "",
         "",
         {{excluded("2", "Облигации", "Количество акций обыкновенных"), aifAO},
          {excluded("2", "Облигации", "Количество акций привилегированных"), aifAP},
          {bonds, aifOB}}},
        {"2", "Облигации", "", "", "4", "4", {{excluded("2", "Облигации", "Количество паев"), aifIP}}},
        {"5", "Паи", "", "", "1", "", {{excluded("5", "Паи", "Количество облигаций"), aifOB}, {units, aifIP}}},
        {"5", "Паи", "1", "", "", "2", {{excluded("5", "Паи", "Количество акций обыкновенных"), aifAO}}},
        // Negative and zero quantities.
        {"1", "Акции", "-1", "", "", "", {{negative + U_AddInfoTextTest("\"Количество акций обыкновенных\""), aifAO}, {shares, aifAO}}},
        {"1", "Акции", "0", "-2", "", "", {{negative + U_AddInfoTextTest("\"Количество акций привилегированных\""), aifAP}, {shares, aifAO}}},
        {"2", "Облигации", "", "", "0", "", {{bonds, aifOB}}},
        {"5", "Паи", "", "", "", "0,000", {{units, aifIP}}},
        {"7", "", "0", "", "-3", "", {{negative + U_AddInfoTextTest("\"Количество облигаций\""), aifOB}, {any, aifAO}}},
        {"7", "", "", "", "2", "-1", {{negative + U_AddInfoTextTest("\"Количество паев\""), aifIP}}},
    };
    for (const auto& c : cases) {
        // Person, type and document number are filled in, so the errors that remain concern the
        // quantities alone.
        const TAddInfoFields values = Fields({{aifPerson, "P"},
                                              {aifPersonType, "S"},
                                              {aifDocNum, "D"},
                                              {aifAO, c.ao},
                                              {aifAP, c.ap},
                                              {aifOB, c.ob},
                                              {aifIP, c.ip}});
        const QList<TAddInfoError> errors = AddInfoDestination08Errors(values, U_AddInfoTextTest(c.group), U_AddInfoTextTest(c.name));
        // A wrong number of errors is reported with the group and the quantities, and the check
        // goes on to compare the errors that both lists have.
        EXPECT_EQ(errors.size(), c.errors.size()) << c.group << " " << c.ao << "|" << c.ap << "|" << c.ob << "|" << c.ip;
        // Bounded by the shorter list, so a difference in size does not lead to reading past the
        // end of either one.
        for (int i = 0; i < qMin(errors.size(), c.errors.size()); ++i) {
            EXPECT_EQ(errors[i].text, c.errors[i].text) << c.group << " #" << i;
            EXPECT_EQ(errors[i].field, c.errors[i].field) << c.group << " #" << i;
        }
    }
}

} // namespace

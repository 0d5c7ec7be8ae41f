// The codes of an owner list's purpose and categories, and the captions of
// its register lists.
#include "ownerlists/model/Order62Kinds.h"

#include "core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// The cases sit in tables so that one row is one call with its expected answer. The two category
// parsers differ on bad input: the list one answers rlcUnknown, the shareholder one throws.
TEST(Order62Kinds, CodesAndCaptions)
{
    // Case does not matter ("rep" and "Del" are recognised), but the text is not trimmed: "ADD "
    // with its trailing blank gives rlcUnknown, just as the empty text does.
    const struct
    {
        const char* text;
        TRegisterListCategory category;
    } categories[] = {{"ADD", rlcAdd}, {"rep", rlcReplace}, {"chn", rlcChange}, {"Del", rlcDelete},
                      {"", rlcUnknown}, {"XYZ", rlcUnknown}, {"ADD ", rlcUnknown}};
    for (const auto& c : categories)
        EXPECT_EQ(StrToRegisterListCategory(QLatin1String(c.text)), c.category) << c.text;
    for (const auto category : {rlcAdd, rlcReplace, rlcChange, rlcDelete})
        EXPECT_EQ(StrToRegisterListCategory(RegisterListCategoryToStr(category)), category);

    EXPECT_EQ(StrToShareholderCategory(QStringLiteral("del")), scDel);
    EXPECT_EQ(StrToShareholderCategory(QStringLiteral("Add")), scAdd);
    EXPECT_EQ(ShareholderCategoryToStr(scDel), QStringLiteral("DEL"));
    // ADD_FAILURE is reached only if nothing was thrown. The message must carry the rejected value
    // in brackets, here [X].
    try {
        StrToShareholderCategory(QStringLiteral("X"));
        ADD_FAILURE() << "X is no shareholder category";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("StrToShareholderCategory, неправильное значение [X]"));
    }

    // Unlike the categories, these codes are case-sensitive: "newm" gives o62dUnknown. An unknown
    // code is lost on the way back, so "XYZ" reads back as an empty text.
    const struct
    {
        const char* text;
        TO62Destination destination;
        const char* readBack;
    } destinations[] = {{"NEWM", o62dNew, "NEWM"}, {"AMND", o62dChange, "AMND"}, {"REPL", o62dReplace, "REPL"},
                        {"XYZ", o62dUnknown, ""},   {"newm", o62dUnknown, ""},    {"", o62dUnknown, ""}};
    for (const auto& d : destinations) {
        EXPECT_EQ(StrToDestination(QLatin1String(d.text)), d.destination) << d.text;
        EXPECT_EQ(DestinationToStr(StrToDestination(QLatin1String(d.text))), QLatin1String(d.readBack)) << d.text;
    }

    const QString whole = QStringLiteral("Список владельцев ценных бумаг");
    // Outside new and replacing lists the category picks the caption, even for o62dUnknown. A code
    // with no caption of its own is shown as it stands, so "ZZZ" gives "ZZZ" and an empty code
    // gives an empty caption.
    const struct
    {
        TO62Destination destination;
        const char* code;
        QString caption;
    } captions[] = {
        {o62dNew, "CHN", whole},
        {o62dReplace, "", whole},
        {o62dChange, "ADD", QStringLiteral("Дораскрытие нераскрытого остатка")},
        {o62dChange, "REP", QStringLiteral("Замена")},
        {o62dChange, "CHN", QStringLiteral("Изменение данных")},
        {o62dChange, "DEL", QStringLiteral("Удаление")},
        {o62dChange, "", QString()},
        {o62dChange, "ZZZ", QStringLiteral("ZZZ")},
        {o62dUnknown, "DEL", QStringLiteral("Удаление")},
    };
    for (const auto& c : captions)
        EXPECT_EQ(GetRegisterListCaption(c.destination, QLatin1String(c.code)), c.caption) << c.code;
    // A new or replacing list shows one caption whatever the category.
    for (const auto destination : {o62dNew, o62dReplace})
        for (const char* code : {"ADD", "REP", "CHN", "DEL", "", "ZZZ"})
            EXPECT_EQ(GetRegisterListCaption(destination, QLatin1String(code)), whole) << destination << code;
}

} // namespace

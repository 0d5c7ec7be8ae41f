/*
 * Converts sample texts between Unicode and two single-byte Cyrillic pages, ANSI (Windows-1251)
 * and OEM, and compares the bytes. Table rows run both ways, and characters a page lacks must come
 * out as a fixed replacement. A long text then makes the round trip through each page.
 */
#include "core/text/CodePages.h"

#include <gtest/gtest.h>

namespace {

struct Conversion { const char* name; QString text; QByteArray ansi; QByteArray oem; };

TEST(CodePages, RussianTextInBothPages)
{
    const Conversion cases[] = {
        {"empty", QString(), QByteArray(), QByteArray()},
        {"latin", QStringLiteral("ABC xyz 019"), "ABC xyz 019", "ABC xyz 019"},
        {"capitals", QStringLiteral("АБВЯЁ"), "\xC0\xC1\xC2\xDF\xA8", "\x80\x81\x82\x9F\xF0"},
        {"small letters", QStringLiteral("абвяё"), "\xE0\xE1\xE2\xFF\xB8", "\xA0\xA1\xA2\xEF\xF1"},
        {"quotes and number sign", QStringLiteral("«№»"), "\xAB\xB9\xBB", QByteArray()},
    };
    for (const Conversion& c : cases) {
        EXPECT_EQ(UnicodeToAnsi(c.text), c.ansi) << c.name;
        EXPECT_EQ(AnsiToUnicode(c.ansi), c.text) << c.name;
        // An empty oem beside a non-empty text means the row has no OEM check; the row with empty
        // text is still checked.
        if (!c.oem.isEmpty() || c.text.isEmpty()) {
            EXPECT_EQ(UnicodeToOem(c.text), c.oem) << c.name;
            EXPECT_EQ(OemToUnicode(c.oem), c.text) << c.name;
        }
    }
}

TEST(CodePages, CharactersOutsideThePageBecomeQuestionMarks)
{
    // The literal is split because \x88b would be read as one hex escape. The emoji is two UTF-16
    // units but gives a single question mark.
    EXPECT_EQ(UnicodeToAnsi(QStringLiteral("a€b中c😀d")), QByteArray("a\x88" "b?c?d"));
    EXPECT_EQ(UnicodeToOem(QStringLiteral("«x»")), QByteArray("?x?"));
    EXPECT_EQ(AnsiToUnicode(QByteArray("a\x98z")), QStringLiteral("a\uFFFDz")) << "0x98 is not in Windows-1251";
}

TEST(CodePages, LongTextsConvertWhole)
{
    const QString text = QStringLiteral("Съешь же ещё этих мягких французских булок. ").repeated(2000);
    EXPECT_EQ(AnsiToUnicode(UnicodeToAnsi(text)), text);
    EXPECT_EQ(OemToUnicode(UnicodeToOem(text)), text);
    // One byte per character: 44 characters repeated 2000 times must give 88,000 bytes.
    EXPECT_EQ(UnicodeToAnsi(text).size(), text.size());
}

} // namespace

#include "updatelib/PlainSqlText.h"
#include "updatelib/SqlNames.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace {

// The one-pass reading blanks exactly what the reading by pattern blanks.
TEST(PlainSqlTextTest, BlanksWhatSqlWithoutQuotesBlanks)
{
    const char* const texts[] = {
        "",
        "select 1",
        "select 'a', \"B\" from t -- note\nwhere x = 'it''s' /* c */ and y = 2",
        "insert into t values ('a''', '''')",
        "update t set s = 'unclosed",
        "update t set s = 'unclosed '' with '' pairs",
        "update t set s = 'ends in a pair''",
        "select \"a\"\"b\", \"open",
        "select 1 -- comment to the end",
        "select 1 /* open comment",
        "select 1 /*/ still open */ + 2 /**/ - 3",
        "select a-b, a/b, a - -b, 'x' -- 'y'\n, '--' , '/*', \"*/\"",
        "select 'a' 'b''' \"c\"-- d\r\n'e'",
        "select 'многоязычный ''текст''' from \"Таблица\"",
        "--\n--x\n/**/",
        "'",
        "\"",
        "''",
        "-",
        "/",
        "/*",
    };
    for (const char* text : texts) {
        const QString sql = QString::fromUtf8(text);
        EXPECT_EQ(PlainSqlText(sql), SqlWithoutQuotes(sql)) << text;
    }
}

// Texts made of the characters that matter, at random (the same ones each run).
TEST(PlainSqlTextTest, BlanksWhatSqlWithoutQuotesBlanksInAnyMix)
{
    const QString alphabet = QStringLiteral("'\"-/*\n a;$");
    std::mt19937 random(39);
    std::uniform_int_distribution<int> letter(0, int(alphabet.size()) - 1);
    std::uniform_int_distribution<int> length(0, 24);
    for (int i = 0; i < 20000; ++i) {
        QString sql;
        for (int n = length(random); n > 0; --n)
            sql += alphabet.at(letter(random));
        ASSERT_EQ(PlainSqlText(sql), SqlWithoutQuotes(sql)) << sql.toStdString();
    }
}

} // namespace

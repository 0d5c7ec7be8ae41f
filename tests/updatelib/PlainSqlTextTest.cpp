/*
 * Holds two hand-written SQL scanners to regular expressions that give the expected answer.
 * PlainSqlText is compared with SqlWithoutQuotes, first on chosen texts and then on random ones;
 * EachNameBeforeParenthesis is compared with a pattern for calls. The random generators have fixed
 * seeds, so a failure comes back on the next run.
 */
#include "updatelib/PlainSqlText.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace {

// The same reading by pattern: literals, quoted names and comments each one blank.
QString SqlWithoutQuotes(const QString& sql)
{
    static const QRegularExpression quoted(QStringLiteral("'(?:[^']|'')*'|\"(?:[^\"]|\"\")*\"|--[^\n]*|/\\*.*?\\*/"),
                                           QRegularExpression::DotMatchesEverythingOption);
    QString s = sql;
    s.replace(quoted, QStringLiteral(" "));
    return s;
}

// The one-pass reading blanks exactly what the reading by pattern blanks.
TEST(PlainSqlTextTest, BlanksWhatSqlWithoutQuotesBlanks)
{
    // Mostly edges: in 'ends in a pair'' the literal closes at the first quote of the pair, and
    // the second one stays.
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
        // Stops at the first difference instead of reporting thousands.
        ASSERT_EQ(PlainSqlText(sql), SqlWithoutQuotes(sql)) << sql.toStdString();
    }
}

// The names before a parenthesis, found by hand, are those the pattern finds.
TEST(PlainSqlTextTest, NamesBeforeParenthesesAreThoseOfThePattern)
{
    // Group 1 is the word before the name, if there is one; group 2 is the name with its dots. \w
    // covers ASCII only here.
    static const QRegularExpression call(QStringLiteral("(\\b\\w+\\s+)?\\b([\\w.]+)\\s*\\("));
    const QStringList pieces = {QStringLiteral("into"), QStringLiteral("As"), QStringLiteral("f"), QStringLiteral("x1"),
                                QStringLiteral("_"),    QStringLiteral("."),  QStringLiteral(" "), QStringLiteral("\n"),
                                QStringLiteral("("),    QStringLiteral(")"),  QStringLiteral(","), QStringLiteral("a.b")};
    std::mt19937 random(139);
    std::uniform_int_distribution<int> piece(0, int(pieces.size()) - 1);
    std::uniform_int_distribution<int> length(0, 16);
    for (int i = 0; i < 20000; ++i) {
        QString sql;
        for (int n = length(random); n > 0; --n)
            sql += pieces.at(piece(random));
        QStringList byPattern;
        for (auto m = call.globalMatch(sql); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            // Only the word before is lowered: "As f(" gives "as|f", "f As(" gives "f|As".
            byPattern << match.captured(1).trimmed().toLower() + QLatin1Char('|') + match.captured(2);
        }
        QStringList byHand;
        const std::optional<bool> all = EachNameBeforeParenthesis(sql, [&](const QString& before, QStringView name) {
            byHand << before + QLatin1Char('|') + name.toString();
            return true;
        });
        ASSERT_TRUE(all.has_value());
        ASSERT_EQ(byHand, byPattern) << sql.toStdString();
    }
    // The callback returns false at g, and the result holds false.
    EXPECT_FALSE(EachNameBeforeParenthesis(QStringLiteral("f(x) g(y)"), [](const QString&, QStringView name) {
                     return name != QLatin1String("g");
                 }).value());
    // Here the optional itself is tested: a name outside ASCII gives no answer at all, not a false
    // one.
    EXPECT_FALSE(EachNameBeforeParenthesis(QStringLiteral("функция(x)"), [](const QString&, QStringView) { return true; }));
}

} // namespace

/*
 * Table-driven checks of the two text functions behind the SQL collection, working on strings held
 * in memory, so no database or folder is needed. The first test feeds small C++ snippets to
 * CollectSqlTexts and compares the joined statements and the line of the first one. The second
 * passes SQL to WithStandIns and compares the resulting text and the namesObject flag. The tests
 * share no state, and a new rule is covered by adding a row to the matching table.
 */
#include "SqlTextCollector.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlTextCollectorTest, FindsTheStatementsAsTheCodeKeepsThem)
{
    struct Case
    {
        const char* name;
        const char* source;
        QStringList texts; // what is collected, in order
        int line = 1;      // line of the first
    };
    // Rows also pin what must not join. "Регионы" follows a comma after a complete select but
    // opens with no clause word or parenthesis, so it starts a text of its own, which is dropped
    // as no statement. Likewise "other" is no known constant, so "select b" ends there and " from
    // u" is dropped.
    const Case cases[] = {
        {"adjacent literals are one text", "Exec(\"select a \"\n     \"from t\");", {"select a from t"}},
        {"wrapped pieces joined by +",
         "q.exec(QStringLiteral(\"select a \") + QLatin1String(\"from t \") /* c */ + QStringLiteral(\"where b = 1\"));",
         {"select a from t where b = 1"}},
        {"a call between ends the text",
         "x(QStringLiteral(\"select a from t where b = \").arg(v) + QStringLiteral(\"update t set a = 1\"));",
         {"select a from t where b = ", "update t set a = 1"}},
        {"arguments are texts of their own", "f(QStringLiteral(\"select 1\"), QStringLiteral(\"select 2\"));",
         {"select 1", "select 2"}},
        {"a statement kept as a list of lines is one text",
         "e.SetSQL({QStringLiteral(\"select a, b\"), QStringLiteral(\"from t\"),\n QStringLiteral(\"order by a\")});"
         "\nf({QStringLiteral(\"Код\"), QStringLiteral(\"select x from u\")});"
         "\nconst L k{\"select c from v\", \"Регионы\"};",
         {"select a, b\nfrom t\norder by a", "select x from u", "select c from v"}},
        {"branches of a choice", "s = d ? QStringLiteral(\"select * from a\") : QStringLiteral(\"select * from b\");",
         {"select * from a", "select * from b"}},
        {"comments and character literals are no texts",
         "// \"select x from commented\"\n/* \"select y from commented\" */ c = '\"'; d = u'\"'; n = 1'000;\n"
         "e(\"delete from t\");",
         {"delete from t"}, 3},
        {"escapes and raw strings", "a(\"select 'x\\\\y' from t\\n\"); b(R\"sql(select \"q\" from t)sql\");",
         {"select 'x\\y' from t\n", "select \"q\" from t"}},
        {"constants of the file joined after a +",
         "const char kWhere[] = \" where a = 1\";\nconst QString kOrder = QStringLiteral(\" order by a\");\n"
         "void f() {\n  const QString from = QStringLiteral(\" from t\");\n"
         "  x(QStringLiteral(\"select a\") + from + QLatin1String(kWhere) + kOrder, 1);\n"
         "  y(QStringLiteral(\"select b\") + other + QStringLiteral(\" from u\"));\n}",
         {"select a from t where a = 1 order by a", "select b"}, 5},
        {"only statements are kept",
         "a(\"Selected: 2\"); b(\"with his consent\"); c(\"update the list\"); "
         "d(\"  WITH r AS (select 1) select * from r\"); e(\"insert into t values (1)\"); f(\"update t x set a = 1\");",
         {"  WITH r AS (select 1) select * from r", "insert into t values (1)", "update t x set a = 1"}},
    };
    for (const Case& c : cases) {
        // The file name is only copied into the results; nothing is opened.
        const QList<TSourceSqlText> found = CollectSqlTexts(QStringLiteral("f.cpp"), QString::fromUtf8(c.source));
        QStringList texts;
        for (const TSourceSqlText& t : found)
            texts << t.text;
        EXPECT_EQ(texts, c.texts) << c.name;
        // first() needs a non-empty list, and an empty result has already failed the comparison
        // above.
        if (!found.isEmpty()) {
            EXPECT_EQ(found.first().line, c.line) << c.name;
        }
    }
}

TEST(SqlTextCollectorTest, GivesPlaceHoldersStandInsOutsideQuotes)
{
    struct Case
    {
        const char* sql;
        // A null here also means that the input must come back unchanged.
        const char* out; // nullptr: a place-holder names a relation
    };
    // One place-holder in a name's position refuses the whole text: in "insert into t (a, %1)
    // select :P0, %1 from t" the first %1 ends the work, so :P0 stays too. In "a::text" neither
    // colon starts a parameter.
    const Case cases[] = {
        {"select * from t where a = :P0 and b = :name and c = ? and d = $1",
         "select * from t where a = NULL and b = NULL and c = NULL and d = NULL"},
        {"select a::text from t where b = %d and c = %1 and d = %0:s and e = %5.2f",
         "select a::text from t where b = NULL and c = NULL and d = NULL and e = NULL"},
        {"select * from t where a = '%s' and b like '%:x%' and c = \"%1\"",
         "select * from t where a = '%s' and b like '%:x%' and c = \"%1\""},
        {"select * from t -- :not a parameter\nwhere a = %s", "select * from t -- :not a parameter\nwhere a = NULL"},
        {"select count(*) from (%1) as qq", nullptr},
        {"select * from t join %1 on x = y", nullptr},
        {"insert into %s (a) values (1)", nullptr},
        {"insert into t (a, %1) select :P0, %1 from t", nullptr},
        {"update %1 set a = 1", nullptr},
        {"update t set %1 = :P0", nullptr},
        {"select %1.a from t", nullptr},
        {"select ro.%1 from t", nullptr},
        {"select * from t where %1(a) = 1", nullptr},
    };
    for (const Case& c : cases) {
        const TStandIns s = WithStandIns(QString::fromUtf8(c.sql));
        EXPECT_EQ(s.namesObject, c.out == nullptr) << c.sql;
        // For a refused row the expected text is the input itself.
        EXPECT_EQ(s.text, QString::fromUtf8(c.out ? c.out : c.sql)) << c.sql;
    }
    // A clause the code may leave out.
    EXPECT_EQ(WithStandIns(QStringLiteral("select a from t where b = 1 %1 order by a"), QString()).text,
              QStringLiteral("select a from t where b = 1  order by a"));
}

} // namespace

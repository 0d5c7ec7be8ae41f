/*
 * Checks how ForEachScriptBatch cuts an SQL script into batches at the word "go" and what it does
 * when a batch fails. No database takes part: batchesOf passes an executor that notes the batch
 * texts and throws EUpdateSqlError for some of them. The tests compare the noted texts exactly,
 * line breaks included, or catch the error that leaves the call.
 */
#include "UpdateTestSupport.h"

#include "updatelib/ScriptBatches.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

namespace {

const QString kFailing = QStringLiteral("FAIL");

// Runs the script with an executor that records every batch it is handed and
// fails those with an odd number of apostrophes (a string cut by a "go") or
// holding the word FAIL.
QStringList batchesOf(const QString& script)
{
    QStringList seen;
    // The batch is noted before the check, so a failed attempt stays in the list beside its retry.
    // If the error leaves ForEachScriptBatch, the list is lost and the caller gets only the
    // exception.
    ForEachScriptBatch(script, [&](const QString& batch) {
        seen << batch;
        if (batch.count(QLatin1Char('\'')) % 2 != 0 || batch.contains(kFailing))
            throw EUpdateSqlError(QStringLiteral("SQL statement: \r%1\rError info: \rboom").arg(batch),
                                  QStringLiteral("42601"));
    });
    return seen;
}

TEST(ScriptBatches, SplitsAtGoSeparatorsOnly)
{
    struct Case
    {
        const char* name;
        QString script;
        QStringList batches;
    };
    // Blank pieces are treated by position: an empty one before the first separator or a blank one
    // between two is still run, while one after the last separator is dropped. The text around a
    // separator keeps its line breaks, hence "\r\nB2\r\n".
    const Case cases[] = {
        {"no separator: one batch", QStringLiteral("select 1\r\nselect 2"), {QStringLiteral("select 1\r\nselect 2")}},
        {"go and GO lines; the final line break is not run",
         QStringLiteral("B1\r\ngo\r\nB2\r\nGO\r\n"),
         {QStringLiteral("B1\r\n"), QStringLiteral("\r\nB2\r\n")}},
        {"letters inside words",
         QStringLiteral("select category, ago, go_on, gone, go1, x_go, 1go from t"),
         {QStringLiteral("select category, ago, go_on, gone, go1, x_go, 1go from t")}},
        {"Cyrillic letter next to the letters", QStringLiteral("select цgo, goц"), {QStringLiteral("select цgo, goц")}},
        {"bracketed name", QStringLiteral("select [go] from t"), {QStringLiteral("select [go] from t")}},
        {"two separators in a row run a blank batch",
         QStringLiteral("A\r\ngo\r\ngo\r\nB"),
         {QStringLiteral("A\r\n"), QStringLiteral("\r\n"), QStringLiteral("\r\nB")}},
        {"separator at the start and at the end",
         QStringLiteral("Go\r\nA\r\ngO"),
         {QString(), QStringLiteral("\r\nA\r\n")}},
        {"punctuation around", QStringLiteral("A;go;B"), {QStringLiteral("A;"), QStringLiteral(";B")}},
        {"blanks after the last separator are not run",
         QStringLiteral("A\r\ngo\r\n \t\r\n"),
         {QStringLiteral("A\r\n")}},
        {"blank script", QStringLiteral("  \r\n"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(batchesOf(c.script), c.batches) << c.name;
}

TEST(ScriptBatches, FailedBatchIsRetriedJoinedWithTheNextPiece)
{
    // The "go" inside the string splits it; the broken first half fails and is
    // tried again with the separator and the rest of the string.
    const QString script = QStringLiteral("insert into t values ('to\r\ngo\r\nhere');\r\ngo\r\nselect 1\r\n");
    // The first piece has one apostrophe and fails; joined with "go" and the next piece it has two
    // and passes. Its error is therefore swallowed, and "select 1" runs as a batch of its own.
    EXPECT_EQ(batchesOf(script), (QStringList{QStringLiteral("insert into t values ('to\r\n"),
                                              QStringLiteral("insert into t values ('to\r\ngo\r\nhere');\r\n"),
                                              QStringLiteral("\r\nselect 1\r\n")}));
}

TEST(ScriptBatches, LastFailureRaisesWithItsText)
{
    struct Case
    {
        const char* name;
        QString script;
        QString failedBatch;
    };
    // In the last case "FAIL\r\n" fails first, but the error must name the longer joined text, the
    // last one tried.
    const Case cases[] = {
        {"script without separator", QStringLiteral("FAIL"), QStringLiteral("FAIL")},
        {"failure before a separator with only blanks after it", QStringLiteral("FAIL\r\ngo\r\n  "),
         QStringLiteral("FAIL\r\n")},
        {"failure retried with the rest, failing again", QStringLiteral("FAIL\r\ngo\r\nselect 1"),
         QStringLiteral("FAIL\r\ngo\r\nselect 1")},
    };
    for (const Case& c : cases) {
        try {
            batchesOf(c.script);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EUpdateSqlError& e) {
            // The executor throws its text without the leading "Ошибка: ", so this also pins that
            // the prefix is there exactly once when the error arrives.
            EXPECT_EQ(e.message(), QStringLiteral("Ошибка: SQL statement: \r%1\rError info: \rboom").arg(c.failedBatch))
                << c.name;
            EXPECT_EQ(e.sqlState(), QStringLiteral("42601")) << c.name;
        }
    }
}

} // namespace

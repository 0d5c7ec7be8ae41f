// Every relation and column that the workstation's SQL names exists in the
// database the update chain makes: the statements the update stores in the
// database (the statement catalog and the categories' list queries) and the
// statements its C++ sources keep, each prepared (parsed and resolved, never
// run) in a transaction that is rolled back.
#include "ChainTemplates.h"
#include "SqlTextCollector.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

const char kNotWritten[] = "@NOT_WRITTEN_YET@";
// SQLSTATE of an unknown relation, of an unknown column and of a syntax error.
const char kUndefinedTable[] = "42P01";
const char kUndefinedColumn[] = "42703";
const char kSyntaxError[] = "42601";

// A source text told by its file and a piece of its text.
struct SourcePiece
{
    const char* file;
    const char* piece;
};
// Texts that run on a new database before the update, on the tables as the
// initial database makes them.
const SourcePiece kSourcePieces[] = {
    // The creator's rights, rows of the first version's shape.
    {"core/startup/Dm.cpp", "insert into s_perm_items (object_id, permission_id, relation_kind)"},
};

bool runsOnFirstVersion(const TSourceSqlText& text)
{
    return std::any_of(std::begin(kSourcePieces), std::end(kSourcePieces), [&](const SourcePiece& t) {
        return text.file == QLatin1String(t.file) && text.text.contains(QLatin1String(t.piece));
    });
}

// Texts that run on another system's database, not on the workstation's.
const SourcePiece kOtherDatabaseTexts[] = {
    // The agreements of another trading system, read through its data-link file.
    {"import/ImportFromRTS.cpp", "from ((agr a left join bank b1"},
};

bool runsOnAnotherDatabase(const TSourceSqlText& text)
{
    return std::any_of(std::begin(kOtherDatabaseTexts), std::end(kOtherDatabaseTexts), [&](const SourcePiece& t) {
        return text.file == QLatin1String(t.file) && text.text.contains(QLatin1String(t.piece));
    });
}

QList<TSourceSqlText> sourceTexts()
{
    // The update library's own statements make the schema; its tests see to them.
    static const QList<TSourceSqlText> texts =
        CollectSqlTextsUnder(QStringLiteral(ZELT_SOURCE_DIR), {QStringLiteral("updatelib")});
    return texts;
}

// The temporary tables the sources make on their own connection before they
// use them ("create temp table NAME"), by name, read from the sources as they
// stand (the statement collector keeps no table definitions).
const QSet<QString>& temporaryTables()
{
    static const QSet<QString> names = [] {
        QSet<QString> found;
        static const QRegularExpression made(
            QStringLiteral(R"(create\s+temp(?:orary)?\s+table\s+(?:if\s+not\s+exists\s+)?(?:pg_temp\.)?(\w+))"),
            QRegularExpression::CaseInsensitiveOption);
        QDirIterator files(QStringLiteral(ZELT_SOURCE_DIR), {QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto it = made.globalMatch(text); it.hasNext();)
                found.insert(it.next().captured(1).toLower());
        }
        return found;
    }();
    return names;
}

// True when the server's text says that a temporary table the program makes
// itself does not exist (a relation named with "#" or one the sources create).
bool NamesOwnTemporaryTable(const QString& databaseText)
{
    static const QRegularExpression relation(QStringLiteral(R"re(relation "(?:pg_temp\.)?([^"]+)" does not exist)re"));
    const QRegularExpressionMatch m = relation.match(databaseText);
    if (!m.hasMatch())
        return false;
    const QString name = m.captured(1);
    return name.startsWith(QLatin1Char('#')) || temporaryTables().contains(name.toLower());
}

// The outcome of preparing a set of texts: those that name what the schema
// lacks, those whose place-holders stand for names, and those that did not
// prepare for another reason (a text the code completes before running it).
struct Outcome
{
    int prepared = 0;
    QStringList missing;
    QStringList namesByPlaceHolder;
    QStringList unprepared;

    void print(const char* what) const
    {
        std::cout << what << ": " << prepared << " prepared; " << namesByPlaceHolder.size()
                  << " name a relation or column by a place-holder: " << namesByPlaceHolder.join(QStringLiteral(", ")).toStdString()
                  << "\n" << unprepared.size() << " not prepared for other reasons:";
        for (const QString& line : unprepared)
            std::cout << "\n  " << line.toStdString();
        std::cout << std::endl;
    }
};

class ProgramRelationsTest : public ChainDatabaseTest
{
protected:
    bool sharesDatabase() const override { return true; }

    // The server's error of preparing the text, invalid when it prepares.
    QSqlError prepareError(const QString& sql)
    {
        Exec(QStringLiteral("savepoint zelt_text"));
        QSqlQuery q(db());
        const bool ok = q.exec(QStringLiteral("prepare zelt_text as ") + sql);
        const QSqlError error = q.lastError();
        Exec(ok ? QStringLiteral("deallocate zelt_text; release savepoint zelt_text")
                : QStringLiteral("rollback to savepoint zelt_text; release savepoint zelt_text"));
        return ok ? QSqlError() : error;
    }

    void Prepare(const QString& where, const QString& sql, Outcome& outcome)
    {
        QString text = sql.trimmed();
        while (text.endsWith(QLatin1Char(';')))
            text.chop(1);
        TStandIns standIns = WithStandIns(text);
        if (standIns.namesObject) {
            outcome.namesByPlaceHolder << where;
            return;
        }
        if (standIns.text.contains(QLatin1Char(';'))) {
            outcome.unprepared << where + QStringLiteral(": several statements");
            return;
        }
        QSqlError error = prepareError(standIns.text);
        // A place-holder where the code may leave a clause out.
        if (error.nativeErrorCode() == QLatin1String(kSyntaxError) && standIns.text != text)
            if (const QSqlError without = prepareError(WithStandIns(text, QString()).text); !without.isValid())
                error = without;
        if (!error.isValid()) {
            ++outcome.prepared;
            return;
        }
        const QString line = where + QStringLiteral(": ") + error.databaseText().section(QLatin1Char('\n'), 0, 0);
        const QString state = error.nativeErrorCode();
        if (state == QLatin1String(kUndefinedTable) && NamesOwnTemporaryTable(error.databaseText()))
            outcome.unprepared << line;
        else if (state == QLatin1String(kUndefinedTable) || state == QLatin1String(kUndefinedColumn))
            outcome.missing << line;
        else
            outcome.unprepared << line;
    }
};

TEST_F(ProgramRelationsTest, StoredStatementsNameOnlyWhatExists)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "select 'sqls ' || sql_id, sql_str from sqls "
        "union all select 'doc_categories ' || doc_category_id || ' ' || coalesce(code, ''), sql_str from doc_categories "
        "order by 1")))
        << q.lastError().text().toStdString();
    Outcome outcome;
    while (q.next()) {
        const QString sql = q.value(1).toString();
        if (sql.trimmed().isEmpty() || sql.contains(QLatin1String(kNotWritten)))
            continue;
        Prepare(q.value(0).toString(), sql, outcome);
    }
    outcome.print("stored statements");
    EXPECT_TRUE(outcome.missing.isEmpty()) << outcome.missing.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(outcome.prepared, 0);
}

TEST_F(ProgramRelationsTest, SourceStatementsNameOnlyWhatExists)
{
    Outcome outcome;
    for (const TSourceSqlText& text : sourceTexts())
        if (!runsOnFirstVersion(text) && !runsOnAnotherDatabase(text))
            Prepare(QStringLiteral("%1:%2").arg(text.file).arg(text.line), text.text, outcome);
    outcome.print("source statements");
    EXPECT_TRUE(outcome.missing.isEmpty()) << outcome.missing.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(outcome.prepared, 0);
}

// The texts that run before the update, on the initial database.
class FirstVersionRelationsTest : public ProgramRelationsTest
{
protected:
    int chainVersion() const override { return 1; }
};

TEST_F(FirstVersionRelationsTest, SourceStatementsNameOnlyWhatExists)
{
    Outcome outcome;
    int found = 0;
    for (const TSourceSqlText& text : sourceTexts())
        if (runsOnFirstVersion(text)) {
            ++found;
            Prepare(QStringLiteral("%1:%2").arg(text.file).arg(text.line), text.text, outcome);
        }
    EXPECT_EQ(found, static_cast<int>(std::size(kSourcePieces))) << "a listed text is no longer in its file";
    EXPECT_EQ(outcome.prepared, found) << (outcome.missing + outcome.unprepared).join(QLatin1Char('\n')).toStdString();
}

} // namespace

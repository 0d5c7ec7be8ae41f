// The whole chain of version steps from an empty database, as a new
// workstation's database is made, with its time printed so that the cost of
// each added step stays in view; and what the finished database must offer the
// workstation: every view readable, every stored SQL text valid on its schema.
#include "StepChain.h"

#include "updatelib/InitialDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <iostream>

namespace {

// The highest major version whose step the library carries, and the version
// of the current release that a run reaches.
constexpr int HighestStep = 181;
const char kCurrentVersion[] = "181.1";

class StepChainRunTest : public DatabaseTest
{
protected:
    QString storedVersion() const
    {
        return Scalar(QStringLiteral("select VarValue from control where varname = 'SCHEMA_VERSION'")).toString();
    }

    // The first error of the statement, empty when it runs.
    QString errorOf(const QString& sql) const
    {
        QSqlQuery q(db());
        return q.exec(sql) ? QString() : q.lastError().databaseText();
    }

    // "" when the text prepares on the schema, else the server's error.
    QString prepareError(const QString& sql) const
    {
        const QString error = errorOf(QStringLiteral("prepare zelt_stored_text as ") + sql);
        if (error.isEmpty())
            errorOf(QStringLiteral("deallocate zelt_stored_text"));
        return error;
    }

    // Tables of the schema that have every one of the columns.
    QStringList tablesWithColumns(const QStringList& columns) const
    {
        QStringList quoted;
        for (const QString& c : columns)
            quoted << QStringLiteral("'%1'").arg(c.toLower());
        QSqlQuery q(db());
        q.exec(QStringLiteral("select table_name from information_schema.columns where table_schema = current_schema() and "
                              "lower(column_name) in (%1) group by table_name having count(distinct lower(column_name)) = %2 "
                              "order by table_name")
                   .arg(quoted.join(QLatin1Char(',')))
                   .arg(quoted.size()));
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString();
        return tables;
    }

    // The tables a copy text may name for its bare "%s": the body tables of
    // the descriptors that use it, else every table with the columns it copies.
    QStringList candidateTables(const QString& sqlId, const QString& sql) const
    {
        QStringList tables =
            Column(QStringLiteral("select distinct od.body_table from sql_descriptors sd join order_descriptors od on "
                                  "od.order_desc_id = sd.order_desc_id where sd.sql_id = '%1' and coalesce(od.body_table, '') "
                                  "<> '' order by 1")
                       .arg(QString(sqlId).replace(QLatin1Char('\''), QLatin1String("''"))))
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        static const QRegularExpression copy(QStringLiteral(R"(insert\s+into\s+%s\s*(\(([^)]*)\))?\s*select\s+(.*?)\s+from\s+%s)"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = copy.match(sql);
        if (m.hasMatch()) {
            QStringList columns;
            const QString list = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
            for (QString item : list.split(QLatin1Char(','))) {
                item = item.trimmed();
                const qsizetype as = item.lastIndexOf(QRegularExpression(QStringLiteral(R"(\s+as\s+)"),
                                                                         QRegularExpression::CaseInsensitiveOption));
                if (!m.captured(2).isEmpty() || as < 0)
                    columns << item.section(QLatin1Char(' '), -1);
                else if (!item.startsWith(QLatin1Char('%')))
                    columns << item.left(as).trimmed();
            }
            columns.removeIf([](const QString& c) { return !QRegularExpression(QStringLiteral("^\\w+$")).match(c).hasMatch(); });
            if (!columns.isEmpty())
                tables << tablesWithColumns(columns);
        }
        return tables;
    }

    // The text with its format place-holders given sample values: numbers 1,
    // quoted texts x, a bare %s the table.
    static QString filled(const QString& sql, const QString& table)
    {
        static const QRegularExpression placeholder(QStringLiteral("%(\\d+:)?([ds])"));
        QString out;
        qsizetype last = 0;
        for (auto it = placeholder.globalMatch(sql); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out += sql.mid(last, m.capturedStart() - last);
            const bool quoted = m.capturedStart() > 0 && sql.at(m.capturedStart() - 1) == QLatin1Char('\'');
            out += m.captured(2) == QLatin1String("d") ? QStringLiteral("1") : quoted ? QStringLiteral("x") : table;
            last = m.capturedEnd();
        }
        return out + sql.mid(last);
    }

    // Every stored text not written yet is skipped; the others must prepare.
    QStringList storedTextsThatDoNotPrepare() const
    {
        QStringList failures;
        QSqlQuery q(db());
        q.exec(QStringLiteral("select 'SQLs ' || sql_id, sql_id, sql_str from sqls union all select 'doc_categories ' || "
                              "doc_category_id || ' ' || caption, '', sql_str from doc_categories order by 1"));
        while (q.next()) {
            const QString sql = q.value(2).toString();
            if (sql.trimmed().isEmpty() || sql.contains(QLatin1String("@NOT_WRITTEN_YET@")))
                continue;
            const bool namesTable = filled(sql, QStringLiteral("@")).contains(QLatin1Char('@'));
            QStringList tables = namesTable ? candidateTables(q.value(1).toString(), sql) : QStringList{QString()};
            QString firstError = namesTable && tables.isEmpty() ? QStringLiteral("no table has the columns it copies") : QString();
            bool prepared = false;
            for (const QString& table : tables) {
                const QString error = prepareError(filled(sql, table));
                if (error.isEmpty()) {
                    prepared = true;
                    break;
                }
                if (firstError.isEmpty())
                    firstError = error;
            }
            if (!prepared)
                failures << q.value(0).toString() + QStringLiteral(": ") + firstError.trimmed();
        }
        return failures;
    }

    QStringList viewsThatCannotBeRead() const
    {
        QStringList failures;
        for (const QString& view : Column(QStringLiteral("select table_name from information_schema.views where table_schema = "
                                                         "current_schema() order by 1"))
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString error = errorOf(QStringLiteral("select * from %1 limit 0").arg(view));
            if (!error.isEmpty())
                failures << view + QStringLiteral(": ") + error.trimmed();
        }
        return failures;
    }
};

// The chain from an empty database is run once per test run, by the maker of
// the lower templates (zelt_chain_templates lower prints its time): each of
// them is the one below it and one more step, from the initial database up.
// The template just below the highest holds every step but the last; the last
// one is taken here.
class ChainFromEmptyTest : public ChainDatabaseTest
{
protected:
    int chainVersion() const override { return HighestStep - 1; }
};

TEST_F(ChainFromEmptyTest, EmptyDatabaseReachesTheHighestStep)
{
    const auto version = [&] {
        return Scalar(QStringLiteral("select VarValue from control where varname = 'SCHEMA_VERSION'")).toString();
    };
    // The lower version with its own minor steps ("180.1").
    ASSERT_EQ(version().section(QLatin1Char('.'), 0, 0), QString::number(HighestStep - 1));
    QElapsedTimer timer;
    timer.start();
    RunChain(db().connectionName(), HighestStep - 1, HighestStep);
    std::cout << "chain " << HighestStep - 1 << " -> " << HighestStep << ": " << timer.elapsed() << " ms";
    if (!ChainGaps().isEmpty())
        std::cout << " (steps not built yet: " << ChainGaps().join(QLatin1Char(' ')).toStdString() << ")";
    std::cout << std::endl;
    EXPECT_EQ(version(), QLatin1String(kCurrentVersion));
}

// The workstation's way: one run of the library from the initial database to
// the current version, every step and the closing steps included; the next
// start finds nothing to do. The database it leaves is what the workstation
// works on: its views and stored SQL texts must run there.
TEST_F(StepChainRunTest, OneRunTakesAnEmptyDatabaseToTheCurrentVersion)
{
    ASSERT_TRUE(CreateInitialDatabase(db()));
    QElapsedTimer timer;
    timer.start();
    RunUpdate(db().connectionName(), QStringLiteral("1"), QLatin1String(kCurrentVersion));
    std::cout << "one run 1 -> " << kCurrentVersion << ": " << timer.elapsed() << " ms" << std::endl;
    ASSERT_EQ(storedVersion(), QLatin1String(kCurrentVersion));

    RunUpdate(db().connectionName(), QLatin1String(kCurrentVersion), QLatin1String(kCurrentVersion));
    EXPECT_TRUE(LastRunProtocol().filter(QStringLiteral("Обновление базы данных до")).isEmpty())
        << LastRunProtocol().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(storedVersion(), QLatin1String(kCurrentVersion));

    const QStringList views = viewsThatCannotBeRead();
    EXPECT_TRUE(views.isEmpty()) << views.join(QLatin1Char('\n')).toStdString();
    const QStringList texts = storedTextsThatDoNotPrepare();
    EXPECT_TRUE(texts.isEmpty()) << texts.size() << " stored texts do not prepare:\n"
                                 << texts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(StepChainRunTest, EveryStepUpToTheHighestIsBuilt)
{
    for (int major = 2; major <= HighestStep; ++major)
        EXPECT_TRUE(LibraryHasStep(QStringLiteral("UpdateVersion%1").arg(major))) << major;
}

class ChainTemplateTest : public StepChainTest
{
protected:
    int chainVersion() const override { return 12; }
};

TEST_F(ChainTemplateTest, StartsAtItsVersion)
{
    EXPECT_EQ(storedVersion(), QStringLiteral("12"));
}

// Without a version of its own, a chain database is at the current version,
// with the rows the closing steps of a run load.
class CurrentChainDatabase : public ChainDatabaseTest
{
};

TEST_F(CurrentChainDatabase, IsAtTheCurrentVersion)
{
    EXPECT_EQ(HighestChainVersion(), HighestStep);
    EXPECT_EQ(CurrentChainVersion(), QLatin1String(kCurrentVersion));
    EXPECT_EQ(Scalar(QStringLiteral("select VarValue from control where varname = 'SCHEMA_VERSION'")).toString(),
              QLatin1String(kCurrentVersion));
    EXPECT_GT(Scalar(QStringLiteral("select count(*) from doc_categories")).toInt(), 0);
}

// The control templates the library carries written (not placeholders) reach
// their rows byte for byte on a new database and, since the closing steps run
// on every run, on a database that was at the current version before.
TEST_F(CurrentChainDatabase, WrittenControlTemplatesAreTheLibrarysBytesAlsoAfterARunAtTheCurrentVersion)
{
    QMap<QString, QByteArray> written;
    for (const char* name : {"PRINT_TEMPLATE", "COMPARE_RPZ_JS", "ADM_ACT_PRINT", "OWNERLISTDICTTEMPLATE",
                             "DOCLISTERRORTEMPLATE"}) {
        QFile resource(QStringLiteral(ZELT_FIXTURES_DIR "/../../src/updatelib/resources/printforms/")
                       + QLatin1String(name));
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = resource.readAll();
        if (!bytes.startsWith("@PLACEHOLDER@"))
            written.insert(QLatin1String(name), bytes);
    }
    ASSERT_TRUE(written.contains(QStringLiteral("DOCLISTERRORTEMPLATE")));
    const auto stored = [this](const QString& name) {
        return Scalar(QStringLiteral("select vardata from control where systemid = 'SYS' and varname = '%1'").arg(name))
            .toByteArray();
    };
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        EXPECT_EQ(stored(it.key()), it.value()) << it.key().toStdString();

    // An earlier build left the rows without their templates.
    Exec(QStringLiteral("update control set vardata = null where systemid = 'SYS' and varname in ('%1')")
             .arg(written.keys().join(QStringLiteral("', '"))));
    RunUpdate(db().connectionName(), QLatin1String(kCurrentVersion), QLatin1String(kCurrentVersion));
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        EXPECT_EQ(stored(it.key()), it.value()) << it.key().toStdString();
}

} // namespace

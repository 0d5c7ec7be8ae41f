// The lists at the end of PLACEHOLDERS.md: what this build does not carry, from
// the resources and from the database the chain makes at the program's
// version. The file is compared with them line by line; with
// ZELT_WRITE_PLACEHOLDERS=1 (scripts/placeholders) the lists are written.
#include "ChainTemplates.h"
#include "UpdateTestSupport.h"

#include "core/data/StoredTextMarkers.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QString kFile = QStringLiteral(ZELT_FIXTURES_DIR "/../../src/updatelib/resources/PLACEHOLDERS.md");
const QString kStart = QStringLiteral("<!-- The lists below are written by scripts/placeholders from the resources "
                                      "and a database the chain makes; do not edit them. -->");
const QString kKeptTable = QStringLiteral(ZELT_FIXTURES_DIR "/../../scripts/placeholders-kept.tsv");
const QString kReadme = QStringLiteral(ZELT_FIXTURES_DIR "/../../README.md");
const QString kReadmeStart =
    QStringLiteral("<!-- The list below is written by scripts/placeholders from scripts/placeholders-kept.tsv; do not edit it. -->");
const QString kReadmeEnd = QStringLiteral("<!-- The end of the list written by scripts/placeholders. -->");

// A text that stays a placeholder: the resource, what reads it, why it stays.
struct KeptPlaceholder
{
    QString resource;
    QString use;
    QString why;
};

std::vector<KeptPlaceholder> KeptPlaceholders()
{
    std::vector<KeptPlaceholder> kept;
    QFile file(kKeptTable);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << kKeptTable.toStdString();
        return kept;
    }
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 3 || fields.contains(QString())) {
            ADD_FAILURE() << "not a resource, its use and why between tabs: " << line.toStdString();
            continue;
        }
        kept.push_back({fields.at(0), fields.at(1), fields.at(2)});
    }
    return kept;
}

// The list of the texts that stay placeholders, one line each, as both files show it.
QStringList KeptLines()
{
    QStringList lines;
    for (const KeptPlaceholder& k : KeptPlaceholders())
        lines << QStringLiteral("- `%1`: %2; %3.").arg(k.resource, k.use, k.why);
    return lines;
}

QString Listed(const QString& caption, QStringList items)
{
    items.sort();
    return QStringLiteral("%1 (%2): %3.").arg(caption).arg(items.size()).arg(items.isEmpty() ? QStringLiteral("none")
                                                                                             : items.join(QStringLiteral(", ")));
}

// The text of a column of any type, to be looked at.
QString TextOf(const QSqlDatabase& db, const char* table, const char* column)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select data_type from information_schema.columns where table_schema = current_schema() "
                             "and lower(table_name) = lower(?) and lower(column_name) = lower(?)"));
    q.addBindValue(QLatin1String(table));
    q.addBindValue(QLatin1String(column));
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString() == QLatin1String("bytea") ? QStringLiteral("encode(%1, 'escape')").arg(QLatin1String(column))
                                                           : QStringLiteral("%1::text").arg(QLatin1String(column));
}

QStringList Column(const QSqlDatabase& db, const QString& sql)
{
    QStringList values;
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return values;
    }
    while (q.next())
        values << q.value(0).toString();
    return values;
}

// A row holds no text: none, blanks, the marker of a text not written or a placeholder.
QString NoText(const QString& text)
{
    return QStringLiteral("(%1 is null or btrim(%1, e' \\t\\r\\n') = '' or btrim(%1, e' \\t\\r\\n') = '%2' or %1 like "
                          "'@PLACEHOLDER@%%')")
        .arg(text, QLatin1String(kCatalogTextNotWritten));
}

// The descriptors that reach a row, active ones marked with "*".
QString Reached(const QString& descriptors)
{
    return QStringLiteral("coalesce((select ' [' || string_agg(distinct od.order_desc_id::text || case when od.isactive = "
                          "'Y' then '*' else '' end, ', ') || ']' from order_descriptors od where od.order_desc_id in (%1)), '')")
        .arg(descriptors);
}

// Every line of the lists, as the resources and the database give them.
QStringList PlaceholderLines(const QSqlDatabase& db)
{
    QStringList lines;
    CreateUpdateCatalogs();
    QStringList statements, templates;
    const TXMLTable_sqls sqls = SQLStatements().SqlStatements().Table_sqls();
    for (int i = 0; i < sqls.Count(); ++i)
        if (IsCatalogTextNotWritten(sqls.Item(i).Statement()))
            statements << sqls.Item(i).Sql_id();
    const TXMLIXmlTemplates xml = XmlTemplates().Templates();
    for (int i = 0; i < xml.Count(); ++i)
        if (IsCatalogTextNotWritten(xml.Item(i).RawTemplate()))
            templates << QStringLiteral("%1 %2").arg(xml.Item(i).Template_name()).arg(xml.Item(i).Template_version());
    FreeUpdateCatalogs();
    statements.removeDuplicates();
    templates.removeDuplicates();
    lines << Listed(QStringLiteral("Catalog statements not written"), statements)
          << Listed(QStringLiteral("Catalog templates not written"), templates);

    // Records not written whose row a step fills with a text of its own.
    const QStringList statementsWithText = Column(
        db, QStringLiteral("select sql_id from sqls where not %1").arg(NoText(TextOf(db, "sqls", "sql_str"))));
    const QStringList templatesWithText =
        Column(db, QStringLiteral("select xml_template_name || ' ' || xml_template_version from xml_templates where not %1")
                       .arg(NoText(TextOf(db, "xml_templates", "xml_template"))));
    QStringList filled;
    for (const QString& id : statements)
        if (statementsWithText.contains(id, Qt::CaseInsensitive))
            filled << QStringLiteral("statement ") + id;
    for (const QString& key : templates)
        if (templatesWithText.contains(key, Qt::CaseInsensitive))
            filled << QStringLiteral("template ") + key;
    lines << Listed(QStringLiteral("Catalog records not written whose row a step gives a text"), filled);

    // The resources are registered by the first one read.
    LoadResourceBytes(QStringLiteral("catalogs/SQL_STATEMENT"));
    QStringList files;
    QDirIterator it(QStringLiteral(":/kestrin"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.read(64).startsWith("@PLACEHOLDER@"))
            files << path.mid(QStringLiteral(":/kestrin/").size());
    }
    lines << Listed(QStringLiteral("Resource files holding a placeholder"), files);
    // What stays a placeholder is one still.
    for (const KeptPlaceholder& k : KeptPlaceholders())
        EXPECT_TRUE(files.contains(k.resource))
            << k.resource.toStdString() << " is no longer a placeholder: take it out of " << kKeptTable.toStdString();
    lines << QStringLiteral("Texts that stay placeholders, what reads them and why:") << KeptLines();

    const struct
    {
        const char* table;
        const char* key;
        const char* column;
        const char* descriptors; // the descriptors that reach a row "r" (its key "r.k")
        const char* condition;   // the rows that hold texts
    } tables[] = {
        {"sqls", "sql_id", "sql_str", "select order_desc_id from sql_descriptors where lower(sql_id) = lower(r.k)", "true"},
        {"xml_templates", "xml_template_name || ' ' || xml_template_version", "xml_template",
         "select order_desc_id from order_descriptors where xml_template_id = r.xml_template_id", "true"},
        {"rpt_templates", "print_form_id", "rpt_template", "select order_desc_id from rpt_rel_od where print_form_id = r.print_form_id", "true"},
        {"xml_schemas", "xml_schema_id", "xml_schema",
         "select order_desc_id from order_descriptors where xml_schema_id = r.xml_schema_id", "true"},
        {"help_files", "help_id", "help_file", "select null::integer", "true"},
        // The settings keep their values there too: only the templates count.
        {"control", "varname", "vardata", "select null::integer",
         "varname in ('PRINT_TEMPLATE', 'COMPARE_RPZ_JS', 'ADM_ACT_PRINT', 'OWNERLISTDICTTEMPLATE', 'DOCLISTERRORTEMPLATE')"},
        {"dbf_templates", "template_id", "dbf_template", "select null::integer", "true"},
    };
    QStringList unreached;
    for (const auto& t : tables) {
        const QString text = TextOf(db, t.table, t.column);
        if (text.isEmpty())
            continue;
        const QString select =
            QStringLiteral("select k || %1 from (select (%2)::text as k, r.* from %3 r where %4 and %5) r")
                .arg(Reached(QLatin1String(t.descriptors)), QLatin1String(t.key), QLatin1String(t.table), NoText(text),
                     QLatin1String(t.condition));
        const QStringList rows = Column(db, select);
        lines << Listed(QStringLiteral("Rows of %1 without a text").arg(QLatin1String(t.table)), rows);
        if (QLatin1String(t.descriptors) != QLatin1String("select null::integer"))
            for (const QString& row : rows)
                if (!row.contains(QLatin1Char('[')))
                    unreached << QStringLiteral("%1 %2").arg(QLatin1String(t.table), row);
    }
    lines << Listed(QStringLiteral("Rows without a text that no descriptor reaches"), unreached);
    lines << Listed(QStringLiteral("Links to statements that do not exist"),
                    Column(db, QStringLiteral("select distinct order_desc_id || ' ' || sql_id from sql_descriptors d where "
                                              "not exists (select 1 from sqls s where lower(s.sql_id) = lower(d.sql_id))")));
    return lines;
}

// The lines of the file's lists that differ from the lines wanted, each named.
QStringList Changed(const QString& file, const QStringList& wanted)
{
    const qsizetype start = file.indexOf(kStart);
    const QStringList held = start < 0 ? QStringList() : file.mid(start + kStart.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList changed;
    for (const QString& line : wanted)
        if (!held.contains(line))
            changed << QStringLiteral("missing: ") + line;
    for (const QString& line : held)
        if (!wanted.contains(line))
            changed << QStringLiteral("stale: ") + line;
    return changed;
}

QString WithLists(const QString& file, const QStringList& lines)
{
    const qsizetype start = file.indexOf(kStart);
    const QString prose = start < 0 ? file.trimmed() + QStringLiteral("\n\n## What this build does not carry\n\n")
                                    : file.left(start);
    return prose + kStart + QStringLiteral("\n\n") + lines.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

// The README's list between its two marks, one line each; empty without the marks.
QStringList ReadmeList(const QString& readme)
{
    const qsizetype start = readme.indexOf(kReadmeStart);
    const qsizetype end = readme.indexOf(kReadmeEnd);
    if (start < 0 || end < start)
        return {};
    return readme.mid(start + kReadmeStart.size(), end - start - kReadmeStart.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString WithReadmeList(const QString& readme, const QStringList& lines)
{
    const qsizetype start = readme.indexOf(kReadmeStart);
    const qsizetype end = readme.indexOf(kReadmeEnd);
    if (start < 0 || end < start)
        return readme;
    return readme.left(start + kReadmeStart.size()) + QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QLatin1Char('\n') +
           readme.mid(end);
}

class PlaceholdersListTest : public ChainDatabaseTest
{
};

TEST_F(PlaceholdersListTest, TheFilesListsAreWhatTheResourcesAndTheChainsDatabaseHold)
{
    QFile file(kFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kFile.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QStringList lines = PlaceholderLines(db());
    QFile readmeFile(kReadme);
    ASSERT_TRUE(readmeFile.open(QIODevice::ReadOnly)) << kReadme.toStdString();
    const QString readme = QString::fromUtf8(readmeFile.readAll());
    readmeFile.close();
    ASSERT_TRUE(readme.contains(kReadmeStart) && readme.contains(kReadmeEnd)) << "the README has lost its list's marks";
    if (qEnvironmentVariable("ZELT_WRITE_PLACEHOLDERS") == QLatin1String("1")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(WithLists(text, lines).toUtf8());
        ASSERT_TRUE(readmeFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        readmeFile.write(WithReadmeList(readme, KeptLines()).toUtf8());
        GTEST_SKIP() << "lists written: " << kFile.toStdString() << ", " << kReadme.toStdString();
    }
    EXPECT_EQ(Changed(text, lines), QStringList()) << "run scripts/placeholders";
    EXPECT_EQ(ReadmeList(readme), KeptLines()) << "run scripts/placeholders";

    // A file with one line of its lists removed is stale, and the line is named.
    QString stale = WithLists(text, lines);
    stale.remove(lines.first() + QLatin1Char('\n'));
    EXPECT_EQ(Changed(stale, lines), QStringList{QStringLiteral("missing: ") + lines.first()});
}

} // namespace

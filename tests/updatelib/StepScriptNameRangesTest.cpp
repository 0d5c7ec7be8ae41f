// The step scripts look for a column of a table whose name they compare in
// upper case, and let the name index narrow the tables first to the names that
// start with the table's first letter in either case, or beyond ASCII. Every
// such probe of every script finds here the same tables as the comparison
// alone, among tables named like it in other cases, with quotes, with letters
// beyond ASCII that are ASCII letters in upper case, and named like the other
// probes' tables (missing ones, for this probe).
#include "UpdateTestSupport.h"

#include "updatelib/UpdateContext.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

struct RangedProbe
{
    QString file;
    QString ranges;
    QString name;
};

QList<RangedProbe> rangedProbes()
{
    (void)LoadScriptResource(QStringLiteral("steps/v135/UPDATE_4045.sql")); // the resources are there from now on
    static const QRegularExpression probe(
        QStringLiteral(R"(where (\(c\.relname >= [^\n]*\n\s*or c\.relname >= E'\\u0080'\)|\(c\.relname >= '.' and c\.relname < '.' )"
                       R"(or c\.relname >= E'\\u0080'\))\s+and upper\(c\.relname\) = upper\('([a-z0-9_]+)'\))"));
    QList<RangedProbe> probes;
    QDirIterator files(QStringLiteral(":/kestrin/steps"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& m : probe.globalMatch(text))
            probes.append({path, m.captured(1), m.captured(2)});
    }
    return probes;
}

class StepScriptNameRangesTest : public DatabaseTest
{
};

TEST_F(StepScriptNameRangesTest, RangedProbesFindWhatTheUpperCaseComparisonFinds)
{
    const QList<RangedProbe> probes = rangedProbes();
    ASSERT_GE(probes.size(), 30);
    // "ı" (dotless i) and "ſ" (long s) are I and S in upper case.
    const auto variants = [](const QString& name) {
        QString mixed = name;
        for (qsizetype i = 0; i < mixed.size(); i += 2)
            mixed[i] = mixed.at(i).toUpper();
        QString beyond = name;
        beyond.replace(QLatin1Char('i'), QChar(0x0131)).replace(QLatin1Char('s'), QChar(0x017F));
        return QStringList{name, name.toUpper(), mixed, beyond, QStringLiteral("x") + name, name.left(name.size() - 1)};
    };
    QSet<QString> names;
    for (const RangedProbe& p : probes)
        for (const QString& v : variants(p.name))
            names.insert(v);
    for (const QString& name : names)
        execDirect(db(), QStringLiteral("create table \"%1\" (id int)").arg(name));
    for (const RangedProbe& p : probes) {
        const QString found = QStringLiteral("select coalesce(string_agg(c.relname, ' ' order by c.relname), '') "
                                             "from pg_class c where %1upper(c.relname) = upper('%2')");
        const QString alone = valueDirect(db(), found.arg(QString(), p.name)).toString();
        EXPECT_EQ(valueDirect(db(), found.arg(p.ranges + QStringLiteral(" and "), p.name)).toString(), alone)
            << p.file.toStdString() << ' ' << p.name.toStdString();
        EXPECT_GE(alone.count(QLatin1Char(' ')), 2) << p.name.toStdString();
    }
}

} // namespace

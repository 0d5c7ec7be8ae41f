/*
 * Runs pg_dump on a database and condenses its text into a map with an MD5 digest for each object,
 * so that two databases can be compared entry by entry. The dump is read line by line: a header
 * line closes the section before it and names the next, and the lines between go into that
 * section's digest. Failed queries and a failed pg_dump end in an exception.
 */
#include "DumpDigest.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

QString queryValue(const QSqlDatabase& connection, const QString& sql)
{
    QSqlQuery q(connection);
    // A query that succeeds but returns no row also counts as a failure, so callers get a value
    // from the first row or an exception.
    if (!q.exec(sql) || !q.next())
        fail(sql + QStringLiteral(": ") + q.lastError().text());
    return q.value(0).toString();
}

QByteArray plainDump(const TestServer& server, const QString& database)
{
    // The server's own pg_dump, of the same version as the server.
    QString binDir;
    {
        const QString name = QStringLiteral("dump_digest_bindir");
        {
            QSqlDatabase connection = server.open(name, QStringLiteral("postgres"));
            binDir = queryValue(connection, QStringLiteral("select setting from pg_config where name = 'BINDIR'"));
            connection.close();
        }
        // The inner block has ended by now, so no QSqlDatabase object still holds the connection
        // when its name is removed, as Qt requires.
        QSqlDatabase::removeDatabase(name);
    }
    QProcess dump;
    dump.start(binDir + QStringLiteral("/pg_dump"),
               {QStringLiteral("--no-owner"), QStringLiteral("-h"), server.host, QStringLiteral("-p"),
                QString::number(server.port), QStringLiteral("-U"), server.user, QStringLiteral("-d"), database});
    // The wait has no time limit, since a dump can outlast Qt's default of 30 seconds.
    if (!dump.waitForFinished(-1) || dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0)
        fail(QStringLiteral("pg_dump ") + database + QStringLiteral(": ") + QString::fromLocal8Bit(dump.readAllStandardError()));
    return dump.readAllStandardOutput();
}

QString digestOf(const QStringList& lines)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(lines.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace

QMap<QString, QString> DumpDigest(const TestServer& server, const QString& database)
{
    // "-- Name: control; Type: TABLE; Schema: public; Owner: -" and
    // "-- Data for Name: control; Type: TABLE DATA; Schema: public; Owner: -".
    static const QRegularExpression header(
        QStringLiteral("^-- (?:Data for )?Name: (.*); Type: ([^;]*); Schema: ([^;]*); Owner: .*$"));
    QMap<QString, QString> digest;
    QString key;
    QStringList body;
    QStringList rows;
    bool inRows = false;
    auto close = [&] {
        if (key.isEmpty())
            return;
        // COPY gives rows in no guaranteed order, so sorting makes equal contents give equal
        // digests.
        rows.sort();
        digest.insert(key, (rows.isEmpty() ? QString() : QStringLiteral("%1 rows\t").arg(rows.size())) +
                               digestOf(body + rows));
        body.clear();
        rows.clear();
    };
    for (const QString& line : QString::fromUtf8(plainDump(server, database)).split(QLatin1Char('\n'))) {
        // Rows are tested first because data may be blank or start with "--", and would otherwise
        // be skipped or taken for a header.
        if (inRows) {
            if (line == QLatin1String("\\."))
                inRows = false;
            else
                rows << line;
            continue;
        }
        const QRegularExpressionMatch m = header.match(line);
        if (m.hasMatch()) {
            close();
            // The type keeps a table's definition and contents apart: "TABLE\tpublic.control" and
            // "TABLE DATA\tpublic.control".
            key = m.captured(2) + QLatin1Char('\t') + m.captured(3) + QLatin1Char('.') + m.captured(1);
            continue;
        }
        // Comments, blank lines, the session settings in front and the
        // dump's own random guard lines are no content of the database.
        if (key.isEmpty() || line.isEmpty() || line.startsWith(QLatin1String("--")) ||
            line.startsWith(QLatin1String("\\restrict")) || line.startsWith(QLatin1String("\\unrestrict")))
            continue;
        body << line;
        if (line.startsWith(QLatin1String("COPY ")) && line.endsWith(QLatin1String("FROM stdin;")))
            inRows = true;
    }
    // No header follows the last section, so it is stored here.
    close();
    return digest;
}

int ServerMajorVersion(const QSqlDatabase& connection)
{
    // For example, 160004 / 10000 gives 16.
    return queryValue(connection, QStringLiteral("show server_version_num")).toInt() / 10000;
}

#pragma once

// A private PostgreSQL cluster of scripts/pgcluster for a benchmark, made in a
// temporary folder and stopped and removed with the object. The benchmark
// names the source folder as ZELT_SOURCE_DIR.

#include "ProcessCpu.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <stdexcept>

[[noreturn]] inline void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

// Runs a program to its end; its standard output, or a failure naming it.
inline QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
             QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// A private cluster of scripts/pgcluster, stopped and removed when it goes.
class Cluster
{
public:
    explicit Cluster(bool throwaway)
    {
        if (!m_dir.isValid())
            fail(QStringLiteral("no temporary folder"));
        // The server may run as another user (as "postgres" under root), who must reach the folder.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther);
        QStringList args{QStringLiteral("start"), m_dir.filePath(QStringLiteral("pg"))};
        if (throwaway)
            args << QStringLiteral("throwaway");
        for (const QString& line : run(script(), args).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString value = line.section(QLatin1Char('='), 1);
            if (line.startsWith(QLatin1String("PGHOST=")))
                m_host = value;
            else if (line.startsWith(QLatin1String("PGPORT=")))
                m_port = value.toInt();
            else if (line.startsWith(QLatin1String("PGUSER=")))
                m_user = value;
        }
        QSqlDatabase admin = open(QStringLiteral("bench_admin"), QStringLiteral("postgres"));
        QSqlQuery q(admin);
        if (!q.exec(QStringLiteral("select setting from pg_config where name = 'BINDIR'")) || !q.next())
            fail(QStringLiteral("BINDIR: ") + q.lastError().text());
        m_binDir = q.value(0).toString();
    }
    ~Cluster()
    {
        for (const QString& name : QSqlDatabase::connectionNames())
            QSqlDatabase::removeDatabase(name);
        QProcess::execute(script(), {QStringLiteral("stop"), m_dir.filePath(QStringLiteral("pg"))});
    }

    QSqlDatabase open(const QString& connectionName, const QString& database) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(m_host);
        db.setPort(m_port);
        db.setUserName(m_user);
        db.setDatabaseName(database);
        if (!db.open())
            fail(QStringLiteral("connect to ") + database + QStringLiteral(": ") + db.lastError().text());
        return db;
    }
    void exec(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("bench_admin")));
        if (!q.exec(sql))
            fail(sql + QStringLiteral(": ") + q.lastError().text());
    }
    // A program of the server's bin folder with the connection arguments.
    QString tool(const QString& name, QStringList args) const
    {
        return run(binary(name), args << connectionArguments());
    }
    // The path of a program of the server's bin folder.
    QString binary(const QString& name) const { return m_binDir + QLatin1Char('/') + name; }
    // The arguments with which the server's programs reach the cluster.
    QStringList connectionArguments() const
    {
        return {QStringLiteral("-h"), m_host, QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"), m_user};
    }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // The CPU time the server's ended sessions have used, in seconds: the postmaster
    // adds a backend's time to its children's when the backend ends. A session's
    // work is the difference across it, read once waitForSessionsToEnd has seen it go.
    double endedSessionsCpuSeconds() const
    {
        QFile pidFile(m_dir.filePath(QStringLiteral("pg/data/postmaster.pid")));
        if (!pidFile.open(QIODevice::ReadOnly))
            fail(QStringLiteral("no postmaster.pid"));
        const QByteArray pid = pidFile.readLine().trimmed();
        const double seconds = ProcessCpuSeconds(pid.toLongLong(), true);
        if (seconds < 0)
            fail(QStringLiteral("cannot read the postmaster's processor time from /proc"));
        return seconds;
    }
    // Waits until no session is connected to the database and the postmaster has
    // had time to count the last one's time.
    void waitForSessionsToEnd(const QString& database) const
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("bench_admin")));
        for (int i = 0; i < 500; ++i) {
            if (!q.exec(QStringLiteral("select count(*) from pg_stat_activity where datname = '%1'").arg(database)) ||
                !q.next())
                fail(QStringLiteral("pg_stat_activity: ") + q.lastError().text());
            if (q.value(0).toInt() == 0)
                break;
            QThread::msleep(10);
        }
        QThread::msleep(50);
    }

private:
    static QString script() { return QStringLiteral(ZELT_SOURCE_DIR "/scripts/pgcluster"); }

    QTemporaryDir m_dir;
    QString m_host;
    int m_port = 0;
    QString m_user;
    QString m_binDir;
};


#pragma once

// A run of this test program again, as a child on the parent's database, that
// a crash point stops dead: the child test is chosen by its filter, the
// environment adds the values given, and the call returns once the server has
// ended the child's session (named by its application name), so that its
// transaction is rolled back and its locks are free.

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QThread>

struct TStoppedChild
{
    bool stopped = false; // ended by the crash point, not otherwise
    QString output;
};

inline TStoppedChild RunChildStoppedAt(const char* point, const QString& testFilter,
                                       const QMap<QString, QString>& values, const QSqlDatabase& db,
                                       const QString& applicationName)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = values.begin(); it != values.end(); ++it)
        environment.insert(it.key(), it.value());
    environment.insert(QStringLiteral("ZELT_CRASH_POINT"), QString::fromLatin1(point));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                {QStringLiteral("--gtest_filter=") + testFilter, QStringLiteral("--gtest_also_run_disabled_tests")});
    child.waitForFinished(120000);
    TStoppedChild result{child.exitStatus() == QProcess::CrashExit, QString::fromUtf8(child.readAll())};
    // The server ends the dead process's session a moment later.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() and "
                                 "pid <> pg_backend_pid() and application_name = ?"));
        q.addBindValue(applicationName);
        if (!q.exec() || !q.next() || q.value(0).toInt() == 0)
            break;
        QThread::msleep(50);
    }
    return result;
}

// Where the update chain spends its time: runs the chain from nothing to the
// workstation's schema version in a new database of the server that PGHOST,
// PGPORT and PGUSER name, and prints the slowest steps and, when the server
// loads pg_stat_statements, the statements that took the most time.
//
//   PGHOST=... PGPORT=... build-bench/bin/update_chain_profile
//       [--steps N] [--statements N] [--library FILE] [--target VERSION] [--keep]
//       [--database NAME --from VERSION]
//
// --library runs another build of the update library (an older one, to compare
// with); --target stops at another version than the workstation's; --keep
// leaves the database on the server and prints its name; --database and
// --from go on from a database a run with --keep left at that version.
//
// To see the statements, start the server with
// -c shared_preload_libraries=pg_stat_statements -c pg_stat_statements.track=all.
#include "ProcessCpu.h"
#include "core/startup/KestrinApi.h"
#include "core/startup/SchemaVersionCheck.h"
#include "updatelib/InitialDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One finished step of the chain: the version text the library reported and the step's elapsed
// time in nanoseconds.
struct StepTime
{
    QString version;
    qint64 nsecs = 0;
};

struct Recorder
{
    QElapsedTimer clock;
    qint64 lastStart = 0;
    std::vector<StepTime> steps;
    QStringList errors;
};

// The library's callbacks are plain functions and ignore their context pointer, so this one static
// object is how onStep and onError hand results to main.
Recorder& recorder()
{
    static Recorder r;
    return r;
}

// Keeps a step when its elapsed time is zero or more; a call with a negative time adds nothing, so
// it cannot lower the sum main builds. The text is copied into a QString and stays valid after the
// callback returns.
void onStep(void*, int, int, const char16_t* version, long long elapsedNs)
{
    if (elapsedNs >= 0)
        recorder().steps.push_back({QString::fromUtf16(version), elapsedNs});
}

void ignoreLine(void*, const char16_t*) {}

// Collects the text instead of showing it; main prints the collected lines, joined by newlines, if
// the update returns false.
void onError(void*, const char16_t* text)
{
    recorder().errors << QString::fromUtf16(text);
}

// The connection stays in Qt's registry under its name after the returned handle is gone, which
// lets main fetch "admin" and "chain" again at the end. Names must differ, since adding one twice
// replaces the earlier connection. A failed connect ends the program, so callers get an open
// connection.
QSqlDatabase open(const QString& name, const QString& database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(qEnvironmentVariable("PGHOST"));
    db.setPort(qEnvironmentVariableIntValue("PGPORT"));
    db.setUserName(qEnvironmentVariable("PGUSER"));
    db.setDatabaseName(database);
    if (!db.open())
        qFatal("connect to %s: %s", qPrintable(database), qPrintable(db.lastError().text()));
    return db;
}

// A failing statement ends the program through qFatal, so callers check nothing; no cleanup runs
// then, and a database already created stays on the server.
void exec(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// User plus system time of the whole process, all threads included: 2.3 s user and 0.2 s system
// give 2.5. Main uses the difference of two readings.
double clientCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the argument after the name: in "--steps 5" the name is at 1 and the value at 2. A
    // name that is absent (-1) or comes last gives the fallback.
    auto option = [&](const char* name, const QString& fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at > 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    const int stepsShown = option("--steps", QStringLiteral("20")).toInt();
    const int statementsShown = option("--statements", QStringLiteral("25")).toInt();
    const QString libraryFile = option("--library", QStringLiteral(KESTRIN_LIBRARY_PATH));
    const bool keep = args.contains(QLatin1String("--keep"));

    // RTLD_NOW resolves the library's symbols here, so a missing function stops the run before
    // anything is timed or created.
    void* handle = dlopen(QFile::encodeName(libraryFile).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        qFatal("cannot load the update library: %s", dlerror());
    const auto setHost = reinterpret_cast<KestrinSetHostProc>(dlsym(handle, "KestrinSetHost"));
    const auto updateVersion = reinterpret_cast<UpdateVersionProc>(dlsym(handle, "UpdateVersion"));
    if (!setHost || !updateVersion)
        qFatal("the update library lacks its entry");
    // Zero-initialised, so members not set below are null. It lives until main returns, hence its
    // address stays valid during the update.
    KestrinHost host{};
    host.protocolLine = &ignoreLine;
    host.errorBox = &onError;
    host.stepProgress = &onStep;
    setHost(&host);

    const QString existing = option("--database", QString());
    // The process id keeps concurrent runs apart: process 4242 creates chain_profile_4242.
    const QString database = existing.isEmpty() ? QStringLiteral("chain_profile_%1").arg(QCoreApplication::applicationPid())
                                                : existing;
    {
        const QSqlDatabase admin = open(QStringLiteral("admin"), QStringLiteral("postgres"));
        if (existing.isEmpty())
            exec(admin, QStringLiteral("create database %1").arg(database));
    }
    const QSqlDatabase db = open(QStringLiteral("chain"), database);
    QSqlQuery probe(db);
    // The reset doubles as a test: it fails when the server has not preloaded the module, and the
    // statement report is then skipped. It clears the counters of every database on the server.
    const bool statements = statementsShown > 0 && probe.exec(QStringLiteral("create extension if not exists pg_stat_statements")) &&
                            probe.exec(QStringLiteral("select pg_stat_statements_reset()"));

    const qint64 backendPid = probe.exec(QStringLiteral("select pg_backend_pid()")) && probe.next() ? probe.value(0).toLongLong() : 0;
    const double clientCpuBefore = clientCpuSeconds();
    // A negative reading counts as 0, so two unreadable ones print as 0.00 s.
    const double serverCpuBefore = std::max(0.0, ProcessCpuSeconds(backendPid));

    QElapsedTimer total;
    total.start();
    CreateInitialDatabase(db);
    const qint64 initial = total.nsecsElapsed();
    const QString target = option("--target", RequiredSchemaVersion());
    const QString from = option("--from", QStringLiteral("1"));
    // Both strings are named variables because utf16() points into their own storage, which must
    // outlive the call.
    const bool ok = updateVersion(reinterpret_cast<const char16_t*>(target.utf16()),
                                  reinterpret_cast<const char16_t*>(from.utf16()), "chain");
    const qint64 all = total.nsecsElapsed();
    if (!ok)
        qFatal("the update failed: %s", qPrintable(recorder().errors.join(QLatin1Char('\n'))));

    // Read before the report queries below, which run on the same backend and would add to its
    // time.
    std::printf("cpu: client %.2f s, server backend %.2f s\n", clientCpuSeconds() - clientCpuBefore,
                std::max(0.0, ProcessCpuSeconds(backendPid)) - serverCpuBefore);
    std::vector<StepTime> steps = recorder().steps;
    qint64 inSteps = 0;
    for (const StepTime& s : steps)
        inSteps += s.nsecs;
    // Closing steps are the remainder: 10 s in all, less 1 s initial and 8.5 s in steps, leaves
    // 0.5 s.
    std::printf("chain %.2f s: initial database %.2f s, %zu steps %.2f s, closing steps %.2f s\n", all / 1e9,
                initial / 1e9, steps.size(), inSteps / 1e9, (all - initial - inSteps) / 1e9);
    std::sort(steps.begin(), steps.end(), [](const StepTime& a, const StepTime& b) { return a.nsecs > b.nsecs; });
    for (int i = 0; i < stepsShown && i < int(steps.size()); ++i)
        std::printf("  step %-8s %7.3f s\n", qPrintable(steps[i].version), steps[i].nsecs / 1e9);

    if (statements) {
        QSqlQuery q(db);
        exec(db, QStringLiteral("select 1"));
        // The counters cover the whole server, hence the filter on this database. Times are in
        // milliseconds, so 1500 prints as 1.50 s.
        if (q.exec(QStringLiteral("select sum(calls), sum(total_exec_time) from pg_stat_statements where dbid = "
                                  "(select oid from pg_database where datname = current_database())")) &&
            q.next())
            std::printf("statements: %lld calls, %.2f s in the server\n", q.value(0).toLongLong(),
                        q.value(1).toDouble() / 1000);
        // Runs of whitespace become one blank and the text is cut at 150 characters, so a
        // statement fits on one line.
        if (q.exec(QStringLiteral("select calls, total_exec_time, left(regexp_replace(query, '\\s+', ' ', 'g'), 150) "
                                  "from pg_stat_statements where dbid = (select oid from pg_database where datname = "
                                  "current_database()) order by total_exec_time desc limit %1")
                       .arg(statementsShown)))
            while (q.next())
                std::printf("  %7lld calls %8.1f ms  %s\n", q.value(0).toLongLong(), q.value(1).toDouble(),
                            qPrintable(q.value(2).toString()));
        // The same figures ordered by count bring up cheap statements run very often: 100000 calls
        // of 0.05 ms take 5000 ms.
        if (q.exec(QStringLiteral("select calls, total_exec_time, left(regexp_replace(query, '\\s+', ' ', 'g'), 150) "
                                  "from pg_stat_statements where dbid = (select oid from pg_database where datname = "
                                  "current_database()) order by calls desc limit %1")
                       .arg(statementsShown))) {
            std::printf("by calls:\n");
            while (q.next())
                std::printf("  %7lld calls %8.1f ms  %s\n", q.value(0).toLongLong(), q.value(1).toDouble(),
                            qPrintable(q.value(2).toString()));
        }
    }
    // A database named with --database is kept even without --keep; the drop below is for one this
    // run created.
    if (keep || !existing.isEmpty()) {
        std::printf("database kept: %s\n", qPrintable(database));
    } else {
        // PostgreSQL refuses to drop a database that still has connections, so the query is
        // released and "chain" closed first. The drop goes through "admin", which is connected to
        // postgres.
        probe.finish();
        QSqlDatabase::database(QStringLiteral("chain")).close();
        QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("admin"));
        exec(admin, QStringLiteral("drop database %1").arg(database));
    }
    return 0;
}

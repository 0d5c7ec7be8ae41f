// The update chain from nothing (an empty database) to the workstation's schema
// version, measured against a named reference: psql of the server's own bin
// folder loading a plain dump of the database the chain made. Both run in one
// benchmark run on the same cluster, once on a throwaway cluster (no fsync) and
// once on a durable one, and the ratio chain / load is reported, with the ratio of
// the server's own CPU time for the two: what the chain would come to if its
// client cost nothing and the server never waited for it.
//
//   build-bench/bench/update_chain_bench [--benchmark_filter=throwaway]
//
// The clusters are made with scripts/pgcluster in a temporary folder and
// removed afterwards. ZELT_KESTRIN_LIBRARY names another build of the update
// library to measure (an older one, for the figures before a change).
#include "BenchCluster.h"
#include "core/startup/KestrinApi.h"
#include "core/startup/SchemaVersionCheck.h"
#include "updatelib/InitialDatabase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <cstdio>
#include <stdexcept>

namespace {

QStringList& errorBoxes()
{
    static QStringList boxes;
    return boxes;
}

void ignoreLine(void*, const char16_t*) {}
void recordErrorBox(void*, const char16_t* text)
{
    errorBoxes() << QString::fromUtf16(text);
}

// The real update library, loaded as the workstation loads it.
UpdateVersionProc updateLibrary()
{
    static const UpdateVersionProc entry = [] {
        const QByteArray other = qgetenv("ZELT_KESTRIN_LIBRARY");
        void* handle = dlopen(other.isEmpty() ? KESTRIN_LIBRARY_PATH : other.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            fail(QStringLiteral("cannot load the update library: ") + QString::fromLocal8Bit(dlerror()));
        const auto setHost = reinterpret_cast<KestrinSetHostProc>(dlsym(handle, "KestrinSetHost"));
        const auto update = reinterpret_cast<UpdateVersionProc>(dlsym(handle, "UpdateVersion"));
        if (!setHost || !update)
            fail(QStringLiteral("the update library lacks its entry"));
        static const KestrinHost host{nullptr, &ignoreLine, &recordErrorBox, nullptr};
        setHost(&host);
        return update;
    }();
    return entry;
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

void measure(benchmark::State& state, bool throwaway)
{
    const UpdateVersionProc updateVersion = updateLibrary();
    for (auto _ : state) {
        Cluster cluster(throwaway);
        cluster.exec(QStringLiteral("create database chain"));
        cluster.exec(QStringLiteral("create database restored template template0"));

        const double serverBeforeChain = cluster.endedSessionsCpuSeconds();
        QElapsedTimer chainTimer;
        chainTimer.start();
        {
            const QSqlDatabase db = cluster.open(QStringLiteral("bench_chain"), QStringLiteral("chain"));
            CreateInitialDatabase(db);
            const QString target = RequiredSchemaVersion();
            const QString from = QStringLiteral("1");
            errorBoxes().clear();
            if (!updateVersion(reinterpret_cast<const char16_t*>(target.utf16()),
                               reinterpret_cast<const char16_t*>(from.utf16()), "bench_chain"))
                fail(QStringLiteral("the update failed: ") + errorBoxes().join(QLatin1Char('\n')));
        }
        const double chain = seconds(chainTimer);
        QSqlDatabase::removeDatabase(QStringLiteral("bench_chain"));
        cluster.waitForSessionsToEnd(QStringLiteral("chain"));
        const double chainServer = cluster.endedSessionsCpuSeconds() - serverBeforeChain;

        const QString dump = cluster.file(QStringLiteral("chain.sql"));
        cluster.tool(QStringLiteral("pg_dump"), {QStringLiteral("-d"), QStringLiteral("chain"), QStringLiteral("-f"), dump});
        cluster.waitForSessionsToEnd(QStringLiteral("chain")); // pg_dump's session
        const double serverBeforeLoad = cluster.endedSessionsCpuSeconds();
        QElapsedTimer loadTimer;
        loadTimer.start();
        cluster.tool(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                              QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
                                              QStringLiteral("restored"), QStringLiteral("-f"), dump});
        const double load = seconds(loadTimer);
        cluster.waitForSessionsToEnd(QStringLiteral("restored"));
        const double loadServer = cluster.endedSessionsCpuSeconds() - serverBeforeLoad;

        state.SetIterationTime(chain);
        state.counters["chain_s"] = chain;
        state.counters["psql_load_s"] = load;
        state.counters["ratio"] = chain / load;
        state.counters["server_cpu_ratio"] = chainServer / loadServer;
        std::printf("%s cluster: update chain %.2f s, psql loading its dump %.2f s, ratio %.2f (target <= 3); "
                    "the server's CPU %.2f s against %.2f s, ratio %.2f\n",
                    throwaway ? "throwaway" : "durable", chain, load, chain / load, chainServer, loadServer,
                    chainServer / loadServer);
    }
}

void chainAgainstDumpLoad(benchmark::State& state, bool throwaway)
{
    try {
        measure(state, throwaway);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

// Three runs of each, each on a cluster of its own: on a shared machine one run's chain and load can each
// be a third off, so the median of the runs' ratios is the figure to read.
BENCHMARK_CAPTURE(chainAgainstDumpLoad, throwaway, true)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(chainAgainstDumpLoad, durable, false)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

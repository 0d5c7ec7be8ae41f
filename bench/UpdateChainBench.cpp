// The update chain from nothing (an empty database) to the workstation's schema
// version, measured against a named reference: psql of the server's own bin
// folder loading a plain dump of the database the chain made, once statement by
// statement (autocommit, as the dump is written) and once in one transaction
// (psql -1, which spares the durable cluster a flush per statement). All run in
// one benchmark run on the same cluster, once on a throwaway cluster (no fsync)
// and once on a durable one, and the ratios chain / load are reported, with the
// ratios of the server's own CPU time: what the chain would come to if its
// client cost nothing and the server never waited for it.
//
//   build-bench/bench/update_chain_bench [--benchmark_filter=throwaway]
//
// The clusters are made with scripts/pgcluster in a temporary folder and
// removed afterwards. ZELT_KESTRIN_LIBRARY names another build of the update
// library to measure (an older one, for the figures before a change).
#include "BenchCluster.h"
#include "BenchUpdate.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>

#include <cstdio>
#include <stdexcept>

namespace {

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

struct TLoad
{
    double wall = 0;
    double server = 0;
};

// psql loading the dump into the database with the extra arguments: the wall
// time and the server's CPU time of its session.
TLoad loadDump(const Cluster& cluster, const QString& dump, const QString& database, const QStringList& extra)
{
    const double serverBefore = cluster.endedSessionsCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    cluster.tool(QStringLiteral("psql"), QStringList{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                                     QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), database,
                                                     QStringLiteral("-f"), dump} +
                                             extra);
    TLoad load;
    load.wall = seconds(timer);
    cluster.waitForSessionsToEnd(database);
    load.server = cluster.endedSessionsCpuSeconds() - serverBefore;
    return load;
}

void measure(benchmark::State& state, bool throwaway)
{
    static int round = 0; // across the repetitions, each of which calls anew
    for (auto _ : state) {
        Cluster cluster(throwaway);
        cluster.exec(QStringLiteral("create database chain"));
        cluster.exec(QStringLiteral("create database restored template template0"));
        cluster.exec(QStringLiteral("create database restored_one template template0"));

        const double serverBeforeChain = cluster.endedSessionsCpuSeconds();
        QElapsedTimer chainTimer;
        chainTimer.start();
        UpdateToCurrentVersion(cluster.open(QStringLiteral("bench_chain"), QStringLiteral("chain")));
        const double chain = seconds(chainTimer);
        QSqlDatabase::removeDatabase(QStringLiteral("bench_chain"));
        cluster.waitForSessionsToEnd(QStringLiteral("chain"));
        const double chainServer = cluster.endedSessionsCpuSeconds() - serverBeforeChain;

        const QString dump = cluster.file(QStringLiteral("chain.sql"));
        cluster.tool(QStringLiteral("pg_dump"), {QStringLiteral("-d"), QStringLiteral("chain"), QStringLiteral("-f"), dump});
        cluster.waitForSessionsToEnd(QStringLiteral("chain")); // pg_dump's session
        // The two loads take turns at going first, so that neither always finds the dump in the cache.
        TLoad autocommit, single;
        if (round++ % 2 == 0) {
            autocommit = loadDump(cluster, dump, QStringLiteral("restored"), {});
            single = loadDump(cluster, dump, QStringLiteral("restored_one"), {QStringLiteral("-1")});
        } else {
            single = loadDump(cluster, dump, QStringLiteral("restored_one"), {QStringLiteral("-1")});
            autocommit = loadDump(cluster, dump, QStringLiteral("restored"), {});
        }

        state.SetIterationTime(chain);
        state.counters["chain_s"] = chain;
        state.counters["psql_load_s"] = autocommit.wall;
        state.counters["psql_1_load_s"] = single.wall;
        state.counters["ratio"] = chain / autocommit.wall;
        state.counters["ratio_1"] = chain / single.wall;
        state.counters["server_cpu_ratio"] = chainServer / autocommit.server;
        state.counters["server_cpu_ratio_1"] = chainServer / single.server;
        std::printf("%s cluster: update chain %.2f s; psql loading its dump %.2f s, ratio %.2f; in one transaction "
                    "(psql -1) %.2f s, ratio %.2f; the server's CPU %.2f s against %.2f s (%.2f) and %.2f s (%.2f)\n",
                    throwaway ? "throwaway" : "durable", chain, autocommit.wall, chain / autocommit.wall, single.wall,
                    chain / single.wall, chainServer, autocommit.server, chainServer / autocommit.server, single.server,
                    chainServer / single.server);
        std::fflush(stdout);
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

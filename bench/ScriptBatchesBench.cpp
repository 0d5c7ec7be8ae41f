// The script batch splitter against one plain search of the same script for
// "go", on scripts of 96 KB to 768 KB with a separator every 12 characters. A
// splitter that is linear in the script's length keeps the same ratio to the
// reference at every size; a quadratic one doubles it with each doubling.

#include "updatelib/ScriptBatches.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// "select 1\ngo\n" repeated: 12 characters and one separator each (768 KB hold
// 65 536 separators).
QString generatedScript(qsizetype kilobytes)
{
    const QString piece = QStringLiteral("select 1\ngo\n");
    QString script;
    script.reserve(kilobytes * 1024);
    while (script.size() < kilobytes * 1024)
        script += piece;
    return script;
}

void SplitScript(benchmark::State& state)
{
    const QString script = generatedScript(state.range(0));
    qsizetype batches = 0;
    for (auto _ : state) {
        batches = 0;
        ForEachScriptBatch(script, [&batches](const QString&) { ++batches; });
        benchmark::DoNotOptimize(batches);
    }
    state.counters["batches"] = double(batches);
}

// The reference: one pass of QString::indexOf over the script, finding every "go".
void IndexOfScan(benchmark::State& state)
{
    const QString script = generatedScript(state.range(0));
    for (auto _ : state) {
        qsizetype found = 0;
        for (qsizetype pos = script.indexOf(QLatin1String("go"), 0, Qt::CaseInsensitive); pos >= 0;
             pos = script.indexOf(QLatin1String("go"), pos + 2, Qt::CaseInsensitive))
            ++found;
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(SplitScript)->Arg(96)->Arg(192)->Arg(384)->Arg(768)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexOfScan)->Arg(96)->Arg(192)->Arg(384)->Arg(768)->Unit(benchmark::kMillisecond);

// Prints as the console does and keeps the time per iteration of every run by name.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratio of the splitter to the reference (one QString::indexOf scan of the same script):\n");
    for (const int size : {96, 192, 384, 768}) {
        const std::string suffix = "/" + std::to_string(size);
        const auto split = reporter.times.find("SplitScript" + suffix);
        const auto scan = reporter.times.find("IndexOfScan" + suffix);
        if (split != reporter.times.end() && scan != reporter.times.end() && scan->second > 0)
            std::printf("  %4d KB: %.1f\n", size, split->second / scan->second);
    }
    benchmark::Shutdown();
    return 0;
}

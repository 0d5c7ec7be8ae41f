// Loading and validating generated files of 1 MB and 50 MB against one XSD
// (TXMLDocHelper::LoadFromFile, then ValidateAgainstExternalXSD, whose schema
// is compiled once for the process), measured against the named reference of
// `xmllint --noout --schema` on the same files and schema. Both are timed by
// the processor time they take, so that other work on the machine does not
// tilt the comparison. LoadAndValidate reads each file in a process of its own,
// as xmllint does (this program started again with --load-and-validate; the
// schema compiled once in it). LoadAndValidateInProcess repeats the same in the
// benchmark's own long-running process, with the schema compiled once for all
// runs; there each document freed leaves the allocator the small blocks of
// millions of nodes to merge when memory is next asked for, work that a process
// which ends at once never does. The ratio of the throughputs is printed after
// the runs; 80 % or more is wanted.
//
//   build-bench/bin/xml_validation_bench
#include "BenchFiles.h"
#include "BenchTiming.h"

#include "xml/XMLDocHelper.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>


#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TFiles
{
    QTemporaryDir dir;
    QString schema;
    std::map<int, QString> registers; // by size in MB
};

TFiles* g_files = nullptr;

QString RegisterOf(const benchmark::State& state)
{
    return g_files->registers.at(int(state.range(0)));
}

// Loads and validates the file; true when it is valid.
bool LoadAndValidateOnce(const QString& file, const QString& schema)
{
    TXMLDocHelper doc;
    doc.LoadFromFile(file, true);
    return doc.ValidateAgainstExternalXSD(schema).ErrorCode == 0;
}

const char* g_self = nullptr;

void LoadAndValidate(benchmark::State& state)
{
    const QString file = RegisterOf(state);
    for (auto _ : state) {
        const double seconds = RunProcess(g_self, {"--load-and-validate", QFile::encodeName(g_files->schema),
                                                   QFile::encodeName(file)});
        if (seconds < 0)
            state.SkipWithError("the file did not load or validate");
        state.SetIterationTime(seconds < 0 ? 0 : seconds);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}

void LoadAndValidateInProcess(benchmark::State& state)
{
    const QString file = RegisterOf(state);
    for (auto _ : state) {
        const double start = ThreadSeconds();
        if (!LoadAndValidateOnce(file, g_files->schema))
            state.SkipWithError("the file did not load or validate");
        state.SetIterationTime(ThreadSeconds() - start);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}

void XmllintSchema(benchmark::State& state)
{
    const QString file = RegisterOf(state);
    for (auto _ : state) {
        const double seconds = RunProcess("xmllint", {"--noout", "--schema", QFile::encodeName(g_files->schema),
                                                      QFile::encodeName(file)});
        if (seconds < 0)
            state.SkipWithError("xmllint failed");
        state.SetIterationTime(seconds < 0 ? 0 : seconds);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}

BENCHMARK(LoadAndValidate)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(LoadAndValidateInProcess)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(XmllintSchema)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--load-and-validate")
        return LoadAndValidateOnce(QFile::decodeName(argv[3]), QFile::decodeName(argv[2])) ? 0 : 1;
    g_self = argv[0];
    TFiles files;
    g_files = &files;
    files.schema = files.dir.filePath(QStringLiteral("register.xsd"));
    QFile schema(files.schema);
    if (!schema.open(QIODevice::WriteOnly) || schema.write(RegisterSchema()) < 0)
        return 2;
    schema.close();
    for (int megabytes : {1, 50})
        WriteRegister(files.registers[megabytes] = files.dir.filePath(QStringLiteral("register-%1.xml").arg(megabytes)),
                      megabytes);

    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [megabytes, file] : files.registers) {
        const double size = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
        const std::string arg = "/" + std::to_string(megabytes) + "/";
        const double reference = reporter.SecondsOf("XmllintSchema" + arg);
        for (const char* name : {"LoadAndValidate", "LoadAndValidateInProcess"}) {
            const double ours = reporter.SecondsOf(name + arg);
            if (ours <= 0 || reference <= 0)
                continue;
            std::printf("%d MB, %s: %.1f MB/s; xmllint --noout --schema %.1f MB/s; ratio %.0f %% (80 %% wanted)\n",
                        megabytes, name, size / ours, size / reference, 100.0 * reference / ours);
        }
    }
    benchmark::Shutdown();
    return 0;
}

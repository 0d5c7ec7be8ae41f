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

#include "xml/XMLDocHelper.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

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

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double ProcessorSeconds(const rusage& usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Loads and validates the file; true when it is valid.
bool LoadAndValidateOnce(const QString& file, const QString& schema)
{
    TXMLDocHelper doc;
    doc.LoadFromFile(file, true);
    return doc.ValidateAgainstExternalXSD(schema).ErrorCode == 0;
}

// Runs the program with its arguments; the processor time the process took, -1 on failure.
double RunProcess(const char* program, const std::vector<QByteArray>& arguments)
{
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (spawned != 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return ProcessorSeconds(usage);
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

// Keeps the seconds per iteration of every run, for the ratio.
class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    }
    // The seconds per iteration of the run whose name begins so; 0 when none ran.
    double SecondsOf(const std::string& prefix) const
    {
        for (const auto& [name, value] : seconds)
            if (name.rfind(prefix, 0) == 0)
                return value;
        return 0;
    }
    std::map<std::string, double> seconds;
};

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

// Loading and validating generated files of 1 MB and 50 MB against one XSD
// (TXMLDocHelper::LoadFromFile, then ValidateAgainstExternalXSD, whose schema
// is compiled once for the process), measured against the named reference of
// `xmllint --noout --schema` on the same files and schema. The ratio of the
// throughputs is printed after the runs; 80 % or more is wanted.
//
//   build-bench/bin/xml_validation_bench
#include "BenchFiles.h"

#include "xml/XMLDocHelper.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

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

void LoadAndValidate(benchmark::State& state)
{
    const QString file = RegisterOf(state);
    for (auto _ : state) {
        TXMLDocHelper doc;
        doc.LoadFromFile(file, true);
        const TXMLParseError error = doc.ValidateAgainstExternalXSD(g_files->schema);
        if (error.ErrorCode != 0)
            state.SkipWithError(error.Reason.toStdString().c_str());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}

void XmllintSchema(benchmark::State& state)
{
    const QString file = RegisterOf(state);
    for (auto _ : state) {
        QProcess xmllint;
        xmllint.setStandardErrorFile(QProcess::nullDevice());
        xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), g_files->schema, file});
        if (!xmllint.waitForFinished(-1) || xmllint.exitCode() != 0)
            state.SkipWithError("xmllint failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}

BENCHMARK(LoadAndValidate)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(XmllintSchema)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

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
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv)
{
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
        const std::string arg = "/" + std::to_string(megabytes) + "/real_time";
        const auto ours = reporter.seconds.find("LoadAndValidate" + arg);
        const auto reference = reporter.seconds.find("XmllintSchema" + arg);
        if (ours == reporter.seconds.end() || reference == reporter.seconds.end())
            continue;
        std::printf("%d MB: LoadFromFile + ValidateAgainstExternalXSD %.1f MB/s; xmllint --noout --schema %.1f MB/s; "
                    "ratio %.0f %% (80 %% wanted)\n",
                    megabytes, size / ours->second, size / reference->second, 100.0 * reference->second / ours->second);
    }
    benchmark::Shutdown();
    return 0;
}

// Loading generated transit files of 1 MB and 50 MB as documents with
// validation at loading on, against the named reference of `xmllint --noout
// --schema` on the same files and schema.
//
// The headline is the whole load, the same call as Документы → Загрузить
// (LoadDocFromXMLFile: parse, schema check, the document's rows, the packed
// copy of the file stored, commit), against xmllint, both by the wall clock
// (the server's work included), as a throughput ratio: the load in this
// program's process, xmllint as a process of its own, the two taken in turns
// and the medians compared (70 % wanted at 50 MB, 50 % at 1 MB). Beside it the
// same load as a process of its own per file (this program started again with
// --whole: its start, connection and runtime included).
//
// The stages below it: Stages, the load of a file whose last record fails the
// schema, so that it stops right after the schema check (parsing, telling the
// kind and version, finding the descriptor, validating the whole file), in a
// process of its own, as xmllint does (this program started again with
// --stages: its start, connection and the schema's first writing included),
// measured by that process's processor time until the load has returned (the
// parsed document freed; the program's runtime taken down afterwards is left
// out, as xmllint ends right after freeing its document); Startup is the same
// process without the load (loading the program's libraries, the connection,
// the runtime), printed as the part of Stages that no load can shorten.
// StagesInProcess repeats the loads in the benchmark's own process by the
// loading thread's processor time. These are compared with xmllint's processor
// time (XmllintSchema).
//
// A throwaway cluster of scripts/pgcluster is made for the run and brought to
// the current schema version by the real update library.
//
//   build-bench/bench/doc_loading_bench [--rounds=N]
#include "BenchCluster.h"
#include "BenchFiles.h"
#include "BenchTiming.h"
#include "BenchUpdate.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/DU.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/CounterList.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "xml/LoadExceptions.h"
#include "xml/docs/OrderLoader.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>


#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <string>
#include <map>
#include <vector>

namespace {

// The register of BenchFiles with the number and date a transit document
// carries, and its schema.
QByteArray TransitSchema()
{
    return QByteArray(RegisterSchema())
        .replace("<xs:element name=\"version\" type=\"xs:string\"/>",
                 "<xs:element name=\"version\" type=\"xs:string\"/><xs:element name=\"DOC_NUM\" type=\"xs:string\"/>"
                 "<xs:element name=\"DOC_DATE\" type=\"xs:string\"/>");
}

// The register of the size, numbered; with broken, its last record fails the schema.
void WriteTransit(const QString& fileName, int megabytes, bool broken, const QTemporaryDir& dir)
{
    const QString plain = dir.filePath(QStringLiteral("plain-%1.xml").arg(megabytes));
    if (!QFileInfo::exists(plain))
        WriteRegister(plain, megabytes);
    QFile in(plain);
    QFile out(fileName);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write ") + fileName);
    QByteArray bytes = in.readAll();
    bytes.replace("<version>2</version>", "<version>2</version><DOC_NUM>B-1</DOC_NUM><DOC_DATE>2024-03-01</DOC_DATE>");
    if (broken) {
        const qsizetype last = bytes.lastIndexOf("<AMOUNT>");
        bytes.insert(last + 8, "x");
    }
    out.write(bytes);
}

struct TSetting
{
    QTemporaryDir dir;
    QString schema;
    std::map<int, QString> valid;
    std::map<int, QString> broken;
    std::vector<QByteArray> connection; // host, port, user, database
    const char* self = nullptr;
};
TSetting* g_setting = nullptr;

// Runs the work with the program's runtime on the connection: the thread's
// data module, the settings (user, temporary folder), the log and the counters.
template <class F>
void WithLoaderRuntime(const QSqlDatabase& db, const QString& folder, F work)
{
    TDU du(db);
    du.CreateDBObjects();
    DU = &du;
    GetLogFile()->SetFileName(QDir(folder).filePath(QStringLiteral("zelt.log")));
    SetParamStore(std::make_unique<TZELTParamStore>(QDir(folder).filePath(QStringLiteral("zelt.ini")),
                                                    QStringLiteral("Params")));
    ParamStore()->SetPBNI(QStringLiteral("UserID"), 1);
    ParamStore()->SetPBNS(QStringLiteral("TempDir"), folder);
    {
        TConnectionCollection connections(db);
        GetCounterList(&connections);
        work();
        FreeCounterList();
    }
    SetParamStore(nullptr);
    FreeLogFile();
    DU = nullptr;
}

// The whole load of the file, committed.
void WholeLoad(const QString& file)
{
    LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
}

// True when the load of the file is refused by its schema check.
bool RefusedBySchema(const QString& file)
{
    try {
        LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    } catch (const EValidateErorr&) {
        return true;
    }
    return false;
}

// This program started again as a child (--stages, or --startup without the
// load) on the file; the child's processor time until the load has returned.
void RunChild(benchmark::State& state, const char* mode, const QString& file)
{
    std::vector<QByteArray> arguments{mode, QFile::encodeName(g_setting->dir.path()), QFile::encodeName(file)};
    arguments.insert(arguments.end(), g_setting->connection.begin(), g_setting->connection.end());
    QFile report(g_setting->dir.filePath(QStringLiteral("stages-seconds")));
    for (auto _ : state) {
        report.remove();
        const double process = RunProcess(g_setting->self, arguments);
        double seconds = -1;
        if (process >= 0 && report.open(QIODevice::ReadOnly)) {
            seconds = report.readAll().toDouble();
            report.close();
        }
        if (seconds <= 0)
            state.SkipWithError("the child failed (or the broken file was not refused by its schema)");
        state.SetIterationTime(seconds <= 0 ? 0 : seconds);
    }
}

void Stages(benchmark::State& state)
{
    const QString file = g_setting->broken.at(int(state.range(0)));
    RunChild(state, "--stages", file);
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}

void Startup(benchmark::State& state)
{
    RunChild(state, "--startup", g_setting->broken.at(1));
}

void StagesInProcess(benchmark::State& state)
{
    const QString file = g_setting->broken.at(int(state.range(0)));
    for (auto _ : state) {
        const double start = ThreadSeconds();
        const bool refused = RefusedBySchema(file);
        state.SetIterationTime(ThreadSeconds() - start);
        if (!refused)
            state.SkipWithError("the broken file was not refused by its schema");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}

void XmllintSchema(benchmark::State& state)
{
    const QString file = g_setting->valid.at(int(state.range(0)));
    for (auto _ : state) {
        const double seconds = RunProcess("xmllint", {"--noout", "--schema", QFile::encodeName(g_setting->schema),
                                                      QFile::encodeName(file)});
        if (seconds < 0)
            state.SkipWithError("xmllint failed");
        state.SetIterationTime(seconds < 0 ? 0 : seconds);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}

BENCHMARK(Stages)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(Startup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(StagesInProcess)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(XmllintSchema)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

double WallSeconds(const std::function<bool()>& work)
{
    QElapsedTimer timer;
    timer.start();
    const bool done = work();
    return done ? double(timer.nsecsElapsed()) / 1e9 : -1;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The headline: the whole load against xmllint by the wall clock, in turns.
void PrintHeadline(int megabytes, int rounds)
{
    const QString file = g_setting->valid.at(megabytes);
    const double size = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    std::vector<QByteArray> child{"--whole", QFile::encodeName(g_setting->dir.path()), QFile::encodeName(file)};
    child.insert(child.end(), g_setting->connection.begin(), g_setting->connection.end());
    std::vector<double> reference, load, process;
    // The first load writes the schema's cache and warms the statements. It also
    // reads afresh the counter of the stored files' names that the processes of
    // the previous size advanced: a cached counter another session has moved on
    // costs a random pause of up to a second before its fresh read.
    WholeLoad(file);
    for (int round = 0; round < rounds; ++round) {
        reference.push_back(WallSeconds([&] {
            return RunProcess("xmllint", {"--noout", "--schema", QFile::encodeName(g_setting->schema),
                                          QFile::encodeName(file)}) >= 0;
        }));
        load.push_back(WallSeconds([&] {
            WholeLoad(file);
            return true;
        }));
    }
    // Each process reads the counters afresh: they come after the loads here.
    for (int round = 0; round < rounds; ++round)
        process.push_back(WallSeconds([&] { return RunProcess(g_setting->self, child) >= 0; }));
    for (const auto* side : {&reference, &process})
        if (std::find(side->begin(), side->end(), -1.0) != side->end())
            fail(side == &reference ? QStringLiteral("xmllint failed") : QStringLiteral("the load's process failed"));
    const double xmllint = Median(reference);
    const double whole = Median(load);
    const double apart = Median(process);
    std::printf("%d MB, whole load (wall, median of %d in turns): %.0f ms, %.1f MB/s; xmllint --noout --schema %.0f ms, "
                "%.1f MB/s; ratio %.0f %% of xmllint's throughput (%d %% wanted); as a process of its own per file "
                "%.0f ms, ratio %.0f %%\n",
                megabytes, rounds, whole * 1e3, size / whole, xmllint * 1e3, size / xmllint, 100.0 * xmllint / whole,
                megabytes >= 50 ? 70 : 50, apart * 1e3, 100.0 * xmllint / apart);
}

// The database of the current version with a transit format of the register:
// its template, a descriptor without body table and the register's schema.
void PrepareDatabase(const Cluster& cluster)
{
    const QSqlDatabase db = cluster.open(QStringLiteral("bench_load"), QStringLiteral("load"));
    UpdateToCurrentVersion(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into xml_schemas (xml_schema_id, description, xml_schema, isactive) "
                             "values (99001, 'register', ?, 'Y')"));
    q.addBindValue(TransitSchema());
    if (!q.exec())
        fail(q.lastError().text());
    for (const char* sql :
         {"insert into xml_templates (xml_template_name, xml_version, xml_template, xml_template_version) "
          "values ('REGISTER', '2', '', 1)",
          "insert into order_descriptors (order_desc_id, order_type_id, isactive, xml_template_id, xml_schema_id) "
          "select 99001, '5RESTR03', 'Y', xml_template_id, 99001 from xml_templates where xml_template_name = 'REGISTER'",
          "insert into control (systemid, varname, varvalue) values ('SYS', 'VALIDATE_AT_LOADING', 'YES') "
          "on conflict (systemid, varname) do update set varvalue = excluded.varvalue"})
        if (!q.exec(QLatin1String(sql)))
            fail(q.lastError().text());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A child of Stages: --stages <folder> <file> <host> <port> <user> <database>;
    // of Startup the same with --startup, which stops before the load; of the
    // headline --whole, the whole load.
    const std::string mode = argc == 8 ? argv[1] : "";
    if (mode == "--whole" || mode == "--stages" || mode == "--startup") {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("stages"));
        db.setHostName(QString::fromLocal8Bit(argv[4]));
        db.setPort(std::atoi(argv[5]));
        db.setUserName(QString::fromLocal8Bit(argv[6]));
        db.setDatabaseName(QString::fromLocal8Bit(argv[7]));
        if (!db.open())
            return 2;
        bool refused = false;
        const QString folder = QFile::decodeName(argv[2]);
        if (mode == "--whole") {
            int code = 0;
            WithLoaderRuntime(db, folder, [&] {
                try {
                    WholeLoad(QFile::decodeName(argv[3]));
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "%s\n", e.what());
                    code = 1;
                }
            });
            return code;
        }
        WithLoaderRuntime(db, folder, [&] {
            refused = mode == "--startup" || RefusedBySchema(QFile::decodeName(argv[3]));
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            QFile report(QDir(folder).filePath(QStringLiteral("stages-seconds")));
            if (report.open(QIODevice::WriteOnly))
                report.write(QByteArray::number(ProcessorSeconds(usage), 'f', 6));
        });
        return refused ? 0 : 1;
    }
    // --rounds=N: the rounds of the headline (5 unless given).
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind("--rounds=", 0) == 0) {
            rounds = std::max(1, std::atoi(argv[i] + 9));
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    }
    try {
        TSetting setting;
        g_setting = &setting;
        setting.self = argv[0];
        setting.schema = setting.dir.filePath(QStringLiteral("register.xsd"));
        QFile schema(setting.schema);
        if (!schema.open(QIODevice::WriteOnly) || schema.write(TransitSchema()) < 0)
            return 2;
        schema.close();
        for (int megabytes : {1, 50}) {
            WriteTransit(setting.valid[megabytes] = setting.dir.filePath(QStringLiteral("valid-%1.xml").arg(megabytes)),
                         megabytes, false, setting.dir);
            WriteTransit(setting.broken[megabytes] = setting.dir.filePath(QStringLiteral("broken-%1.xml").arg(megabytes)),
                         megabytes, true, setting.dir);
        }

        Cluster cluster(true);
        cluster.exec(QStringLiteral("create database load"));
        PrepareDatabase(cluster);
        const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench_load"));
        setting.connection = {db.hostName().toLocal8Bit(), QByteArray::number(db.port()), db.userName().toLocal8Bit(),
                              db.databaseName().toLocal8Bit()};
        WithLoaderRuntime(db, setting.dir.path(), [&] {
            for (int megabytes : {1, 50})
                PrintHeadline(megabytes, rounds);
            std::fflush(stdout);
            benchmark::Initialize(&argc, argv);
            TRatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            for (int megabytes : {1, 50}) {
                const double size = double(QFileInfo(setting.valid[megabytes]).size()) / (1024.0 * 1024.0);
                const std::string arg = "/" + std::to_string(megabytes) + "/";
                const double reference = reporter.SecondsOf("XmllintSchema" + arg);
                for (const char* name : {"Stages", "StagesInProcess"}) {
                    const double stages = reporter.SecondsOf(name + arg);
                    if (reference <= 0 || stages <= 0)
                        continue;
                    std::printf("%d MB, %s up to the schema check (processor time): %.1f MB/s; xmllint --noout "
                                "--schema %.1f MB/s; ratio %.0f %% (80 %% wanted)\n",
                                megabytes, name, size / stages, size / reference, 100.0 * reference / stages);
                }
                const double startup = reporter.SecondsOf("Startup");
                const double stages = reporter.SecondsOf("Stages" + arg);
                if (startup > 0 && stages > 0)
                    std::printf("%d MB, Stages: %.1f ms, of which %.1f ms the process's start without loading "
                                "(xmllint's whole run %.1f ms)\n",
                                megabytes, stages * 1e3, startup * 1e3, reference * 1e3);
            }
            benchmark::Shutdown();
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

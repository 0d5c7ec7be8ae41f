// The copy of a report table of 100 000 rows into its database table, as the
// report importer copies a check list (each row under the report document
// with a new id of its counter), against the reference of psql's \copy
// loading the same rows from a CSV file; both by the wall clock, the server's
// work included, the copies taken in turns and the medians compared (at most
// 3 times the reference wanted).
//
// A throwaway cluster of scripts/pgcluster is made for the run and brought to
// the current schema version by the real update library.
//
//   build-bench/bench/report_copy_bench [--rounds=N]

#include "BenchCluster.h"
#include "BenchUpdate.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/DU.h"
#include "core/dbf/HalcUtil.h"
#include "core/locks/CounterList.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "import/ReportImporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Sets the length of both generated files and is also the count the table must hold after each
// timed importer copy, so changing it here keeps the data and the check in step.
constexpr int kRows = 100000;

// The importer on the folder of the table, as if the report were being imported.
class TBenchImporter : public TReportImporter
{
public:
    // Fills the inherited fields directly, so that CopyDbfToTable can be called on its own,
    // without an import having run first. The folder gets a trailing slash here because callers
    // pass a bare directory path.
    TBenchImporter(int docId, const QString& folder)
    {
        FRepDocID = docId;
        FUnzipPath = folder + QLatin1Char('/');
        FReportFileList = {QStringLiteral("shhcklst.dbf")};
    }
};

// The check list as a DBF table and the same rows as CSV for psql.
void WriteRows(const QString& dbf, const QString& csv, int docId)
{
    // Each entry is name;type;width;decimals. DBF field names hold at most 10 characters, hence
    // the cut SHAREHOLDE and CREATE_DAT; the table's columns carry the same cut names. The values
    // pushed for each row below must follow this order.
    TDbfCreate create;
    create.CreateFields() << QStringLiteral("SHH_CHECK_;N;10;0") << QStringLiteral("REPORT_ID;N;10;0")
                          << QStringLiteral("RESULT;C;1;0") << QStringLiteral("SHAREHOLDE;C;20;0")
                          << QStringLiteral("NAME;C;100;0") << QStringLiteral("ACCOUNT_ID;C;20;0")
                          << QStringLiteral("ERROR_CODE;N;5;0") << QStringLiteral("ERROR_TEXT;C;100;0")
                          << QStringLiteral("CREATE_DAT;D;8;0");
    std::vector<QVector<QVariant>> rows;
    rows.reserve(kRows);
    QFile out(csv);
    if (!out.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write ") + csv);
    const QDate day(2026, 12, 1);
    for (int i = 0; i < kRows; ++i) {
        // Zero-padded to a fixed width: row 42 gives SH00000042.
        const QString holder = QStringLiteral("SH%1").arg(i, 8, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("Владелец ценных бумаг номер %1").arg(i);
        // Accounts repeat every 997 rows, so row 1000 gets ML0000000003 just as row 3 does.
        const QString account = QStringLiteral("ML%1").arg(i % 997, 10, 10, QLatin1Char('0'));
        // Every tenth row has an error text, exactly those whose error code i % 10 is 0; the other
        // nine leave it empty.
        const QString error = i % 10 == 0 ? QStringLiteral("Не заполнен адрес") : QString();
        rows.push_back({i, 601, QStringLiteral("Y"), holder, name, account, i % 10, error, day});
        // The CSV line has two leading columns the DBF lacks, the row id (i + 1) and the document
        // id, since psql loads them ready-made while the importer supplies them itself. Row 0 of
        // document 7 starts with 1,7,0,601,Y,SH00000000. The order must match the column list of
        // the \copy command in main.
        out.write(QStringLiteral("%1,%2,%3,601,Y,%4,\"%5\",%6,%7,\"%8\",%9\n")
                      .arg(i + 1)
                      .arg(docId)
                      .arg(i)
                      .arg(holder, name, account)
                      .arg(i % 10)
                      .arg(error, day.toString(Qt::ISODate))
                      .toUtf8());
    }
    create.CreateTable(dbf, true, rows);
}

// Takes its own copy because it sorts. With an even count it gives the upper of the two middle
// values: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double WallSeconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 5;
    // The number starts after the 9 characters of the prefix. Text that is no number counts as 0
    // and is raised to 1, so at least one round is timed; the last such argument wins.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--rounds=", 0) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
    try {
        QTemporaryDir dir;
        Cluster cluster(true);
        cluster.exec(QStringLiteral("create database copy"));
        const QSqlDatabase db = cluster.open(QStringLiteral("bench_copy"), QStringLiteral("copy"));
        UpdateToCurrentVersion(db);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("insert into documents (doc_type, doc_date, doc_num, doc_status, keep_status, "
                                   "doc_read) values ('REPORT', now(), '1', 'RCVD', 'WORK', 'N') returning doc_id")) ||
            !q.next())
            fail(q.lastError().text());
        const int docId = q.value(0).toInt();
        if (!q.exec(QStringLiteral("insert into reports (doc_id, report_id) values (%1, 601)").arg(docId)))
            fail(q.lastError().text());
        const QString dbf = dir.filePath(QStringLiteral("shhcklst.dbf"));
        const QString csv = dir.filePath(QStringLiteral("shhcklst.csv"));
        WriteRows(dbf, csv, docId);
        // Empties the table between copies, so that each one starts from no rows and the count
        // after an importer copy covers that copy alone.
        const auto clear = [&] {
            if (!q.exec(QStringLiteral("delete from ol_corp_action_cklst")))
                fail(q.lastError().text());
        };
        const QString copy = QStringLiteral("\\copy ol_corp_action_cklst (ol_cacklst_id, doc_id, shh_check_, "
                                            "report_id, result, shareholde, name, account_id, error_code, error_text, "
                                            "create_dat) from '%1' with (format csv)")
                                 .arg(csv);
        // -X keeps a user's psqlrc from changing the reference run.
        const QStringList psql{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                               QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), QStringLiteral("copy"),
                               QStringLiteral("-c"), copy};

        TDU du(db);
        du.CreateDBObjects();
        // The global points at a local object, so it is reset below before du goes out of scope.
        DU = &du;
        GetLogFile()->SetFileName(dir.filePath(QStringLiteral("zelt.log")));
        SetParamStore(std::make_unique<TZELTParamStore>(dir.filePath(QStringLiteral("zelt.ini")),
                                                        QStringLiteral("Params")));
        ParamStore()->SetPBNI(QStringLiteral("UserID"), 1);
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), dir.path());
        std::vector<double> reference, ours;
        {
            // The counter list is given the address of this collection, so FreeCounterList must
            // run before the block ends and destroys it.
            TConnectionCollection connections(db);
            GetCounterList(&connections);
            // A first copy of each warms the statements and the server's caches.
            TBenchImporter(docId, dir.path())
                .CopyDbfToTable(QStringLiteral("shhcklst.dbf"), QStringLiteral("ol_corp_action_cklst"),
                                QStringLiteral("ol_cacklst_id"));
            clear();
            cluster.tool(QStringLiteral("psql"), psql);
            clear();
            for (int round = 0; round < rounds; ++round) {
                // The reference time includes starting psql and its connecting; emptying the table
                // stays outside both timings.
                reference.push_back(WallSeconds([&] { cluster.tool(QStringLiteral("psql"), psql); }));
                clear();
                ours.push_back(WallSeconds([&] {
                    TBenchImporter(docId, dir.path())
                        .CopyDbfToTable(QStringLiteral("shhcklst.dbf"), QStringLiteral("ol_corp_action_cklst"),
                                        QStringLiteral("ol_cacklst_id"));
                }));
                // Checked outside the timing, so that a copy that lost rows cannot pass for a fast
                // one.
                if (!q.exec(QStringLiteral("select count(*) from ol_corp_action_cklst")) || !q.next() ||
                    q.value(0).toInt() != kRows)
                    fail(QStringLiteral("the copy did not write every row"));
                clear();
            }
            FreeCounterList();
        }
        // The log and the parameter file lie in the temporary folder, so both are let go before
        // dir removes it.
        SetParamStore(nullptr);
        FreeLogFile();
        DU = nullptr;
        const double psqlSeconds = Median(reference);
        const double copySeconds = Median(ours);
        // The limit of 3 is only printed: 1200 ms against 500 ms shows ratio 2.40, and a ratio
        // above 3 still ends with exit code 0.
        std::printf("%d rows (wall, median of %d in turns): CopyDbfToTable %.0f ms; psql \\copy %.0f ms; ratio %.2f "
                    "times the reference (at most 3 wanted)\n",
                    kRows, rounds, copySeconds * 1e3, psqlSeconds * 1e3, copySeconds / psqlSeconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

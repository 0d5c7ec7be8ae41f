// An owner-list file of 1 000 000 holders (each with a registration document,
// a phone and one balance; every hundredth also with a blocked row and
// currency requisites) loaded by the streaming reader through the batching
// sink, against the reference of psql's \copy of the same rows from CSV into
// the same tables (the rows the reader stored, dumped once); both by the wall
// clock, the server's work included, taken in turns, the medians compared (at
// most 2 times the reference wanted). Also the peak resident memory of this
// process, which does the reading, from the first load on (under 200 MB
// wanted). Then the loaded list is written back to its file by the order's
// converter, page by page: its time and its own peak memory (the same bound).
//
// A throwaway cluster of scripts/pgcluster is made for the run and brought to
// the current schema version by the real update library. The generated files
// live in a temporary folder removed at the end.
//
//   build-bench/bench/owner_list_load_bench [--holders=N] [--rounds=N]

#include "BenchCluster.h"
#include "BenchUpdate.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/DU.h"
#include "core/locks/CounterList.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "ownerlists/files/Order62Unloaders.h"
#include "ownerlists/unloader/CopyRowSink.h"
#include "ownerlists/unloader/RegisterOfShareholders.h"
#include "unloaders/UnloaderRegistration.h"

#include <QCoreApplication>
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

// The tables a load writes, masters first.
const char* const kTables[] = {"ol_order62",     "ol_register_list", "ol_shareholders", "person_reg_docs",
                               "ol_codes",       "phones",           "bank_props",      "ol_tax_exempts",
                               "ol_sec_balances", "ol_blocked",      "ol_block_type",   "pg_ident_docs",
                               "pg_emails"};

void WriteList(const QString& fileName, int holders)
{
    QFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write ") + fileName);
    out.write(UnicodeToAnsi(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n<REGISTER_OF_SHAREHOLDERS><version>2</version><header>"
        "<doc_num>1</doc_num></header><account_dtls><account_id><id>ML0001</id></account_id><account_type>02"
        "</account_type></account_dtls><register_list><register_list_category>ADD</register_list_category>\n")));
    for (int i = 0; i < holders; ++i) {
        const bool hundredth = i % 100 == 0;
        out.write(UnicodeToAnsi(
            QStringLiteral(
                "<shareholder><shareholder_id><id>SH%1</id></shareholder_id><account_dtls><account_id><id>A%1</id>"
                "</account_id><account_type>01</account_type></account_dtls><shareholder_info><shareholder_dtls>"
                "<id><id>SH%1</id></id><name>Владелец ценных бумаг %1</name><address><partad><country>RU</country>"
                "<index>101000</index><address>Москва, ул. Тверская, %2</address></partad></address>"
                "<individual_or_entity>INDV</individual_or_entity><individual_document><doc_type>"
                "<individual_document_type_code>PASS</individual_document_type_code></doc_type><doc_ser>45 %2"
                "</doc_ser><doc_num>%1</doc_num><doc_date>2001-02-03</doc_date><org>ОВД</org></individual_document>"
                "</shareholder_dtls><inn>77%1</inn><birthday>1970-01-02</birthday></shareholder_info>"
                "<shareholder_contacts><phone_or_fax><phone_num>+7 495 %1</phone_num><phone_type>PHON</phone_type>"
                "</phone_or_fax></shareholder_contacts>%3<security_balances><security_balance><security>"
                "<proprietary_security_code><id>SEC1</id></proprietary_security_code></security><total><units>%1.5"
                "</units></total>%4</security_balance></security_balances></shareholder>\n")
                .arg(i)
                .arg(i % 97)
                .arg(hundredth ? QStringLiteral("<bank_prop_curr><ccy_code>USD</ccy_code><ow_acc>ACC%1</ow_acc>"
                                                "<ow_swift>SWIFTXXX</ow_swift></bank_prop_curr>")
                                     .arg(i)
                               : QString())
                .arg(hundredth ? QStringLiteral("<blocked><quantity><units>1</units></quantity><block_type>"
                                                "<block_type_code>PLDG</block_type_code></block_type></blocked>")
                               : QString())));
    }
    out.write("</register_list><add_info>bench</add_info></REGISTER_OF_SHAREHOLDERS>\n");
}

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

// The process's peak resident memory (VmHWM), in MB.
double PeakResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Forgets the peak so far: what the update chain and the file's generation
// took before is not the reader's.
void ResetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        fail(QStringLiteral("cannot reset the peak resident memory through /proc/self/clear_refs"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 3;
    int holders = 1000000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg(argv[i]);
        if (arg.rfind("--rounds=", 0) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        else if (arg.rfind("--holders=", 0) == 0)
            holders = std::max(1, std::atoi(argv[i] + 10));
    }
    try {
        QTemporaryDir dir;
        Cluster cluster(true);
        cluster.exec(QStringLiteral("create database owners"));
        const QSqlDatabase db = cluster.open(QStringLiteral("bench_owners"), QStringLiteral("owners"));
        UpdateToCurrentVersion(db);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("insert into documents (doc_type, doc_date, doc_num, doc_status, keep_status, "
                                   "doc_read) values ('ORDER', now(), '62', 'EDIT', 'WORK', 'N') returning doc_id")) ||
            !q.next())
            fail(q.lastError().text());
        const int docId = q.value(0).toInt();
        const QString list = dir.filePath(QStringLiteral("list.xml"));
        WriteList(list, holders);

        QStringList tables;
        for (const char* table : kTables)
            tables << QLatin1String(table);
        // The rows of a load go, with the tables that hang on them (the
        // document's rests refer to its header row), between the rounds.
        const auto clear = [&] {
            if (!q.exec(QStringLiteral("truncate ") + tables.join(QStringLiteral(", ")) + QStringLiteral(" cascade")))
                fail(q.lastError().text());
        };
        const auto psql = [&](const QString& script) {
            cluster.tool(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-1"),
                                                  QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                                  QStringLiteral("-d"), QStringLiteral("owners"), QStringLiteral("-f"),
                                                  script});
        };

        TDU du(db);
        du.CreateDBObjects();
        DU = &du;
        GetLogFile()->SetFileName(dir.filePath(QStringLiteral("zelt.log")));
        SetParamStore(std::make_unique<TZELTParamStore>(dir.filePath(QStringLiteral("zelt.ini")),
                                                        QStringLiteral("Params")));
        ParamStore()->SetPBNI(QStringLiteral("UserID"), 1);
        std::vector<double> reference, ours;
        qint64 rows = 0;
        double loadPeak = 0, writeSeconds = 0, writePeak = 0;
        {
            TConnectionCollection connections(db);
            GetCounterList(&connections);
            const auto load = [&] {
                TCopyRowSink sink;
                LoadRegisterOfShareholdersFile(list, docId, sink);
            };
            // A first load warms the statements and the server's caches, and
            // its rows, dumped, are the reference's CSV files.
            ResetPeakResident();
            load();
            QString dump, restore;
            for (const QString& table : tables) {
                if (!q.exec(QStringLiteral("select count(*) from ") + table) || !q.next())
                    fail(q.lastError().text());
                if (q.value(0).toLongLong() == 0)
                    continue;
                rows += q.value(0).toLongLong();
                const QString csv = dir.filePath(table + QStringLiteral(".csv"));
                dump += QStringLiteral("\\copy %1 to '%2' with (format csv)\n").arg(table, csv);
                restore += QStringLiteral("\\copy %1 from '%2' with (format csv)\n").arg(table, csv);
            }
            const QString dumpScript = dir.filePath(QStringLiteral("dump.sql"));
            const QString restoreScript = dir.filePath(QStringLiteral("restore.sql"));
            for (const auto& [name, text] : {std::pair{dumpScript, dump}, std::pair{restoreScript, restore}}) {
                QFile file(name);
                if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
                    fail(QStringLiteral("cannot write ") + name);
            }
            psql(dumpScript);
            clear();
            psql(restoreScript);
            clear();
            for (int round = 0; round < rounds; ++round) {
                reference.push_back(WallSeconds([&] { psql(restoreScript); }));
                clear();
                ours.push_back(WallSeconds(load));
                if (!q.exec(QStringLiteral("select count(*) from ol_shareholders")) || !q.next() ||
                    q.value(0).toInt() != holders)
                    fail(QStringLiteral("the load did not store every holder"));
                clear();
            }
            loadPeak = PeakResidentMegabytes();
            // The list written back by the order's converter.
            load();
            ResetPeakResident();
            TUnloaderRegistration registration;
            registration.ClassName = QStringLiteral("TORDER62v3Unloader");
            registration.DocType = QStringLiteral("REGISTER_OF_SHAREHOLDERS");
            registration.Version = QStringLiteral("3");
            registration.OrderDescIds = {503};
            TORDER62v3Unloader writer(registration);
            const QString back = dir.filePath(QStringLiteral("back.xml"));
            writeSeconds = WallSeconds([&] { writer.UnloadToFile(docId, back, false); });
            writePeak = PeakResidentMegabytes();
            if (QFile(back).size() < QFile(list).size() / 2)
                fail(QStringLiteral("the list written back is too short"));
            clear();
            FreeCounterList();
        }
        SetParamStore(nullptr);
        FreeLogFile();
        DU = nullptr;
        const double copySeconds = Median(reference);
        const double loadSeconds = Median(ours);
        std::printf("%d holders, %lld rows (wall, median of %d in turns): reader %.0f ms; psql \\copy %.0f ms; ratio "
                    "%.2f times the reference (at most 2 wanted); reader's peak resident memory %.0f MB (under 200 MB "
                    "wanted)\n",
                    holders, rows, rounds, loadSeconds * 1e3, copySeconds * 1e3, loadSeconds / copySeconds, loadPeak);
        std::printf("written back by the order's converter: %.0f ms; its peak resident memory %.0f MB (under 200 MB "
                    "wanted)\n",
                    writeSeconds * 1e3, writePeak);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

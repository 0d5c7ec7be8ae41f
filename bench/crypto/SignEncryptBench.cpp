// A 10 MB package signed (detached, GOST R 34.10-2001) and encrypted for the
// depository's two keys through the provider objects, and through the crypto
// facade (SignFile without the dialog, then EncryptFileForKVB, on a session of
// a crypto profile and the depository's keys in a database of a private
// cluster), against `openssl cms -sign` plus `openssl cms -encrypt` on the same
// file, keys and algorithms. Prints the best of several runs of each, taken in
// turns, and their ratios (limit 1.2).
#include "BenchCluster.h"
#include "TestPki.h"
#include "core/data/DU.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "crypto/CryptoManager.h"
#include "crypto/RovuriroCryptoProvider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <cstdio>

namespace {

const int kRuns = 7;
const qint64 kPackageSize = 10 * 1024 * 1024;

// Wall and processor time of a run, in milliseconds. The processor time counts
// this process for the provider objects and the finished child processes for
// the openssl command; on a machine shared with other work it is the steadier.
struct Times {
    double wall = 1e300;
    double cpu = 1e300;
};

double cpuMs(bool children)
{
    if (!children) {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Runs the work once and keeps the better times.
template <class F>
void keepBest(Times& best, bool children, F&& work)
{
    const double cpu0 = cpuMs(children);
    QElapsedTimer timer;
    timer.start();
    work();
    best.wall = std::min(best.wall, double(timer.nsecsElapsed()) / 1e6);
    best.cpu = std::min(best.cpu, cpuMs(children) - cpu0);
}

TRovuriroCertificatePtr certificate(TRovuriroCryptoProvider& cp, const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    QByteArray der = f.readAll();
    TMemBlk blk{quint32(der.size()), reinterpret_cast<uint8_t*>(der.data())};
    return TRovuriroCertificate::Create(&cp, blk);
}

// The tables the facade reads at its initialisation, as the workstation's database has them.
const char* const kFacadeSchema[] = {
    "create extension if not exists citext",
    "create table control (systemid citext not null, varname citext not null, varvalue varchar(254), "
    "description text, vardata bytea, constraint control_key primary key (systemid, varname))",
    "create table sig_keys (key_id varchar(2000) not null, person_code citext not null)",
    "create table certificates (key_id varchar(32) not null, person_code char(12) not null, subj varchar(2000), "
    "effective_date timestamp(3), file bytea, not_before_private timestamp(3), not_after_private timestamp(3), "
    "crypto_algorithm varchar(4) not null default 'GOST', primary key (key_id, person_code))",
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TestPki& pki = TestPki::instance();
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("package.zip"));
    {
        QFile f(package);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char((i * 2654435761u) >> 24);
        for (qint64 written = 0; written < kPackageSize; written += block.size())
            f.write(block);
    }
    const QString pse = pki.makePse(dir.filePath(QStringLiteral("own.pse")), {QStringLiteral("p2001")});
    const QString store = pki.makeFullStore(dir.filePath(QStringLiteral("local.pem")));
    TRovuriroCryptoProvider cp(pkiRovuriro, true);
    cp.InitializeLocal(pse, store, TTraceLineCallback(), 0, QString());
    TRovuriroCertificates receivers;
    receivers.Add(certificate(cp, pki.cert(QStringLiteral("dep1"))));
    receivers.Add(certificate(cp, pki.cert(QStringLiteral("dep2"))));

    Times ours, reference;
    auto signAndEncrypt = [&] {
        cp.SignFile(true, package, dir.filePath(QStringLiteral("ours.SGN")), true, QString(), true, true);
        cp.EncryptFile(true, package, dir.filePath(QStringLiteral("ours.CRY")), &receivers, true);
    };
    auto opensslSignAndEncrypt = [&] {
        TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-sign"), QStringLiteral("-binary"), QStringLiteral("-in"),
                          package, QStringLiteral("-signer"), pki.cert(QStringLiteral("p2001")), QStringLiteral("-inkey"),
                          pki.key(QStringLiteral("p2001")), QStringLiteral("-outform"), QStringLiteral("DER"),
                          QStringLiteral("-out"), dir.filePath(QStringLiteral("ref.sgn"))});
        TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-encrypt"), QStringLiteral("-binary"), QStringLiteral("-gost89"),
                          QStringLiteral("-in"), package, QStringLiteral("-outform"), QStringLiteral("DER"),
                          QStringLiteral("-out"), dir.filePath(QStringLiteral("ref.cry")), pki.cert(QStringLiteral("dep1")),
                          pki.cert(QStringLiteral("dep2"))});
    };
    // The facade on its own settings, crypto profile and database.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    TestPki::runStoreProgram({QStringLiteral("profile"), QStringLiteral("--kind"), QStringLiteral("rovuriro"),
                              QStringLiteral("--name"), QStringLiteral("own"), QStringLiteral("--pse"),
                              dir.filePath(QStringLiteral("own.pse")), QStringLiteral("--store"),
                              dir.filePath(QStringLiteral("local.pem"))});
    Cluster cluster(true);
    cluster.exec(QStringLiteral("create database facade"));
    QSqlDatabase db = cluster.open(QStringLiteral("facade"), QStringLiteral("facade"));
    for (const char* statement : kFacadeSchema)
        if (!QSqlQuery(db).exec(QString::fromUtf8(statement)))
            fail(QString::fromUtf8(statement));
    for (const TRovuriroCertificatePtr& key : {receivers.SharedAt(0), receivers.SharedAt(1)}) {
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("insert into sig_keys (key_id, person_code) values (?, 'KVB000000000')"));
        insert.addBindValue(key->Subject());
        if (!insert.exec())
            fail(insert.lastError().text());
    }
    // The facade writes its steps to the program log, as the workstation does.
    GetLogFile()->SetFileName(dir.filePath(QStringLiteral("zelt.log")));
    SetParamStore(std::make_unique<TZELTParamStore>(dir.filePath(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
    ParamStore()->SetPBNS(QStringLiteral("LastProfile"), QStringLiteral("own"));
    ParamStore()->SetPBNS(QStringLiteral("TempDir"), dir.path());
    Times facade;
    {
        TDU du(db);
        du.CreateDBObjects();
        DU = &du;
        TCryptoManager& manager = TCryptoManager::Instance();
        manager.Initialize(false, false);
        if (!manager.Initialized())
            fail(QStringLiteral("the facade opened no session"));
        const QString facadeSign = dir.filePath(QStringLiteral("package.SGN"));
        auto facadeSignAndEncrypt = [&] {
            manager.SignFile(package, false);
            manager.EncryptFileForKVB(package);
        };

        // The three take turns, so that a change of the machine's load falls on all.
        for (int i = 0; i < kRuns; ++i) {
            keepBest(ours, false, signAndEncrypt);
            QFile::remove(facadeSign);
            keepBest(facade, false, facadeSignAndEncrypt);
            keepBest(reference, true, opensslSignAndEncrypt);
        }
        manager.Done();
        DU = nullptr;
    }
    SetParamStore(nullptr);
    FreeLogFile();

    const double wallRatio = ours.wall / reference.wall, cpuRatio = ours.cpu / reference.cpu;
    const double facadeWallRatio = facade.wall / reference.wall, facadeCpuRatio = facade.cpu / reference.cpu;
    std::printf("sign (detached, GOST R 34.10-2001) + encrypt for 2 recipients, 10 MB package, best of %d\n"
                "  provider objects:                       %8.1f ms wall %8.1f ms processor\n"
                "  crypto facade:                          %8.1f ms wall %8.1f ms processor\n"
                "  openssl cms -sign + cms -encrypt (ref): %8.1f ms wall %8.1f ms processor\n"
                "  ratio provider objects: %.2f wall, %.2f processor (limit 1.20)\n"
                "  ratio crypto facade:    %.2f wall, %.2f processor (limit 1.20)\n",
                kRuns, ours.wall, ours.cpu, facade.wall, facade.cpu, reference.wall, reference.cpu, wallRatio,
                cpuRatio, facadeWallRatio, facadeCpuRatio);
    return 0;
}

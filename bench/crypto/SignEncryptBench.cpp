// A 10 MB package signed (detached, GOST R 34.10-2001) and encrypted for the
// depository's two keys through the provider objects, against `openssl cms
// -sign` plus `openssl cms -encrypt` on the same file, keys and algorithms.
// Prints the best of several runs of each, taken in turns, and their ratios
// (limit 1.2).
#include "TestPki.h"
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
    // The two take turns, so that a change of the machine's load falls on both.
    Times ours, reference;
    for (int i = 0; i < kRuns; ++i) {
        keepBest(ours, false, signAndEncrypt);
        keepBest(reference, true, opensslSignAndEncrypt);
    }
    const double wallRatio = ours.wall / reference.wall, cpuRatio = ours.cpu / reference.cpu;
    std::printf("sign (detached, GOST R 34.10-2001) + encrypt for 2 recipients, 10 MB package, best of %d\n"
                "  provider objects:                       %8.1f ms wall %8.1f ms processor\n"
                "  openssl cms -sign + cms -encrypt (ref): %8.1f ms wall %8.1f ms processor\n"
                "  ratio: %.2f wall, %.2f processor (limit 1.20)\n",
                kRuns, ours.wall, ours.cpu, reference.wall, reference.cpu, wallRatio, cpuRatio);
    return 0;
}

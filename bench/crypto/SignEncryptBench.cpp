// A 10 MB package signed (detached, GOST R 34.10-2001) and encrypted for the
// depository's two keys through the provider objects, against `openssl cms
// -sign` plus `openssl cms -encrypt` on the same file, keys and algorithms.
// Prints the best of several runs of each, taken in turns, and their ratio
// (limit 1.2).
#include "TestPki.h"
#include "crypto/RovuriroCryptoProvider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const int kRuns = 7;
const qint64 kPackageSize = 10 * 1024 * 1024;

template <class F>
double timedMs(F&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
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
    double ours = 1e300, reference = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        ours = std::min(ours, timedMs(signAndEncrypt));
        reference = std::min(reference, timedMs(opensslSignAndEncrypt));
    }
    const double ratio = ours / reference;
    std::printf("sign (detached, GOST R 34.10-2001) + encrypt for 2 recipients, 10 MB package\n"
                "  provider objects:                       %8.1f ms\n"
                "  openssl cms -sign + cms -encrypt (ref): %8.1f ms\n"
                "  ratio: %.2f (limit 1.20) %s\n",
                ours, reference, ratio, ratio <= 1.2 ? "ok" : "OVER");
    return 0;
}

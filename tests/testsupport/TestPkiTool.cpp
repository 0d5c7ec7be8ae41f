// The test PKI from the command line, for the peers that ./test starts before
// the tests run:
//
//   zelt_testpki tls-server CERT KEY HOST...   writes a TLS server's key and
//                                              certificate issued by rsaca and
//                                              prints the path of rsaca's certificate
#include "TestPki.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 4 || args[0] != QLatin1String("tls-server")) {
        std::fputs("usage: zelt_testpki tls-server CERT KEY HOST...\n", stderr);
        return 2;
    }
    try {
        const TestPki& pki = TestPki::instance();
        pki.makeTlsServerCertificate(args[1], args[2], args.mid(3));
        std::printf("%s\n", qPrintable(pki.cert(QStringLiteral("rsaca"))));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zelt_testpki: %s\n", e.what());
        return 1;
    }
    return 0;
}

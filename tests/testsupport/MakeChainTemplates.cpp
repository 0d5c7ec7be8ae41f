// Makes the chain templates of a test run before the tests that use them (a
// CTest fixture), so that no test program waits for a chain of its own:
//   zelt_chain_templates current   the current version, one run of the library
//   zelt_chain_templates lower     every lower version, each from the one below
// Without a test cluster it does nothing (the tests skip), unless
// ZELT_TEST_REQUIRE_DB=1.
#include "ChainTemplates.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1 || (args[0] != QLatin1String("current") && args[0] != QLatin1String("lower"))) {
        std::fprintf(stderr, "usage: zelt_chain_templates current|lower\n");
        return 2;
    }
    const std::optional<TestServer> server = TestServer::fromEnvironment();
    if (!server) {
        std::fprintf(stderr, "no test database server\n");
        return qEnvironmentVariableIntValue("ZELT_TEST_REQUIRE_DB") == 1 ? 1 : 0;
    }
    QElapsedTimer timer;
    timer.start();
    try {
        if (args[0] == QLatin1String("current")) {
            ChainTemplate(*server, HighestChainVersion());
        } else {
            for (int version = 1; version < HighestChainVersion(); ++version)
                ChainTemplate(*server, version);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        TestDatabase::ReleaseProcessDatabases();
        return 1;
    }
    TestDatabase::ReleaseProcessDatabases();
    std::printf("chain templates (%s): %lld ms\n", qPrintable(args[0]), static_cast<long long>(timer.elapsed()));
    return 0;
}

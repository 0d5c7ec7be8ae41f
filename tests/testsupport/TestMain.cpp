// Test main: windows are drawn off screen, and a Qt application object exists
// for the whole run, as the workstation's own code expects one. The run gets a
// home, configuration, data and cache folder of its own and works in a private
// current folder, so that nothing a test forgets to redirect reaches the real
// home folder or the source tree.
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    QTemporaryDir sandbox(QDir::tempPath() + QStringLiteral("/zelt-tests-XXXXXX"));
    if (!sandbox.isValid())
        return 2;
    const QString root = sandbox.path();
    const char* folders[][2] = {
        {"HOME", "home"}, {"XDG_CONFIG_HOME", "home/.config"}, {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"}, {"XDG_STATE_HOME", "home/.local/state"}, {"TMPDIR", "tmp"},
    };
    for (const auto& f : folders) {
        const QString path = root + QLatin1Char('/') + QLatin1String(f[1]);
        QDir().mkpath(path);
        qputenv(f[0], QFile::encodeName(path));
    }
    QDir().mkpath(root + QStringLiteral("/work"));
    QDir::setCurrent(root + QStringLiteral("/work"));

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    TestDatabase::ReleaseProcessDatabases();
    return result;
}

// The program's assembly: every port of the subsystems is in the inventory,
// InstallProgram() installs exactly the ones whose implementation exists, and
// the README's list of what is not built yet is the inventory's.
#include "core/MsgDialogs.h"
#include "core/log/ZeltLogFile.h"
#include "program/InstallProgram.h"
#include "program/PortInventory.h"
#include "program/ProgramWindow.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

const QString kSource_PortInventoryTest = QStringLiteral(ZELT_SOURCE_DIR);

QString ReadText_PortInventoryTest(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every file below the folder whose name ends in one of the suffixes, by its path below src/.
QMap<QString, QString> SourceFiles(const QString& folder, const QStringList& suffixes)
{
    QMap<QString, QString> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        for (const QString& suffix : suffixes)
            if (path.endsWith(suffix))
                files.insert(QDir(kSource_PortInventoryTest + QStringLiteral("/src")).relativeFilePath(path), ReadText_PortInventoryTest(path));
    }
    return files;
}

// The installable ports: an interface of a ports/ header with a setter that takes and answers it.
QMap<QString, QString> InstallablePorts()
{
    static const QRegularExpression setter(QStringLiteral(R"(^(I\w+)\*\s+Set\w+\(\s*\1\s*\*)"),
                                           QRegularExpression::MultilineOption);
    QMap<QString, QString> ports;
    const QMap<QString, QString> headers = SourceFiles(kSource_PortInventoryTest + QStringLiteral("/src"), {QStringLiteral(".h")});
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (!it.key().contains(QStringLiteral("/ports/")))
            continue;
        for (auto m = setter.globalMatch(it.value()); m.hasNext();)
            ports.insert(m.next().captured(1), it.key());
    }
    return ports;
}

const TPortEntry* Entry(const QString& interfaceName)
{
    for (const TPortEntry& entry : PortInventory())
        if (QLatin1String(entry.interfaceName) == interfaceName)
            return &entry;
    return nullptr;
}

// The lines the README's list of unbuilt parts must hold, one per inventory row with something missing.
QStringList ReadmeLines_PortInventoryTest()
{
    QStringList lines;
    for (const TPortEntry& entry : PortInventory())
        if (*entry.missing)
            lines << QStringLiteral("- %1 — %2 (port `%3`).")
                         .arg(QString::fromUtf8(entry.missing), QString::fromUtf8(entry.subsystem),
                              QLatin1String(entry.interfaceName));
    return lines;
}

TEST(PortInventory, NamesEveryInstallablePortOnceWithItsHeader)
{
    const QMap<QString, QString> ports = InstallablePorts();
    ASSERT_GT(ports.size(), 40);
    QSet<QString> listed;
    for (const TPortEntry& entry : PortInventory()) {
        const QString name = QString::fromLatin1(entry.interfaceName);
        EXPECT_FALSE(listed.contains(name)) << "listed twice: " << entry.interfaceName;
        listed.insert(name);
        EXPECT_TRUE(ports.contains(name)) << entry.interfaceName << " is no installable port of a ports/ header";
        EXPECT_EQ(ports.value(name), QString::fromLatin1(entry.header)) << entry.interfaceName;
        if (entry.filler == TPortFiller::NotBuilt)
            EXPECT_STRNE(entry.missing, "") << entry.interfaceName << " must say what is missing";
    }
    for (auto it = ports.cbegin(); it != ports.cend(); ++it)
        EXPECT_TRUE(listed.contains(it.key())) << it.key().toStdString() << " (" << it.value().toStdString()
                                               << ") is missing from the port inventory";
}

TEST(PortInventory, InstallProgramInstallsEveryBuiltPortAndNoOther)
{
    InstallProgram();
    for (const TPortEntry& entry : PortInventory())
        EXPECT_EQ(entry.installed(), entry.filler == TPortFiller::Program) << entry.interfaceName;
    // A second call changes nothing.
    InstallProgram();
    for (const TPortEntry& entry : PortInventory())
        EXPECT_EQ(entry.installed(), entry.filler == TPortFiller::Program) << entry.interfaceName;
}

TEST(PortInventory, TheMainWindowInstallsItsPortsWhileItLives)
{
    const TempDir dir;
    GetLogFile()->SetFileName(dir.file(QStringLiteral("zelt.log")));
    InstallProgram();
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    {
        TProgramWindow program;
        program.window().show();
        for (const TPortEntry& entry : PortInventory())
            if (entry.filler == TPortFiller::MainWindow)
                EXPECT_TRUE(entry.installed()) << entry.interfaceName;
    }
    for (const TPortEntry& entry : PortInventory())
        if (entry.filler == TPortFiller::MainWindow)
            EXPECT_FALSE(entry.installed()) << entry.interfaceName << " outlives the window";
    FreeLogFile();
}

// An implementation of a port that exists in the program's sources but is not
// installed is a capability nobody can reach: every class deriving from a
// port's interface, but the stand-in in the port's own source, makes the port
// count as built.
TEST(PortInventory, NoImplementationOfAnUnbuiltPortExists)
{
    QMap<QString, QString> sources = SourceFiles(kSource_PortInventoryTest + QStringLiteral("/src"), {QStringLiteral(".h"), QStringLiteral(".cpp")});
    const QMap<QString, QString> apps = SourceFiles(kSource_PortInventoryTest + QStringLiteral("/apps"), {QStringLiteral(".h"), QStringLiteral(".cpp")});
    for (auto it = apps.cbegin(); it != apps.cend(); ++it)
        sources.insert(it.key(), it.value());
    for (const TPortEntry& entry : PortInventory()) {
        if (entry.filler != TPortFiller::NotBuilt)
            continue;
        const QRegularExpression derived(
            QStringLiteral(R"(class\s+(\w+)\s*(?:final\s*)?:[^{;]*\bpublic\s+%1\b)").arg(QLatin1String(entry.interfaceName)));
        // The port's own source holds its stand-in.
        QString standIn = QString::fromLatin1(entry.header);
        standIn.replace(standIn.size() - 2, 2, QStringLiteral(".cpp"));
        for (auto it = sources.cbegin(); it != sources.cend(); ++it)
            for (auto m = derived.globalMatch(it.value()); m.hasNext();) {
                const QString cls = m.next().captured(1);
                EXPECT_EQ(it.key(), standIn)
                    << cls.toStdString() << " in " << it.key().toStdString() << " implements " << entry.interfaceName
                    << ", whose port the program does not install";
            }
    }
}

TEST(PortInventory, TheReadmeListsWhatIsNotBuiltFromTheInventory)
{
    const QString readme = ReadText_PortInventoryTest(kSource_PortInventoryTest + QStringLiteral("/README.md"));
    const QString start = QStringLiteral("<!-- port inventory -->\n");
    const QString end = QStringLiteral("<!-- end of port inventory -->");
    const qsizetype from = readme.indexOf(start);
    const qsizetype to = readme.indexOf(end);
    ASSERT_TRUE(from >= 0 && to > from) << "the README has no list between the inventory's marks";
    const QStringList listed = readme.mid(from + start.size(), to - from - start.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(listed, ReadmeLines_PortInventoryTest()) << "the README's list should read:\n" << ReadmeLines_PortInventoryTest().join(QLatin1Char('\n')).toStdString();
}

} // namespace

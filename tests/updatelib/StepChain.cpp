#include "StepChain.h"

#include "core/startup/KestrinApi.h"
#include "updatelib/InitialDatabase.h"
#include "updatelib/UpdateContext.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>

#include <dlfcn.h>

#include <stdexcept>

namespace {

struct ChainHost
{
    QStringList protocol;
    QStringList errorBoxes;
};

ChainHost& host()
{
    static ChainHost h;
    return h;
}

void hostLine(void*, const char16_t* line)
{
    host().protocol << QString::fromUtf16(line);
}

void hostErrorBox(void*, const char16_t* text)
{
    host().errorBoxes << QString::fromUtf16(text);
}

struct Library
{
    void* handle = nullptr;
    UpdateVersionProc updateVersion = nullptr;
    QString buildTag;
};

const Library& library()
{
    static const Library lib = [] {
        Library l;
        l.handle = dlopen(KESTRIN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!l.handle)
            throw std::runtime_error(std::string("cannot load the update library: ") + dlerror());
        l.updateVersion = reinterpret_cast<UpdateVersionProc>(dlsym(l.handle, "UpdateVersion"));
        const auto setHost = reinterpret_cast<KestrinSetHostProc>(dlsym(l.handle, "KestrinSetHost"));
        if (!l.updateVersion || !setHost)
            throw std::runtime_error("the update library lacks its entry");
        static const KestrinHost h{nullptr, &hostLine, &hostErrorBox};
        setHost(&h);
        // Templates made by one build of the library are named after it. Its
        // size and link time tell builds apart as well as its content would,
        // without every test process reading a hundred megabytes to hash them.
        const QFileInfo file(QStringLiteral(KESTRIN_LIBRARY_PATH));
        if (!file.exists())
            throw std::runtime_error("cannot read the update library");
        const QByteArray stamp = QByteArray::number(file.size()) + ' ' +
                                 QByteArray::number(file.lastModified().toMSecsSinceEpoch()) + ' ' +
                                 QByteArray::number(file.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch());
        l.buildTag = QString::fromLatin1(QCryptographicHash::hash(stamp, QCryptographicHash::Md5).toHex().left(10));
        return l;
    }();
    return lib;
}

QStringList& gaps()
{
    static QStringList g;
    return g;
}

bool runEntry(const QString& target, const QString& current, const QString& connectionName)
{
    return library().updateVersion(reinterpret_cast<const char16_t*>(target.utf16()),
                                   reinterpret_cast<const char16_t*>(current.utf16()),
                                   connectionName.toUtf8().constData());
}

void stamp(const QString& connectionName, const QString& version)
{
    execDirect(QSqlDatabase::database(connectionName, false),
               QStringLiteral("update control set VarValue = '%1' where systemid = 'SYS' and varname = 'SCHEMA_VERSION'")
                   .arg(version));
}

// Where a version's template is copied from: the nearest lower multiple of ten,
// so that a template is a few steps past one that is already there.
int sourceVersion(int version)
{
    return version > 10 ? ((version - 1) / 10) * 10 : 1;
}

} // namespace

bool LibraryHasStep(const QString& exportName)
{
    return dlsym(library().handle, exportName.toLatin1().constData()) != nullptr;
}

QStringList ChainGaps()
{
    return gaps();
}

void RunUpdate(const QString& connectionName, const QString& from, const QString& to)
{
    host().protocol.clear();
    host().errorBoxes.clear();
    if (!runEntry(to, from, connectionName))
        throw std::runtime_error(QStringLiteral("update %1 -> %2 failed: %3\n%4")
                                     .arg(from, to, host().errorBoxes.join(QLatin1Char('\n')),
                                          host().protocol.join(QLatin1Char('\n')))
                                     .toStdString());
}

QStringList LastRunProtocol()
{
    return host().protocol;
}

void RunChain(const QString& connectionName, int from, int to)
{
    QString current = QString::number(from);
    for (int major = from + 1; major <= to; ++major) {
        for (int minor = 0;; ++minor) {
            const QString name = minor == 0 ? QStringLiteral("UpdateVersion%1").arg(major)
                                            : QStringLiteral("UpdateVersion%1_%2").arg(major).arg(minor);
            const QString version = minor == 0 ? QString::number(major) : QStringLiteral("%1.%2").arg(major).arg(minor);
            if (!LibraryHasStep(name)) {
                if (minor > 0)
                    break;
                if (!gaps().contains(version))
                    gaps() << version;
                stamp(connectionName, version);
                current = version;
                break;
            }
            host().protocol.clear();
            host().errorBoxes.clear();
            if (!runEntry(version, current, connectionName))
                throw std::runtime_error(QStringLiteral("step %1 failed: %2\n%3")
                                             .arg(version, host().errorBoxes.join(QLatin1Char('\n')),
                                                  host().protocol.join(QLatin1Char('\n')))
                                             .toStdString());
            current = version;
        }
    }
}

QString ChainTemplate(const TestServer& server, int version)
{
    const QString name = QStringLiteral("chain_%1_%2").arg(version).arg(library().buildTag);
    if (version <= 1) {
        TestDatabase::ensureTemplate(server, name, [](QSqlDatabase& db) { CreateInitialDatabase(db); });
        return name;
    }
    const int source = sourceVersion(version);
    const QString sourceName = ChainTemplate(server, source);
    TestDatabase::ensureTemplate(
        server, name, [&](QSqlDatabase& db) { RunChain(db.connectionName(), source, version); }, sourceName);
    return name;
}

QString StepChainTest::templateName() const
{
    return ChainTemplate(server(), chainVersion());
}

void StepChainTest::RunStep(void (*step)())
{
    BeginUpdateTransaction();
    try {
        step();
    } catch (...) {
        RollbackUpdateTransaction();
        throw;
    }
    CommitUpdateTransaction();
}

QString StepChainTest::storedVersion() const
{
    return valueDirect(db(), QStringLiteral("select VarValue from control where systemid = 'SYS' and varname = 'SCHEMA_VERSION'"))
        .toString();
}

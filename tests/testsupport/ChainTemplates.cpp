/*
 * Loads the update library at run time and uses its exported steps to build template databases,
 * one per schema version. What the library exports decides the highest version, and the size and
 * times of its file give the tag in the template names. ChainTemplate returns an existing template
 * or builds one: the lowest from the initial database, the highest by one RunUpdate, those between
 * by RunChain on top of a lower template. The library reports through callbacks into one
 * process-wide record, which is emptied before each run and read afterwards for error texts and
 * the protocol.
 */
#include "ChainTemplates.h"

#include "core/startup/KestrinApi.h"
#include "updatelib/InitialDatabase.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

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

// The text is copied into a QString at once, so the library's buffer need not outlive the call.
// The unused first parameter is the context pointer, which runEntry sets to null.
void hostLine(void*, const char16_t* line)
{
    host().protocol << QString::fromUtf16(line);
}

void hostErrorBox(void*, const char16_t* text)
{
    host().errorBoxes << QString::fromUtf16(text);
}

bool hasExport(void* handle, const QString& name)
{
    return dlsym(handle, name.toLatin1().constData()) != nullptr;
}

// highest starts at 1 because version 1 is the initial database and needs no step; the search for
// exports begins at UpdateVersion2.
struct Library
{
    void* handle = nullptr;
    UpdateVersionProc updateVersion = nullptr;
    KestrinSetHostProc setHost = nullptr;
    QString buildTag;
    int highest = 1;
    QString current;
};

// The library is loaded on first use and stays loaded, so the stored function pointers remain
// valid. If loading throws, the static is left uninitialised and the next call tries again.
const Library& library()
{
    static const Library lib = [] {
        Library l;
        // RTLD_NOW makes an unresolved function fail here instead of in the middle of an update;
        // RTLD_LOCAL keeps the library's symbols from resolving references of libraries loaded
        // later.
        l.handle = dlopen(KESTRIN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!l.handle)
            throw std::runtime_error(std::string("cannot load the update library: ") + dlerror());
        l.updateVersion = reinterpret_cast<UpdateVersionProc>(dlsym(l.handle, "UpdateVersion"));
        l.setHost = reinterpret_cast<KestrinSetHostProc>(dlsym(l.handle, "KestrinSetHost"));
        if (!l.updateVersion || !l.setHost)
            throw std::runtime_error("the update library lacks its entry");
        // Templates made by one build of the library are named after it. Its
        // size and link time tell builds apart as well as its content would,
        // without every test process reading a hundred megabytes to hash them.
        const QFileInfo file(QStringLiteral(KESTRIN_LIBRARY_PATH));
        if (!file.exists())
            throw std::runtime_error("cannot read the update library");
        // The change time is included because a copy can keep the old modification time. The
        // spaces keep the numbers apart, so that 12 and 3 do not read like 1 and 23.
        const QByteArray stamp = QByteArray::number(file.size()) + ' ' +
                                 QByteArray::number(file.lastModified().toMSecsSinceEpoch()) + ' ' +
                                 QByteArray::number(file.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch());
        l.buildTag = QString::fromLatin1(QCryptographicHash::hash(stamp, QCryptographicHash::Md5).toHex().left(10));
        // The search stops at the first number without an export, so every major step from 2 to
        // highest exists.
        while (hasExport(l.handle, QStringLiteral("UpdateVersion%1").arg(l.highest + 1)))
            ++l.highest;
        int minor = 0;
        while (hasExport(l.handle, QStringLiteral("UpdateVersion%1_%2").arg(l.highest).arg(minor + 1)))
            ++minor;
        // With UpdateVersion181 and UpdateVersion181_1 as the last exports this gives "181.1";
        // without the minor step it gives "181".
        l.current = minor == 0 ? QString::number(l.highest) : QStringLiteral("%1.%2").arg(l.highest).arg(minor);
        return l;
    }();
    return lib;
}

QStringList& gaps()
{
    static QStringList g;
    return g;
}

// The target comes before the current version, the reverse of RunUpdate's order. The text pointers
// are valid only until the call returns, while the host record is static because the library may
// keep its address.
bool runEntry(const QString& target, const QString& current, const QString& connectionName)
{
    // The host is installed for each run: a test that loads the same library
    // for itself installs its own.
    static const KestrinHost h{nullptr, &hostLine, &hostErrorBox, nullptr};
    library().setHost(&h);
    return library().updateVersion(reinterpret_cast<const char16_t*>(target.utf16()),
                                   reinterpret_cast<const char16_t*>(current.utf16()),
                                   connectionName.toUtf8().constData());
}

void stamp(const QString& connectionName, const QString& version)
{
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    const QString sql =
        QStringLiteral("update control set VarValue = '%1' where systemid = 'SYS' and varname = 'SCHEMA_VERSION'").arg(version);
    if (!q.exec(sql))
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
}

QString nameOf(int version)
{
    return QStringLiteral("chain_%1_%2").arg(version).arg(library().buildTag);
}

// The highest version below `version` whose template exists, 0 when none does.
int highestMadeBelow(const TestServer& server, int version)
{
    int best = 0;
    const QString prefix = QStringLiteral("chain_");
    const QString suffix = QLatin1Char('_') + library().buildTag;
    for (const QString& name : TestDatabase::databaseNames(server)) {
        if (!name.startsWith(prefix) || !name.endsWith(suffix))
            continue;
        bool ok = false;
        // For "chain_17_ab12cd34ef" the prefix takes 6 characters and the suffix 11 of 19, which
        // leaves "17". A middle part that is no number is passed over.
        const int v = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size()).toInt(&ok);
        if (ok && v < version && v > best)
            best = v;
    }
    return best;
}

} // namespace

int HighestChainVersion()
{
    return library().highest;
}

QString CurrentChainVersion()
{
    return library().current;
}

bool LibraryHasStep(const QString& exportName)
{
    return hasExport(library().handle, exportName);
}

QStringList ChainGaps()
{
    return gaps();
}

void RunUpdate(const QString& connectionName, const QString& from, const QString& to)
{
    // Emptied first, so that a failure quotes this run's lines only.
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

// Version `from` counts as reached, so equal bounds run nothing. From 16 to 17, with
// UpdateVersion17 and UpdateVersion17_1 exported, the runs are 16 to 17 and 17 to 17.1; the
// missing UpdateVersion17_2 ends the major version.
void RunChain(const QString& connectionName, int from, int to)
{
    QString current = QString::number(from);
    for (int major = from + 1; major <= to; ++major) {
        for (int minor = 0;; ++minor) {
            const QString name = minor == 0 ? QStringLiteral("UpdateVersion%1").arg(major)
                                            : QStringLiteral("UpdateVersion%1_%2").arg(major).arg(minor);
            const QString version = minor == 0 ? QString::number(major) : QStringLiteral("%1.%2").arg(major).arg(minor);
            if (!LibraryHasStep(name)) {
                // A missing minor step is the normal end of a major version; only a missing major
                // step is a gap. Since the majors up to highest are all exported, gaps arise only
                // when `to` lies above it.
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
    const int highest = HighestChainVersion();
    if (version < 1 || version > highest)
        throw std::runtime_error(QStringLiteral("no chain template at version %1 (1 .. %2)").arg(version).arg(highest).toStdString());
    const QString name = nameOf(version);
    if (TestDatabase::exists(server, name))
        return name;
    if (version == 1) {
        TestDatabase::ensureTemplate(server, name, [](QSqlDatabase& db) {
            if (!CreateInitialDatabase(db))
                throw std::runtime_error("the initial database could not be made");
        });
    } else if (version == highest) {
        TestDatabase::ensureTemplate(server, name, [](QSqlDatabase& db) {
            if (!CreateInitialDatabase(db))
                throw std::runtime_error("the initial database could not be made");
            RunUpdate(db.connectionName(), QStringLiteral("1"), CurrentChainVersion());
        });
    } else {
        // With no lower template the result 0 is raised to 1, so the call below either finds its
        // template or builds the initial one, and the recursion goes no deeper.
        const int source = std::max(highestMadeBelow(server, version), 1);
        const QString sourceName = ChainTemplate(server, source);
        TestDatabase::ensureTemplate(
            server, name,
            [&](QSqlDatabase& db) {
                RunChain(db.connectionName(), source, version);
                // Steps rewrite the print forms and schemas they carry, and the
                // test cluster runs no autovacuum: without this each version's
                // template kept every earlier version's dead rows and the high
                // ones reached 170 MB, copied whole by every test on them. A
                // plain vacuum lets the next step reuse the space (under 35 MB
                // each), at a fifth of a second per version.
                QSqlQuery vacuum(db);
                // PostgreSQL refuses vacuum inside a transaction block, so this connection must
                // have none open here.
                if (!vacuum.exec(QStringLiteral("vacuum")))
                    throw std::runtime_error(("vacuum: " + vacuum.lastError().text()).toStdString());
            },
            sourceName);
    }
    return name;
}

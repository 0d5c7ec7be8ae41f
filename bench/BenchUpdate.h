#pragma once

// The real update library, loaded as the workstation loads it, for the
// benchmarks that need a database at the current schema version. The
// benchmark names the library's file as KESTRIN_LIBRARY_PATH;
// ZELT_KESTRIN_LIBRARY names another build to load instead (an older one, for
// the figures before a change).

#include "BenchCluster.h"
#include "core/startup/KestrinApi.h"
#include "core/startup/SchemaVersionCheck.h"
#include "updatelib/InitialDatabase.h"

#include <QSqlDatabase>
#include <QStringList>

#include <dlfcn.h>

// The error boxes of the last update run.
inline QStringList& UpdateErrorBoxes()
{
    static QStringList boxes;
    return boxes;
}

inline UpdateVersionProc UpdateLibrary()
{
    static const UpdateVersionProc entry = [] {
        const QByteArray other = qgetenv("ZELT_KESTRIN_LIBRARY");
        void* handle = dlopen(other.isEmpty() ? KESTRIN_LIBRARY_PATH : other.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            fail(QStringLiteral("cannot load the update library: ") + QString::fromLocal8Bit(dlerror()));
        const auto setHost = reinterpret_cast<KestrinSetHostProc>(dlsym(handle, "KestrinSetHost"));
        const auto update = reinterpret_cast<UpdateVersionProc>(dlsym(handle, "UpdateVersion"));
        if (!setHost || !update)
            fail(QStringLiteral("the update library lacks its entry"));
        static const KestrinHost host{nullptr, [](void*, const char16_t*) {},
                                      [](void*, const char16_t* text) { UpdateErrorBoxes() << QString::fromUtf16(text); },
                                      nullptr};
        setHost(&host);
        return update;
    }();
    return entry;
}

// Makes the initial database on the open connection (registered under its
// name) and brings it to the workstation's schema version; a failure names
// what the library said.
inline void UpdateToCurrentVersion(const QSqlDatabase& db)
{
    const UpdateVersionProc update = UpdateLibrary();
    CreateInitialDatabase(db);
    const QString target = RequiredSchemaVersion();
    const QString from = QStringLiteral("1");
    UpdateErrorBoxes().clear();
    if (!update(reinterpret_cast<const char16_t*>(target.utf16()), reinterpret_cast<const char16_t*>(from.utf16()),
                db.connectionName().toUtf8().constData()))
        fail(QStringLiteral("the update failed: ") + UpdateErrorBoxes().join(QLatin1Char('\n')));
}

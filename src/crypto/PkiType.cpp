/*
 * Chooses the provider library's file name by kind and prefers a copy beside the program over the
 * system's library search.
 */
#include "crypto/PkiType.h"

#include <QCoreApplication>
#include <QFileInfo>

QString ProviderLibraryFile(TPkiType kind, bool local)
{
    Q_UNUSED(local);
    return IsLegacyKind(kind) ? QStringLiteral("libtalvpki-legacy.so") : QStringLiteral("libtalvpki.so");
}

QString ProviderLibraryPath(TPkiType kind, bool local)
{
    const QString name = ProviderLibraryFile(kind, local);
    // applicationDirPath needs an application object; without one the bare name is answered.
    if (QCoreApplication::instance() != nullptr) {
        const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        if (QFileInfo::exists(beside))
            return beside;
    }
    return name;
}

/*
 * Keeps the program's installation folder in one registry value and writes it only when the
 * recorded text differs from the folder's cleaned absolute path.
 */
#include "core/startup/InstallationPath.h"

#include "core/settings/Registry.h"

#include <QDir>

QString ZeltAppPathKey()
{
    return QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\zelt.exe");
}

QString ReadZeltAppPath()
{
    TRegistry registry(TRootKey::HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly(ZeltAppPathKey()))
        return {};
    return registry.ReadString(QStringLiteral("Path"));
}

bool RegisterZeltAppPath(const QString& folder)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // Both sides are cleaned paths, so "/opt/zelt/" and "/opt/zelt" count as one folder and cause
    // no write.
    if (ReadZeltAppPath() == path)
        return true;
    try {
        TRegistry registry(TRootKey::HKEY_LOCAL_MACHINE);
        registry.OpenKey(ZeltAppPathKey(), true);
        registry.WriteString(QStringLiteral("Path"), path);
        return true;
    } catch (const ERegistryException&) {
        return false;
    }
}

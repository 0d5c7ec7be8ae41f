#include "core/files/RunFolder.h"

#include "core/Exceptions.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Where the runs' folders are made when no temporary folder is set: the
// user's runtime folder (its own, 0700); else the system's temporary folder,
// where the run's folder is still private by its mode and unforeseeable name.
QString UserOwnFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

} // namespace

std::unique_ptr<QTemporaryDir> MakeRunFolder(const QString& tempDir)
{
    const QString trimmed = tempDir.trimmed();
    const QString parent = QDir::cleanPath(trimmed.isEmpty() ? UserOwnFolder() : trimmed);
    QString reason;
    if (QDir().mkpath(parent)) {
        auto folder = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/zelt-XXXXXX"));
        if (folder->isValid())
            return folder;
        reason = folder->errorString();
    } else {
        reason = QStringLiteral("папка не может быть создана");
    }
    throw Exception(QStringLiteral("Не удалось создать временную папку в «%1»: %2").arg(parent, reason));
}

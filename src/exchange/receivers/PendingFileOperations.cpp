/*
 * Keeps requested file moves and copies in a queue and carries them out in order when Perform is
 * called. Move and Copy only record the request, so a source file has to stay in place until then.
 * Each operation has its own error handling, and the texts of the failures are returned together.
 */
#include "exchange/receivers/PendingFileOperations.h"

#include "core/Exceptions.h"
#include "core/files/FileUtils.h"
#include "crypto/CryptoManager.h"
#include "crypto/VcertFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void TPendingFileOperations::Move(const QString& source, const QString& target, bool withTwin)
{
    m_operations.push_back({source, target, false, withTwin});
}

void TPendingFileOperations::Copy(const QString& source, const QString& target)
{
    m_operations.push_back({source, target, true, false});
}

QStringList TPendingFileOperations::Perform()
{
    std::vector<TOperation> operations;
    // The queue is emptied before the work starts, so a failed operation is reported once and not
    // tried again by the next Perform.
    operations.swap(m_operations);
    QStringList failures;
    for (const TOperation& operation : operations) {
        try {
            QDir().mkpath(QFileInfo(operation.target).absolutePath());
            if (operation.copy) {
                const QString destination = GetUniqueFileName(operation.target);
                if (!QFile::copy(operation.source, destination))
                    throw Exception(
                        QStringLiteral("Не удалось скопировать файл %1 в %2").arg(operation.source, destination));
                continue;
            }
            // Derived from the source name, as the twin still lies there after its file has moved.
            // If the file ends up as "b.xml", the twin becomes "b.SGN".
            const QString twin = TCryptoManager::DetachedSignFile(operation.source);
            const QString moved = MoveFileUnique(operation.source, operation.target);
            // The twin follows the name its file got, so the pair stays a pair.
            if (operation.withTwin && QFileInfo::exists(twin))
                MoveFileUnique(twin, ChangeFileExt(moved, QStringLiteral(".SGN")));
        } catch (const std::exception& e) {
            failures << QString::fromUtf8(e.what());
        }
    }
    return failures;
}

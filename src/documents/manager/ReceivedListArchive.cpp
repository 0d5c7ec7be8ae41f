#include "documents/manager/ReceivedListArchive.h"

#include "core/files/FileUtils.h"
#include "core/files/ZipComponent.h"
#include "core/files/ZipUtils.h"
#include "documents/files/StoredFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

// True when the path lies below the folder once every link on its way is followed.
bool LiesInside(const QString& path, const QString& folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString parent = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    return !root.isEmpty() && !parent.isEmpty() && (parent == root || parent.startsWith(root + QLatin1Char('/')));
}

} // namespace

TReceivedListArchive::TReceivedListArchive(int fileId, const QString& workFolder)
    : m_archive(AddPathDelimiter(workFolder) + QStringLiteral("doc_list.zip")),
      m_folder(AddPathDelimiter(workFolder) + QStringLiteral("unzip"))
{
    try {
        QDir().mkpath(m_folder);
        SaveStoredFile(fileId, m_archive, false, true);
        ListZipEntries(m_archive, m_entries);
        UnzipToFolder(m_archive, m_folder);
    } catch (...) {
        CleanUp();
        throw;
    }
}

TReceivedListArchive::~TReceivedListArchive()
{
    CleanUp();
}

QString TReceivedListArchive::Table(const QString& name) const
{
    for (const QString& entry : m_entries) {
        QString relative;
        try {
            relative = SafeZipEntryPath(entry);
        } catch (const EZipUnsafeEntry&) {
            continue;
        }
        if (relative.compare(name, Qt::CaseInsensitive) == 0) {
            const QString path = m_folder + QLatin1Char('/') + relative;
            if (QFileInfo(path).isFile() && LiesInside(path, m_folder))
                return path;
        }
    }
    return {};
}

void TReceivedListArchive::CleanUp()
{
    for (const QString& entry : m_entries)
        DeleteEntry(entry);
    m_entries.clear();
    ForceDeleteFile(SignFileName(m_archive));
    ForceDeleteFile(m_archive);
    FreeZipUtil();
}

void TReceivedListArchive::DeleteEntry(const QString& entryName) const
{
    QString relative;
    try {
        relative = SafeZipEntryPath(entryName);
    } catch (const EZipUnsafeEntry&) {
        return;
    }
    const QString path = m_folder + QLatin1Char('/') + relative;
    // A link already in the folder could lead the name elsewhere.
    if (!LiesInside(path, m_folder))
        return;
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        DeleteFileQuiet(path);
    else
        ForceDeleteFile(path);
}

/*
 * Unpacks a stored list archive into a folder of its own and finds tables in it by name. The
 * constructor does all the writing and extracting, so a constructed object is ready for lookups,
 * which go through the recorded entry names and not through a folder listing. Returned paths are
 * valid only while the object lives.
 */
#include "documents/manager/ReceivedListArchive.h"

#include "core/files/RunFolder.h"
#include "core/files/ZipComponent.h"
#include "core/files/ZipUtils.h"
#include "documents/files/StoredFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// True when the path lies below the folder once every link on its way is followed.
bool LiesInside(const QString& path, const QString& folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString parent = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    // The slash keeps a sibling apart: for the folder /t/unzip the parent /t/unzip2 does not
    // match. A canonical path is empty when the target does not exist, hence the two tests before
    // it.
    return !root.isEmpty() && !parent.isEmpty() && (parent == root || parent.startsWith(root + QLatin1Char('/')));
}

} // namespace

TReceivedListArchive::TReceivedListArchive(int fileId, const QString& tempDir) : m_run(MakeRunFolder(tempDir))
{
    const QString archive = m_run->filePath(QStringLiteral("doc_list.zip"));
    m_folder = m_run->filePath(QStringLiteral("unzip"));
    try {
        QDir().mkpath(m_folder);
        SaveStoredFile(fileId, archive, false, true);
        ListZipEntries(archive, m_entries);
        UnzipToFolder(archive, m_folder);
    } catch (...) {
        // A throwing constructor never reaches the destructor, so the clean-up is called here.
        CleanUp();
        throw;
    }
}

TReceivedListArchive::~TReceivedListArchive()
{
    CleanUp();
}

QString UnpackedTable(const QString& folder, const QStringList& entries, const QString& name)
{
    for (const QString& entry : entries) {
        QString relative;
        try {
            relative = SafeZipEntryPath(entry);
        } catch (const EZipUnsafeEntry&) {
            continue;
        }
        if (relative.compare(name, Qt::CaseInsensitive) == 0) {
            const QString path = folder + QLatin1Char('/') + relative;
            if (QFileInfo(path).isFile() && LiesInside(path, folder))
                return path;
        }
    }
    return {};
}

QString TReceivedListArchive::Table(const QString& name) const
{
    return UnpackedTable(m_folder, m_entries, name);
}

void TReceivedListArchive::CleanUp()
{
    m_entries.clear();
    m_run.reset();
    FreeZipUtil();
}

/*
 * Writes temporary copies of files, hands them to the desktop and later removes them. The first
 * opening creates the folder, each opening takes a numbered subfolder, and closing drops the
 * folder along with the garbage entries registered under this object's key.
 */
#include "pages/transit/OpenedCopies.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/ProgressService.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/DesktopOpener.h"
#include "xml/GarbageFileList.h"

#include <QDir>
#include <QTemporaryDir>

TOpenedCopies::TOpenedCopies(QString prefix)
    : m_prefix(std::move(prefix))
{
}

// Defined here because the header only forward-declares QTemporaryDir, and unique_ptr needs the
// whole type to delete it.
TOpenedCopies::~TOpenedCopies() = default;

QString TOpenedCopies::GarbageKey() const
{
    return QStringLiteral("OpenedCopies_%1").arg(quintptr(this), 0, 16);
}

void TOpenedCopies::Open(const QString& name, const std::function<bool(const QString& copy)>& write)
{
    if (!m_folder) {
        m_folder = std::make_unique<QTemporaryDir>(StoreTempDir() + m_prefix + QStringLiteral("-XXXXXX"));
        if (!m_folder->isValid())
            throw Exception(QStringLiteral("Не удалось создать временную папку для файлов документа"));
    }
    // The counter grows before use and is not reset, so two files of one name land in subfolders 1
    // and 2.
    const QString folder = m_folder->filePath(QString::number(++m_count));
    QDir().mkpath(folder);
    const QString copy = StoredFileTarget(folder, name);
    ShowProgressWindow(0, QStringLiteral("Просмотр документа"));
    try {
        if (!write(copy)) {
            HideProgressWindow();
            return;
        }
        // Listed before the viewer starts, so a copy already in use is on the list.
        AddGarbageFile(copy, GarbageKey());
        GetDesktopOpener().Open(copy);
    } catch (const Exception&) {
        HideProgressWindow();
        DeleteFileSafe(copy);
        MsgBox(QStringLiteral("Файл %1 невозможно открыть.").arg(copy), nullptr, MB_OK | MB_ICONWARNING);
        return;
    }
    HideProgressWindow();
}

void TOpenedCopies::Close()
{
    if (!m_folder)
        return;
    DeleteGarbageFiles(GarbageKey());
    // QTemporaryDir removes its directory when destroyed, numbered subfolders included.
    m_folder.reset();
}

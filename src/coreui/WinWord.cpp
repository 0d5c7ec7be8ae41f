/*
 * Shows, prints and edits word-processor files by handing them to the desktop's program, along two
 * separate paths. TWinWord keeps one active document, as bytes in memory after NewDoc or as a file
 * name after OpenDocument or SaveAs, and each of these calls clears the other form.
 * EditWordDocInField uses no TWinWord: it writes the field to a working file, opens it, waits for
 * the user's confirmation and stores the file back.
 */
#include "coreui/WinWord.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/BlobUtil.h"
#include "core/data/DataSet.h"
#include "core/files/FileUtils.h"
#include "core/files/ZipUtils.h"
#include "coreui/ShellOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void OpenWithDesktop(const QString& fileName)
{
    QString error;
    if (!ShellOpen(fileName, error))
        throw Exception(QStringLiteral("Файл %1 невозможно открыть.\n%2").arg(fileName, error));
}

QByteArray ReadFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось прочитать файл %1").arg(fileName));
    return file.readAll();
}

void SetFileReadOnly(const QString& fileName, bool readOnly)
{
    // The set replaces the file's permissions rather than adding to them, so group and other
    // access ends where the system has it.
    const QFile::Permissions owner = QFile::ReadOwner | QFile::ReadUser;
    QFile::setPermissions(fileName, readOnly ? owner : owner | QFile::WriteOwner | QFile::WriteUser);
}

// Puts the file's bytes (zipped when asked) into the field; a browsing dataset is posted.
void StoreFile(TDataSet& dataSet, const QString& fieldName, const QString& fileName, bool zipped)
{
    // Taken before Edit changes the state, so a dataset the caller already had in edit or insert
    // is left unposted.
    const bool browsing = dataSet.State() == dsBrowse;
    QString stored = fileName;
    if (zipped) {
        // The archive lies beside the working file: act.doc gives act.doc.zip.
        stored = fileName + QStringLiteral(".zip");
        ZipFile(fileName, stored);
    }
    if (browsing)
        dataSet.Edit();
    CheckBlobResult(FileToBlob(dataSet, stored, fieldName));
    if (browsing)
        dataSet.Post();
    if (zipped)
        ForceDeleteFile(stored);
}

} // namespace

QByteArray EmptyWordDocument()
{
    return QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24\\par}");
}

void TWinWord::NewDoc(const QString& templateName)
{
    m_newDocument = templateName.isEmpty() ? EmptyWordDocument() : ReadFile(templateName);
    m_fileName.clear();
    m_hasDocument = true;
}

void TWinWord::OpenDocument(const QString& fileName, bool readOnly)
{
    if (readOnly)
        SetFileReadOnly(fileName, true);
    OpenWithDesktop(fileName);
    m_fileName = fileName;
    m_newDocument.clear();
    m_hasDocument = true;
}

void TWinWord::SaveAs(const QString& fileName, int)
{
    if (!m_hasDocument)
        throw Exception(QStringLiteral("Нет открытого документа Word"));
    // An empty m_fileName marks a document that exists only in memory. Otherwise the bytes come
    // from the disk, so what the user has saved in the other program is included. They are read in
    // full before the target is written.
    SaveAnsiToFile(fileName, m_fileName.isEmpty() ? m_newDocument : ReadFile(m_fileName));
    m_fileName = fileName;
    m_newDocument.clear();
}

void TWinWord::Print(const QString&)
{
    // Tests the name, not m_hasDocument: a new document not yet saved has no file to open and
    // raises too.
    if (m_fileName.isEmpty())
        throw Exception(QStringLiteral("Нет открытого документа Word"));
    OpenWithDesktop(m_fileName);
}

void TWinWord::CloseDocument(bool)
{
    m_fileName.clear();
    m_newDocument.clear();
    m_hasDocument = false;
}

void EditWordDocInField(TDataSet& dataSet, const QString& fieldName, const QString& fileName, bool readOnly,
                        bool mustExist, bool keepFile, bool zipped)
{
    // Only the last part of the given path counts: docs/act.doc becomes act.doc in the temporary
    // folder.
    const QString workFile = GetUniqueFileName(QDir(GetTempFolder()).filePath(QFileInfo(fileName).fileName()));
    TField& field = dataSet.FieldByName(fieldName);
    if (field.IsNull() || field.AsBytes().isEmpty()) {
        if (readOnly || mustExist)
            throw Exception(QStringLiteral("Содержимое Word документа отсутсвует!"));
        SaveAnsiToFile(workFile, EmptyWordDocument());
    } else if (zipped) {
        SaveBlobToFile(dataSet, workFile, fieldName);
    } else {
        CheckBlobResult(BlobToFile(dataSet, workFile, fieldName));
    }

    const auto cleanUp = [&] {
        if (!keepFile) {
            // Write permission comes back first, since Windows refuses to delete a read-only file.
            SetFileReadOnly(workFile, false);
            ForceDeleteFile(workFile);
        }
    };
    try {
        if (readOnly)
            SetFileReadOnly(workFile, true);
        OpenWithDesktop(workFile);
        MsgInfo(readOnly ? QStringLiteral("Документ открыт для просмотра. Нажмите OK, когда закончите работу с ним.")
                         : QStringLiteral("Документ открыт для редактирования. Сохраните его и нажмите OK, "
                                          "когда закончите работу с ним."));
        if (!readOnly)
            StoreFile(dataSet, fieldName, workFile, zipped);
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

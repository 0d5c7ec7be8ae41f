/*
 * Serves the files of a folder as messages with one attachment each. OpenMessages takes a snapshot
 * of the folder into FPackageList, and the hooks for name, saving, marking and identity index into
 * that list, so a message index holds until CloseMessages empties it. The folder path comes from
 * the settings through LoadParams and is checked in Initialize before the folder is read.
 * TFileReceiver reuses the same hooks with a list of one chosen file and a lighter Initialize.
 */
#include "exchange/receivers/DirOrderReceiver.h"

#include "core/data/DataSet.h"
#include "core/files/FileUtils.h"
#include "core/files/RunFolder.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString kImportDirParam = QStringLiteral("COMMFOLDERS_IMPORTDIR");

// A warning box (also logged) and a stop without a further message.
[[noreturn]] void WarnAndAbort(const QString& text)
{
    LogMsgWarning(text);
    throw EAbort(QString());
}

} // namespace

TDirOrderReceiver::TDirOrderReceiver() : TOrderReceiver(TZeltTransportType::ttDir) {}

void TDirOrderReceiver::SetImportDir(const QString& value)
{
    FImportDir = AddPathDelimiter(value);
}

void TDirOrderReceiver::LoadParams()
{
    TOrderReceiver::LoadParams();
    SetImportDir(ParamStore()->GetPBNS(kImportDirParam));
}

void TDirOrderReceiver::Initialize()
{
    // The base calls the virtual LoadParams, so FImportDir is read from the settings here and a
    // folder set earlier through SetImportDir is replaced. The checks below must therefore follow
    // this call.
    TOrderReceiver::Initialize();
    if (FImportDir.isEmpty())
        WarnAndAbort(QStringLiteral("Не указана папка с входящими документами"));
    if (!QFileInfo(FImportDir).isDir())
        WarnAndAbort(QStringLiteral("Папка с входящими документами не существует\r") + FImportDir);
}

void TDirOrderReceiver::PermanentSaveParams()
{
    ParamStore()->SetPBNS(kImportDirParam, AddPathDelimiter(FImportDir));
}

void TDirOrderReceiver::OpenMessages()
{
    LogStr(QStringLiteral("Просмотр выделенной папки для входящих документов ..."));
    FPackageList.clear();
    const QDir folder(FImportDir);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
        FPackageList << folder.filePath(name);
}

QString TDirOrderReceiver::GetAttachmentName(int MessageIndex, int)
{
    return QFileInfo(FPackageList.at(MessageIndex)).fileName();
}

void TDirOrderReceiver::SaveAttachment(int MessageIndex, int, const QString& TargetPath)
{
    const QString source = FPackageList.at(MessageIndex);
    // QFile::copy does not overwrite, so a file already at the target has to go first. The error
    // below is a plain Exception, not EOrderReceiverError, so SaveAttachmentWithAttempts does not
    // repeat the copy and the message fails at once.
    QFile::remove(TargetPath);
    if (!QFile::copy(source, TargetPath))
        throw Exception(QStringLiteral("Не удалось скопировать файл %1 в %2").arg(source, TargetPath));
}

void TDirOrderReceiver::MarkMessageProcessed(int MessageIndex)
{
    QFile::remove(FPackageList.at(MessageIndex));
}

QString TDirOrderReceiver::MessageIdentity(int MessageIndex)
{
    // A name alone may come again with another package; the size and the
    // time tell such a file apart, and both stay while a file lies unmarked.
    const QFileInfo file(FPackageList.at(MessageIndex));
    // An empty identity makes ImportMessage skip the claim for a file that has vanished since the
    // listing.
    if (!file.exists())
        return QString();
    // A 2048-byte a.zip gives "a.zip|2048|" followed by its time in milliseconds.
    return QStringLiteral("%1|%2|%3")
        .arg(file.fileName())
        .arg(file.size())
        .arg(file.lastModified().toMSecsSinceEpoch());
}

// ---------------------------------------------------------------------------

TFileReceiver::TFileReceiver(QString FileName) : FFileName(std::move(FileName))
{
    FCheckSign = false;
}

TFileReceiver::~TFileReceiver() = default;

void TFileReceiver::Initialize()
{
    FRunFolder = MakeRunFolder(ParamStore()->GetPBNS(QStringLiteral("TempDir")));
    FTempDir = AddPathDelimiter(FRunFolder->path());
    // Without LoadParams a file that fails still goes to the workstation's folders.
    if (FBadFilesDir.isEmpty())
        FBadFilesDir = AddPathDelimiter(ParamStore()->GetPBNS(QStringLiteral("BadDocumentsDir")));
    if (FUnknownFilesDir.isEmpty())
        FUnknownFilesDir = AddPathDelimiter(ParamStore()->GetPBNS(QStringLiteral("UnknownFilesDir")));
    FShowLogWindow = ParamStore()->GetPBNB(QStringLiteral("ShowLogWindow"));
}

void TFileReceiver::OpenMessages()
{
    LogStrFmt(QStringLiteral("Загрузка файла %s ..."), {FFileName});
    // The inherited hooks read index 0 of this list, which matches the fixed message count of 1.
    FPackageList = QStringList{FFileName};
}

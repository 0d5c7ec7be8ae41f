#pragma once

#include "exchange/receivers/DocReceivers.h"

#include <memory>

class QTemporaryDir;

// Takes the files of the incoming exchange folder, one message each; a file
// is deleted once its message is processed and stays when it failed.
class TDirOrderReceiver : public TOrderReceiver
{
public:
    TDirOrderReceiver();

    // The incoming folder ("COMMFOLDERS_IMPORTDIR"), kept with a trailing "/".
    const QString& ImportDir() const { return FImportDir; }
    void SetImportDir(const QString& value);

    void LoadParams() override;
    // "Не указана папка с входящими документами" or "Папка с входящими
    // документами не существует" as warnings and a silent abort.
    void Initialize() override;
    void PermanentSaveParams();

    void OpenMessages() override;
    int GetMessageCount() override { return int(FPackageList.size()); }
    int GetAttachmentCount(int) override { return 1; }
    QString GetAttachmentName(int MessageIndex, int AttachmentIndex) override;
    void SaveAttachment(int MessageIndex, int AttachmentIndex, const QString& TargetPath) override;
    void MarkMessageProcessed(int MessageIndex) override;
    void CloseMessages() override { FPackageList.clear(); }
    // The file's name, size and modification time.
    QString MessageIdentity(int MessageIndex) override;

protected:
    QString FImportDir;
    // The files of the open messages, full paths.
    QStringList FPackageList;
};

// Loads one file the user chose, as a folder of that one file: without the
// depository's signature check, and the file deleted once it loaded.
class TFileReceiver : public TDirOrderReceiver
{
public:
    explicit TFileReceiver(QString FileName);
    ~TFileReceiver() override;

    // Only the temporary folder and "ShowLogWindow": no settings, crypto or
    // folder check. The run works in a private folder of its own below the
    // TempDir setting (the user's runtime folder when it is empty), gone with
    // the receiver or the next run.
    void Initialize() override;
    void OpenMessages() override;
    int GetMessageCount() override { return 1; }
    // None: a file the user chooses is loaded as often as asked.
    QString MessageIdentity(int) override { return QString(); }

private:
    QString FFileName;
    std::unique_ptr<QTemporaryDir> FRunFolder;
};

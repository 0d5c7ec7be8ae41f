#pragma once

#include "core/Exceptions.h"
#include "core/log/SystemMessageType.h"
#include "crypto/SignCheck.h"
#include "documents/rows/DocumentCollection.h"
#include "exchange/ChannelSlots.h"
#include "exchange/ZELTTransportType.h"
#include "exchange/receivers/ImportFileList.h"
#include "exchange/receivers/ImportJournal.h"
#include "exchange/receivers/PendingFileOperations.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QTemporaryDir;

// The one failure the channels raise for transport errors; only it is tried again.
class EOrderReceiverError : public Exception
{
public:
    using Exception::Exception;
};

// The package being imported, for the background receiver: its arrival name,
// the hashes of the received file and of the decrypted archive, and the text
// of the last error line.
struct TPackageInfo {
    QString PackageName;
    QString ReceivedHash;
    QString DecryptedHash;
    QString LastError;
};

class TOrderReceiver;
// Called with the receiver and the error text when a message fails.
using TErrorEvent = std::function<void(TOrderReceiver& receiver, const QString& error)>;

// Fetches what the depository sent over one exchange channel; the base of the
// channel receivers, which provide the message hooks. It owns the receive
// run: each message is imported in a transaction of its own (its packages
// decrypted, unpacked, their signatures checked, journaled and handed to the
// importer registry), the confirmations the importers queued are sent inside
// it, the message is marked processed once its transaction is committed, the
// imported documents are post-processed, and the run is reported in its run
// log, the system messages, the import journal and, in the user's exchange
// mode, a summary window.
//
// A receiver lives for the process; the loaded settings, the certificate
// check done once and the channel's own state carry over between runs.
class TOrderReceiver
{
public:
    explicit TOrderReceiver(TZeltTransportType transportType);
    virtual ~TOrderReceiver();
    TOrderReceiver(const TOrderReceiver&) = delete;
    TOrderReceiver& operator=(const TOrderReceiver&) = delete;

    // --- the channel hooks ---

    // Checks the depository's signatures of a received file against its
    // ".sgn" twin and journals them; ErrorText says why it failed, OwnKeyValid
    // that a valid signature of the participant's own key was found.
    virtual bool VerifyDepositorySignature(const QString& FileName, QString& ErrorText, bool& OwnKeyValid);
    virtual int GetMessageCount() = 0;
    // A line about the message in the run log; an empty line here.
    virtual void LogMessageInfo(int MessageIndex);
    virtual int GetAttachmentCount(int MessageIndex) = 0;
    virtual QString GetAttachmentName(int MessageIndex, int AttachmentIndex) = 0;
    virtual void MarkMessageProcessed(int MessageIndex) = 0;
    virtual void CloseMessages() = 0;
    virtual void OpenMessages() = 0;
    virtual void SaveAttachment(int MessageIndex, int AttachmentIndex, const QString& TargetPath) = 0;
    // What tells the message apart in its channel for good, recorded with its
    // import so that a run meeting it again (its mark lost to a crash after
    // the commit, or taken by a concurrent run) only marks it processed.
    // Empty here: a channel without one imports what it meets.
    virtual QString MessageIdentity(int MessageIndex);
    // Reads the folders (created) and the depository's addresses.
    virtual void LoadParams();
    // LoadParams, the crypto facade fully up (a failure: a warning and a
    // silent abort), the revocation lists refreshed in the mode that asks it.
    virtual void Initialize();

    // The receive run.
    void ReceiveDocs();

    // --- the run log (also the action protocol window) ---

    void LogStr(const QString& LogMessage);
    void LogStrFmt(const QString& Format, const QVariantList& Args);
    // "[Ошибка] " + the text; the run's system message becomes an error.
    void LogStrError(const QString& LogMessage);
    void LogStrErrorFmt(const QString& Format, const QVariantList& Args);
    // "[Предупреждение] " + the text; the run's system message becomes a warning.
    void LogStrWarning(const QString& LogMessage);
    void LogStrWarningFmt(const QString& Format, const QVariantList& Args);

    // --- the journal, for the package import and the importers ---

    // One imp_actions row of the run.
    void LogImportAction(int ObjectID, bool isPackage, const QString& ActionName, bool Success,
                         const QString& ErrorMessage);
    // A document the importers created or changed, for the post-processors.
    void AddToProcessedDocs(int DocID, int ImpFileID, TDocType DocType = dtUnknown, const QString& MessageID = QString());
    // The signatures of a checked file, in imp_files_signs: the first made
    // with a depository key gets the person code 'KVB000000000', the others
    // their signer's surname and organisation when the certificate is known.
    void SaveFileSignChecks(int FileID, const TSignCheckArray& SignChecks);
    // Imports the packages of one message: pairs (file, the path it arrived under).
    void ImportPackages(TFileList& Files);
    // Imports one package file.
    void ImportPackage(const QString& FileName);
    // A move (the ".SGN" twin following with WithTwin) or a copy of a received
    // file into a folder of the workstation, carried out once the message's
    // transaction commits and dropped when it rolls back (a free name is taken then).
    void QueueFileMove(const QString& Source, const QString& Target, bool WithTwin);
    void QueueFileCopy(const QString& Source, const QString& Target);
    // True when a package of that hash was received before, whatever the
    // setting "PROCCES_FILES_ONLY_ONCE" says.
    static bool IsHashProcessed(const QString& Hash, ImportJournal::THashKind Kind);

    // --- properties ---

    TZeltTransportType TransportType() const { return FTransportType; }
    // True when set and the exchange mode is omUser.
    bool ShowSummary() const;
    void SetShowSummary(bool value) { FShowSummary = value; }
    bool AutomaticMode() const { return FAutomaticMode; }
    void SetAutomaticMode(bool value) { FAutomaticMode = value; }
    bool StopOnError() const { return FStopOnError; }
    void SetStopOnError(bool value) { FStopOnError = value; }
    bool CheckSign() const { return FCheckSign; }
    void SetCheckSign(bool value) { FCheckSign = value; }
    bool Import() const { return FImport; }
    void SetImport(bool value) { FImport = value; }
    const QString& KVBAddress() const { return FKVBAddress; }
    void SetKVBAddress(const QString& value) { FKVBAddress = value; }
    const QString& AddKVBAddress() const { return FAddKVBAddress; }
    void SetAddKVBAddress(const QString& value) { FAddKVBAddress = value; }
    const TPackageInfo& LastProcessedPackageInfo() const { return FLastProcessedPackageInfo; }
    int ProcessedPackagesCount() const { return FProcessedPackagesCount; }
    // Packages of this run refused and moved into the bad-files folder.
    int RefusedPackagesCount() const { return FRefusedPackagesCount; }
    TErrorEvent OnReceiveMessageError;
    // The answers (receipts) importers queue inside the message's transaction;
    // they are recorded as owed with the message and sent after its commit.
    TDocumentCollection& DocsToSend() { return FDocsToSend; }
    const std::vector<TProcessedDocBase>& ProcessedDocs() const { return FProcessedDocs; }
    TSystemMessageType SystemMessageType() const { return FSystemMessageType; }
    const QStringList& Log() const { return FLog; }
    int ImportID() const { return FImportID; }
    const QString& TempDir() const { return FTempDir; }
    const QString& BadFilesDir() const { return FBadFilesDir; }
    const QString& UnknownFilesDir() const { return FUnknownFilesDir; }
    // The current message must stay unread in the channel.
    bool LeaveMessageNotRead() const { return FLeaveMessageNotRead; }

protected:
    QString FTempDir;
    QString FBadFilesDir;
    QString FUnknownFilesDir;
    QStringList FLog;
    bool FShowSummary = true;
    bool FAutomaticMode = false;
    QString FKVBAddress;
    QString FAddKVBAddress;
    bool FCertificatesChecked = false;
    const TZeltTransportType FTransportType;
    TPackageInfo FLastProcessedPackageInfo;
    bool FStopOnError = true;
    bool FMsgException = false;
    int FImportID = 0;
    int FPackageID = 0;
    int FPackageBodyID = 0;
    int FFileID = 0;
    int FFileBodyID = 0;
    QString FOriginalPackageName;
    bool FShowLogWindow = false;
    std::vector<TProcessedDocBase> FProcessedDocs;
    bool FLeaveMessageNotRead = false;
    bool FCheckSign = true;
    TSystemMessageType FSystemMessageType = smtMessage;
    int FProcessedPackagesCount = 0;
    int FRefusedPackagesCount = 0;
    // A file of the current package went into the bad-files folder.
    bool FPackageRefused = false;
    // The packages on which a process died working, found at the run's start.
    QList<ImportJournal::TPackageWork> FDeadWork;
    TDocumentCollection FDocsToSend;
    bool FImport = false;
    // The file moves and copies of the current message.
    TPendingFileOperations FPendingFiles;

    // The run over the open channel's messages (ReceiveDocs holds the
    // receiver lock around it).
    void ReceiveMessages(int count);

private:
    void OpenMessagesWithAttempts();
    void SaveAttachmentWithAttempts(int MessageIndex, int AttachmentIndex, const QString& TargetPath);
    // Imports one message inside its own transaction and then carries out its
    // file moves; True when it is to be marked processed (also when its
    // identity shows it was imported before).
    bool ImportMessage(int MessageIndex, const QString& MessageFolder, TFileList& Files);
    // Saves the message's attachments and imports them.
    void ImportAttachments(int MessageIndex, const QString& MessageFolder, TFileList& Files);
    // Sends the answers still owed (those of the message just committed, and
    // what an earlier run left unsent) as a step of its own, outside any
    // message's transaction: a channel that hands a package over at once must
    // never carry an answer whose document a rollback takes back. A failure
    // is reported and the answers stay owed for the next run.
    void SendOwedConfirmations();
    void SendConfirmations();
    void PostProcessDocs();
    void CheckInputDocumentLists();
    void FinishImportJournal(const QTemporaryDir& runFolder);
    // The summary at the end of a run with messages: the warning icon and what
    // went wrong when a package was refused or a message failed.
    void ShowRunSummary(int failedMessages);
    // The duplicate check of a file as a received file or a decrypted archive:
    // the package's hash of that kind is the file's (none while the crypto
    // facade is down); a package processed before is logged and answers True.
    bool SkippedAsProcessed(const QString& FileName, bool Decrypted);
    // A package of a kind the workstation does not process (the marker is logged).
    bool IsUnprocessedKind(const TFileList& Files);
    void ChooseImporterAndImport(TFileList& Files, const QString& ArrivalName);
    // Queues the move of a file into the bad-files folder under the name (a
    // free one), which refuses the current package.
    void MoveToBadFiles(const QString& FileName, const QString& TargetName);
    // A package on which a process died working is not worked on again: it
    // is journaled, moved into the bad-files folder and named in a system
    // message, and its record goes with the message's commit. True when it was.
    bool SetAsideAfterDeadRun(const QString& FileName, const QString& WorkHash);
};

// The registry of the receivers, one per channel, filled at start-up by the
// channels and only read afterwards. Its order, in which the setting
// ExchangeMethod is matched, is that of the senders: MAPI, CommFolders,
// pop3smtp, web.
class TReceiverCollection : public TChannelSlots<TOrderReceiver>
{
public:
    static TReceiverCollection& Instance();

    // The channel's receiver, or null.
    TOrderReceiver* Receiver(TZeltTransportType transportType) const { return Get(transportType); }
};

// The receiver whose channel name equals the parameter ExchangeMethod
// (ignoring case), scanning in registration order; null when none.
TOrderReceiver* FindReceiverForExchangeMethod();
// The receive run of that receiver (the command "Получить документы"); with no
// receiver for the setting, an error naming the setting's value.
void ReceiveDocsOverExchangeMethod();

// Only the last component of a name that a channel gives a package or an
// attachment; an empty name, "." and ".." raise.
QString ChannelFileName(const QString& name);
// True when the signature was made with one of the depository's keys (a key
// is known by its certificate's subject).
bool IsDepositoryKey(const TSignCheck& check);

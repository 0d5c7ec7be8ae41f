/*
 * Runs a receive pass over one channel. ReceiveDocs takes the receiver lock, loads the settings,
 * opens the channel and hands over to ReceiveMessages, which calls ImportMessage for one message
 * after another. The database work of a message lies in one transaction, while its file moves and
 * receipts wait in FPendingFiles and FDocsToSend and take effect after the commit; the channel's
 * mark comes last. FLog and FSystemMessageType gather the outcome along the way, and
 * FinishImportJournal stores both at the end of a run that had messages.
 */
#include "exchange/receivers/DocReceivers.h"

#include "core/CrashPoint.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/files/FileUtils.h"
#include "core/files/RunFolder.h"
#include "core/locks/ZeltLocks.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "core/text/FormatText.h"
#include "crypto/CryptoManager.h"
#include "crypto/RovuriroCertificate.h"
#include "crypto/RovuriroSignature.h"
#include "crypto/VcertWrapper.h"
#include "documents/files/StoredFiles.h"
#include "exchange/OperModeUtils.h"
#include "exchange/ports/ActionLog.h"
#include "exchange/ports/Importers.h"
#include "exchange/ports/ReportDocumentLists.h"
#include "exchange/ports/SystemMessages.h"
#include "exchange/receivers/ImportJournal.h"
#include "exchange/senders/DocSenders.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

namespace {

// The first try counts too, so an operation that keeps failing is tried three times with two
// pauses of 500 ms, one second of waiting in all.
const int kAttempts = 3;
const unsigned long kPauseMs = 500;
const QString kKVBPersonCode = QStringLiteral("KVB000000000");
const QString kNoMessages = QStringLiteral("Необработанных сообщений нет");
const QString kUnreadWarning = QStringLiteral(
    "Внимание! \r\nОт КВБ получено %1 сообщений, содержащих файл (файлы) без ЭЦП КВБ. \r\nОшибочные сообщения "
    "остались необработанными в папке \"Входящие\".\r\nВам необходимо:\r\n1.  Проверить наличие действующих (в "
    "соответствии с Анкетой КВБ для ЭДО) \r\n    сертификатов открытых криптографических ключей ЭЦП КВБ в папке "
    "\r\n    \"Сертификаты\" ПО \"Справочник сертификатов\".\r\n2.  Проверить настройки параметров криптозащиты в "
    "%2.\r\n3.  Повторить прием входящих сообщений.\r\n4.  При повторении ошибки позвонить в службу технической "
    "поддержки КВБ.");

// The channels whose opening attempts are logged, with the label of the lines.
struct TChannelLabelRow {
    TZeltTransportType type;
    const char16_t* label;
};
const TChannelLabelRow kChannelLabels[] = {
    {TZeltTransportType::ttOutlook, u"MAPI"},
    {TZeltTransportType::ttPOP3SMTP, u"POP3"},
    {TZeltTransportType::ttWeb, u"web-каналу"},
};

QString ChannelLabel(TZeltTransportType type)
{
    for (const TChannelLabelRow& row : kChannelLabels)
        if (row.type == type)
            return QString::fromUtf16(row.label);
    // A channel without a row, such as ttDir, gets an empty label, and OpenMessagesWithAttempts
    // then logs no attempt lines for it.
    return QString();
}

// A folder parameter with a trailing delimiter, created; an empty one would
// put the run's files into the current folder, so it is refused.
QString ParamFolder(const QString& name)
{
    const QString folder = AddPathDelimiter(ParamStore()->GetPBNS(name));
    if (folder.isEmpty())
        throw Exception(QStringLiteral("Не задана папка в параметре %1").arg(name));
    QDir().mkpath(folder);
    return folder;
}

// The message's folder inside the run's own folder, named by its index.
QString MessageFolder(const QTemporaryDir& runFolder, int index)
{
    const QString folder = AddPathDelimiter(runFolder.filePath(QString::number(index)));
    QDir().mkpath(folder);
    return folder;
}

} // namespace

// ---------------------------------------------------------------------------
// TOrderReceiver

TOrderReceiver::TOrderReceiver(TZeltTransportType transportType) : FTransportType(transportType) {}

TOrderReceiver::~TOrderReceiver() = default;

bool TOrderReceiver::ShowSummary() const
{
    return FShowSummary && GetOperMode() == TZeltOperMode::omUser;
}

void TOrderReceiver::LogMessageInfo(int)
{
    LogStr(QString());
}

void TOrderReceiver::LogStr(const QString& LogMessage)
{
    // Each line goes two ways: FLog becomes the system message and the stored log file of the run,
    // while the action log feeds the protocol window and the summary's details.
    FLog << LogMessage;
    ActionLog().AddToActionLog(LogMessage, FShowLogWindow);
}

void TOrderReceiver::LogStrFmt(const QString& Format, const QVariantList& Args)
{
    LogStr(FormatText(Format, Args));
}

void TOrderReceiver::LogStrError(const QString& LogMessage)
{
    // Kept without the "[Ошибка]" prefix, which only the log line below carries.
    FLastProcessedPackageInfo.LastError = LogMessage;
    LogStr(QStringLiteral("[Ошибка] ") + LogMessage);
    FSystemMessageType = smtError;
}

void TOrderReceiver::LogStrErrorFmt(const QString& Format, const QVariantList& Args)
{
    LogStrError(FormatText(Format, Args));
}

void TOrderReceiver::LogStrWarning(const QString& LogMessage)
{
    LogStr(QStringLiteral("[Предупреждение] ") + LogMessage);
    FSystemMessageType = smtWarning;
}

void TOrderReceiver::LogStrWarningFmt(const QString& Format, const QVariantList& Args)
{
    LogStrWarning(FormatText(Format, Args));
}

void TOrderReceiver::LogImportAction(int ObjectID, bool isPackage, const QString& ActionName, bool Success,
                                     const QString& ErrorMessage)
{
    ImportJournal::AddAction(FImportID, ObjectID, isPackage, ActionName, Success, ErrorMessage);
}

void TOrderReceiver::AddToProcessedDocs(int DocID, int ImpFileID, TDocType, const QString&)
{
    FProcessedDocs.emplace_back(DocID, ImpFileID);
}

void TOrderReceiver::SaveFileSignChecks(int FileID, const TSignCheckArray& SignChecks)
{
    const TVcertWrapper& wrapper = TCryptoManager::Instance().VcertWrapper();
    // One signature is named the depository's: its first valid one, else its
    // first; what is registered on the strength of that name needs the valid one.
    int depositoryCheck = -1;
    // The first depository signature is taken, and a later one replaces it only when the later has
    // status 0 and the chosen one has not. With three depository signatures of statuses 3, 0, 0
    // the choice moves from index 0 to 1 and stays there; with 3, 5 it stays at 0. No depository
    // key leaves -1, and no row gets the person code.
    for (size_t j = 0; j < SignChecks.size(); ++j)
        if (IsDepositoryKey(SignChecks[j])
            && (depositoryCheck < 0 || (SignChecks[j].Status == 0 && SignChecks[size_t(depositoryCheck)].Status != 0)))
            depositoryCheck = int(j);
    for (size_t j = 0; j < SignChecks.size(); ++j) {
        const TSignCheck& check = SignChecks[j];
        const QString personCode = int(j) == depositoryCheck ? kKVBPersonCode : QString();
        ImportJournal::AddFileSign(FileID, int(j), check.KeyId, int(check.Status), personCode);
        // The signer's names come from the shared wrapper under the same index j, so its results
        // must still be those of this file when the method is called. Signatures beyond the
        // wrapper's count keep the row just added, without names.
        if (!personCode.isEmpty() || int(j) >= wrapper.SignCount())
            continue;
        const TRovuriroCertificate* certificate = wrapper.LastVerifyResult(int(j))->Certificate();
        const TAltNameLegacy* names = certificate ? certificate->SubjectAltName() : nullptr;
        if (names == nullptr)
            continue;
        const auto text = [](const char* value) { return value ? AnsiToUnicode(QByteArray(value)) : QString(); };
        ImportJournal::SetFileSignSigner(FileID, int(j), text(names->surname), text(names->organization));
    }
}

bool TOrderReceiver::IsHashProcessed(const QString& Hash, ImportJournal::THashKind Kind)
{
    return ImportJournal::IsHashProcessed(Hash, Kind);
}

void TOrderReceiver::LoadParams()
{
    LogMsg(QStringLiteral("TOrderReceiver.LoadParams"));
    // ParamFolder throws on an empty setting, so a run with one of these three folders unset ends
    // in Initialize, before the channel is opened.
    FBadFilesDir = ParamFolder(QStringLiteral("BadDocumentsDir"));
    FUnknownFilesDir = ParamFolder(QStringLiteral("UnknownFilesDir"));
    FTempDir = ParamFolder(QStringLiteral("TempDir"));
    FShowLogWindow = ParamStore()->GetPBNB(QStringLiteral("ShowLogWindow"));
    FKVBAddress = ParamStore()->GetPBNS(QStringLiteral("MAILER_KVBADDRESS"));
    // With the switch off the field is emptied rather than left alone, because the receiver
    // outlives the run and would otherwise keep the addresses loaded by an earlier one.
    FAddKVBAddress = ParamStore()->GetPBNB(QStringLiteral("MAILER_USEADDITIONALADDRESS"))
                         ? ParamStore()->GetPBNS(QStringLiteral("MAILER_ADDKVBADDR"))
                         : QString();
}

void TOrderReceiver::Initialize()
{
    LogMsg(QStringLiteral("TOrderReceiver.Initialize"));
    // The call is virtual, so a channel's override loads its own settings here as well, ahead of
    // the crypto start.
    LoadParams();
    TCryptoManager& crypto = TCryptoManager::Instance();
    try {
        // The argument is true until one start has succeeded. The flag is set only after this call
        // returns, so a failed start makes the next run pass true again.
        crypto.InitializeFull(!FCertificatesChecked);
    } catch (const EAbort&) {
        // An abort goes on as it is, without a warning box. Other failures are shown once by
        // LogMsgWarning and then become an EAbort with an empty text, so the caller has nothing
        // more to show.
        throw;
    } catch (const std::exception& e) {
        LogMsgWarning(QString::fromUtf8(e.what()));
        throw EAbort(QString());
    }
    FCertificatesChecked = true;
    // In this mode the run depends on the refresh: a false result and an exception both end in a
    // silent abort, the exception's text being left in the log. In the other modes the lists are
    // not touched here.
    if (crypto.CrlUpdateMode() == umOnReceiveDoc) {
        bool updated = false;
        try {
            updated = crypto.UpdateCrl(false);
        } catch (const std::exception& e) {
            LogMsg(QString::fromUtf8(e.what()));
        }
        if (!updated)
            throw EAbort(QString());
    }
}

void TOrderReceiver::OpenMessagesWithAttempts()
{
    const QString label = ChannelLabel(FTransportType);
    // The loop has no condition of its own; it ends by the break after a successful opening or by
    // an exception. Errors other than EOrderReceiverError leave at the first try.
    for (int attempt = 1;; ++attempt) {
        if (!label.isEmpty())
            LogFmt(QStringLiteral("Попытка получения по %s %d из %d..."), {label, attempt, kAttempts});
        try {
            OpenMessages();
            break;
        } catch (const EOrderReceiverError& e) {
            if (attempt >= kAttempts)
                throw;
            LogMsg(QStringLiteral("Неуспешно! ") + e.message());
            // A failed opening may leave the channel half open, so it is closed before the next
            // try. After the last try the closing is left to the catch block in ReceiveDocs.
            CloseMessages();
            QThread::msleep(kPauseMs);
        }
    }
    LogMsg(QStringLiteral("Успешно!"));
}

void TOrderReceiver::SaveAttachmentWithAttempts(int MessageIndex, int AttachmentIndex, const QString& TargetPath)
{
    for (int attempt = 1;; ++attempt) {
        try {
            // A repeated try gets the same TargetPath and nothing is removed in between, so a
            // channel's SaveAttachment must cope with a file left there by the try before.
            SaveAttachment(MessageIndex, AttachmentIndex, TargetPath);
            return;
        } catch (const EOrderReceiverError&) {
            if (attempt >= kAttempts)
                throw;
            QThread::msleep(kPauseMs);
        }
    }
}

void TOrderReceiver::ReceiveDocs()
{
    ReopenLostConnection();
    FProcessedDocs.clear();
    FProcessedPackagesCount = 0;
    FRefusedPackagesCount = 0;
    LogMsg(QStringLiteral("Начало обработки входящих документов"));
    // Declared outside the try block so that the lock is held until the function returns, past
    // CloseMessages on both the normal and the failing path. When it is not obtained the run ends
    // quietly, with the counters and the processed documents already reset but the previous run's
    // log still in place.
    std::unique_ptr<TLock> receiverLock;
    if (!TLock::CreateLock(receiverLock, ltReceiver))
        return;
    FSystemMessageType = smtMessage;
    FMsgException = false;
    FImportID = 0;
    ActionLog().ClearActionLog();
    FLog.clear();
    try {
        Initialize();
        OpenMessagesWithAttempts();
        // What an earlier run committed and could not send goes first.
        SendOwedConfirmations();
        const int count = GetMessageCount();
        LogFmt(QStringLiteral("Получен список входящих сообщений: %d шт."), {count});
        if (count == 0) {
            // An empty channel starts no import in the journal: FImportID stays 0 and no log file
            // is stored. In the user's mode the window says that there was nothing to do;
            // otherwise the action log is just closed.
            if (ShowSummary()) {
                LogStr(kNoMessages);
                const QStringList lines = ActionLog().GetActionLogLines();
                for (const QString& line : lines)
                    LogMsg(line);
                ActionLog().ShowExtMessage(kNoMessages, lines.join(QStringLiteral("\r\n")), 64, false, false);
            } else {
                ActionLog().CloseActionLog();
            }
        } else {
            ReceiveMessages(count);
        }
    } catch (...) {
        // Also reached when Initialize or the opening fails, so CloseMessages must work on a
        // channel that was never opened.
        CloseMessages();
        throw;
    }
    CloseMessages();
}

void TOrderReceiver::ReceiveMessages(int count)
{
    // The messages' attachments and the run's log are written in a folder of
    // the run's own, gone with all it holds when the run ends.
    const std::unique_ptr<QTemporaryDir> runFolder = MakeRunFolder(FTempDir);
    // Read while the run holds the receive lock: no other run is at work.
    FDeadWork = ImportJournal::DeadPackageWork();
    FImportID = ImportJournal::StartImport(ParamStore()->GetPBNID(QStringLiteral("UserID"), 0));
    TFileList files;
    LogMsg(QString());
    int leftUnread = 0;
    int failedMessages = 0;
    for (int i = 0; i < count; ++i) {
        const QString folder = MessageFolder(*runFolder, i);
        bool failed = false;
        try {
            // True leads to the mark in the channel, False leaves the message there and counts it
            // for the warning at the end. An exception does neither: the message stays unmarked
            // and is counted as failed.
            if (ImportMessage(i, folder, files)) {
                // Marked only once its work is committed: a run that dies in
                // between meets the message again instead of losing it.
                MarkMessageProcessed(i);
                LogMsg(QStringLiteral("Пометили сообщение как прочитанное"));
            } else {
                ++leftUnread;
            }
        } catch (const std::exception& e) {
            failed = true;
            ++failedMessages;
            FMsgException = true;
            const QString text = QString::fromUtf8(e.what());
            LogStrError(text);
            if (OnReceiveMessageError)
                OnReceiveMessageError(*this, text);
        }
        // Done for failed messages too, and only after ImportMessage has returned, because the
        // queued file moves and copies may still take their sources from this folder.
        QDir(folder).removeRecursively();
        // FStopOnError is true by default, so the first failed message ends the loop and the later
        // ones wait for another run. The steps below still run for what was imported before it.
        if (failed && FStopOnError)
            break;
    }
    // The order matters: the post-processors and the list check write to the run log, which
    // FinishImportJournal then stores. Lines logged after that would be missing from the stored
    // copy.
    PostProcessDocs();
    CheckInputDocumentLists();
    FinishImportJournal(*runFolder);
    if (ShowSummary()) {
        ShowRunSummary(failedMessages);
        if (leftUnread > 0)
            LogMsgWarning(kUnreadWarning.arg(leftUnread).arg(QStringLiteral("ПО \"Талв\"")));
    } else {
        ActionLog().CloseActionLog();
    }
}

void TOrderReceiver::ShowRunSummary(int failedMessages)
{
    QString text = QStringLiteral("Обработка входящих документов завершена");
    int flags = MB_ICONINFORMATION;
    // The two counters measure different things: refused packages belong to messages whose import
    // was committed, failed messages were rolled back. With 2 refused and 0 failed the text gets
    // the "Отклонено пакетов: 2" line and the closing hint, but no line about messages.
    if (FRefusedPackagesCount > 0 || failedMessages > 0) {
        // The lines of the protocol say why; the summary must not read as if all went well.
        flags = MB_ICONWARNING;
        text += QStringLiteral(" с ошибками.");
        if (FRefusedPackagesCount > 0)
            text += QStringLiteral("\nОтклонено пакетов: %1, они помещены в папку «%2».")
                        .arg(FRefusedPackagesCount)
                        .arg(QDir::toNativeSeparators(FBadFilesDir));
        if (failedMessages > 0)
            text += QStringLiteral("\nНе обработано из-за ошибок сообщений: %1.").arg(failedMessages);
        text += QStringLiteral("\nПричины указаны в протоколе («Подробнее»).");
    }
    ActionLog().ShowExtMessage(text, ActionLog().GetActionLogLines().join(QStringLiteral("\r\n")), flags, false, false);
}

bool TOrderReceiver::ImportMessage(int MessageIndex, const QString& MessageFolder, TFileList& Files)
{
    const QString channel = TransportTypeValue(FTransportType);
    const QString identity = MessageIdentity(MessageIndex);
    // Remembered because the counter lives in memory: when the transaction rolls back, the
    // refusals counted during this message are undone by restoring this value.
    const int refusedBefore = FRefusedPackagesCount;
    // Queued file work and the unread flag belong to one message, so both start afresh here.
    FPendingFiles.Discard();
    FLeaveMessageNotRead = false;
    bool importedBefore = false;
    TZeltTransaction& transaction = ThreadTransaction();
    transaction.BeginTransaction();
    try {
        // Taken first: a concurrent run holding the same message makes this
        // wait for its outcome.
        importedBefore = !identity.isEmpty() && !ImportJournal::ClaimMessage(channel, identity, FImportID);
        // An empty identity never reaches ClaimMessage, so such a message is imported whenever it
        // is met. A refused claim skips the import, yet the method still returns True at the end,
        // so the message gets the mark it lacked.
        if (importedBefore) {
            LogFmt(QStringLiteral("Сообщение %d уже загружено ранее (%s)"), {MessageIndex, identity});
            LogStr(QStringLiteral("Сообщение уже было загружено ранее, повторно не загружается"));
        } else {
            ImportAttachments(MessageIndex, MessageFolder, Files);
            // A message left in the channel is taken again by a later run.
            if (FLeaveMessageNotRead && !identity.isEmpty())
                ImportJournal::ReleaseMessage(channel, identity);
        }
        QList<int> answers;
        for (int i = 0; i < FDocsToSend.Count(); ++i)
            answers << FDocsToSend[i].DocId();
        // Written inside the message's transaction, so a document and the receipt owed for it are
        // committed or rolled back together. The queue can then be emptied, since
        // SendOwedConfirmations fills it again from the record.
        RecordOwedAnswers(answers);
        FDocsToSend.Clear();
        transaction.CommitTransaction();
    } catch (...) {
        // The rollback covers the database alone, so the queues and the counter in memory are put
        // back by hand before the error goes on to ReceiveMessages.
        FPendingFiles.Discard();
        FDocsToSend.Clear();
        FRefusedPackagesCount = refusedBefore;
        transaction.RollbackTransaction();
        throw;
    }
    CrashPoint("receive.message-committed");
    // The files move only now, when the import can no longer be rolled back. A move that fails
    // becomes a warning in the log and does not fail the message.
    for (const QString& failure : FPendingFiles.Perform())
        LogStrWarning(failure);
    SendOwedConfirmations();
    return importedBefore || !FLeaveMessageNotRead;
}

void TOrderReceiver::ImportAttachments(int MessageIndex, const QString& MessageFolder, TFileList& Files)
{
    const int attachments = GetAttachmentCount(MessageIndex);
    LogFmt(QStringLiteral("Соощение %d, вложений %d"), {MessageIndex, attachments});
    Files.Clear();
    LogMessageInfo(MessageIndex);
    for (int j = 0; j < attachments; ++j) {
        const QString name = GetAttachmentName(MessageIndex, j);
        LogFmt(QStringLiteral("Вложение %s"), {name});
        // A folder per attachment index keeps two attachments of the same name apart: a second
        // a.zip of message 4 is saved as 4/1/a.zip and does not overwrite 4/0/a.zip.
        const QString folder = MessageFolder + QString::number(j) + QLatin1Char('/');
        QDir().mkpath(folder);
        const QString target = folder + ChannelFileName(name);
        LogFmt(QStringLiteral("Сохраняем в файл %s"), {target});
        SaveAttachmentWithAttempts(MessageIndex, j, target);
        // The list is read in pairs, the file and the path it arrived under, and both are the same
        // here. Three attachments give six entries; a single Add would shift the pairs that
        // follow.
        Files.Add(target);
        Files.Add(target);
    }
    LogMsg(QStringLiteral("Загружаем полученный документ"));
    ImportPackages(Files);
    LogMsg(QStringLiteral("Загрузили"));
}

QString TOrderReceiver::MessageIdentity(int)
{
    return QString();
}

void TOrderReceiver::QueueFileMove(const QString& Source, const QString& Target, bool WithTwin)
{
    FPendingFiles.Move(Source, Target, WithTwin);
}

void TOrderReceiver::QueueFileCopy(const QString& Source, const QString& Target)
{
    FPendingFiles.Copy(Source, Target);
}

void TOrderReceiver::SendOwedConfirmations()
{
    // The queue is rebuilt from the recorded answers, so it holds those of earlier runs together
    // with those of the message just committed.
    FDocsToSend.Clear();
    try {
        for (int docId : OwedAnswers())
            FDocsToSend.Add(docId);
        SendConfirmations();
    } catch (const std::exception& e) {
        // The error stops here because the caller's message is already committed: passed on, it
        // would count that message as failed and keep it from being marked. The answers are not
        // struck from the record here, so a later call picks them up again.
        const QString text = QStringLiteral("Квитанции на полученные документы не отправлены: %1. Они будут "
                                            "отправлены при следующем приёме.")
                                 .arg(QString::fromUtf8(e.what()));
        FDocsToSend.Clear();
        LogStrWarning(text);
        SystemMessages().AddTypedMessage(text, smtWarning);
    }
}

void TOrderReceiver::SendConfirmations()
{
    // Checked before the sender is looked up, so a run that owes nothing does not fail for want of
    // a sender.
    if (FDocsToSend.Count() == 0)
        return;
    // The sender follows the ExchangeMethod setting, not FTransportType, so answers may leave over
    // another channel than the one the documents came from.
    TOrderSender* sender = FindSenderForExchangeMethod();
    if (sender == nullptr) {
        FDocsToSend.Clear();
        throw Exception(QStringLiteral("Не найден отправитель для способа обмена \"%1\"")
                            .arg(ParamStore()->GetPBNS(QStringLiteral("ExchangeMethod"))));
    }
    // The sender is not owned here and is used beyond this call, so its summary setting is saved
    // and put back on success and on failure alike. The other two switches are simply set to false
    // again.
    const bool showSummary = sender->ShowSummarySetting();
    sender->SetShowSummary(false);
    sender->SetShowTotalLog(true);
    sender->SetOwedAnswersOnly(true);
    const auto restore = [&] {
        sender->SetShowSummary(showSummary);
        sender->SetShowTotalLog(false);
        sender->SetOwedAnswersOnly(false);
        FDocsToSend.Clear();
    };
    try {
        sender->PrepareSenderAndSend(FDocsToSend, QStringList(), false, false, false);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TOrderReceiver::PostProcessDocs()
{
    if (FProcessedDocs.empty())
        return;
    // The stable sort keeps documents that compare equal in the order in which the importers added
    // them. Duplicates are not removed, so a document added twice is post-processed twice.
    std::stable_sort(FProcessedDocs.begin(), FProcessedDocs.end(), TProcessedDocComparer());
    const std::vector<TImportPostProcessor> processors = ImporterRegistry().PostProcessors();
    for (const TProcessedDocBase& doc : FProcessedDocs) {
        LogStr(QStringLiteral("Постобработка документа: \"%1\"").arg(doc.DocID));
        for (const TImportPostProcessor& processor : processors) {
            // The try block encloses a single processor call, so a failure is logged and the
            // remaining processors and documents still get their turn.
            try {
                processor(doc.DocID);
            } catch (const std::exception& e) {
                LogStrError(QStringLiteral("Постобработка документа завершилась неудачно! (DocId: %1; Error: %2)")
                                .arg(doc.DocID)
                                .arg(QString::fromUtf8(e.what())));
            }
        }
    }
}

void TOrderReceiver::CheckInputDocumentLists()
{
    if (!ParamStore()->GetPBNB(QStringLiteral("CheckInputDocumentLists")))
        return;
    // Picks the reports of this import whose out_form is 'LST', going from the import over its
    // packages and files to the documents.
    const std::unique_ptr<TKVBQuery> lists = OpenParamQuery(
        QStringLiteral("select r.doc_id from imports i join imp_packages ip on ip.import_id = i.import_id "
                       "join imp_files imf on imf.package_id = ip.package_id join doc_file df on df.file_id = "
                       "imf.file_id join reports r on r.doc_id = df.doc_id where i.import_id = :P0 and r.out_form = "
                       "'LST'"),
        {FImportID}, {ftInteger});
    // The ids are read out in full first, so that the checks, which may run queries of their own,
    // do not work in the middle of the walk over the rows.
    QList<int> docIds;
    for (lists->First(); !lists->Eof(); lists->Next())
        docIds << lists->FBNI(QStringLiteral("doc_id"));
    for (int docId : docIds) {
        try {
            ReportDocumentLists().CheckReportDocumentList(docId);
        } catch (const std::exception& e) {
            LogStrError(QStringLiteral("Ошибка при обработке описи документов! (DocId: %1; Error: %2)")
                            .arg(docId)
                            .arg(QString::fromUtf8(e.what())));
        }
    }
}

void TOrderReceiver::FinishImportJournal(const QTemporaryDir& runFolder)
{
    LogStr(QStringLiteral("Обработка завершена"));
    SystemMessages().AddTypedMessage(FLog.join(QStringLiteral("\r\n")), FSystemMessageType);
    // The log is kept in the database under this name; its file goes with the run's folder.
    const QString logFile = runFolder.filePath(QStringLiteral("%1%2.log")
                                                   .arg(QDate::currentDate().toString(QStringLiteral("ddMMyyyy")))
                                                   .arg(FImportID, 4, 10, QLatin1Char('0')));
    // The import number in the name is padded to four digits: import 7 ends in 0007.log, while
    // 12345 keeps its five digits. The file must be stored by AddToFiles below while the run's
    // folder still exists, that is, before ReceiveMessages returns.
    SaveAnsiToFile(logFile, FLog.join(QStringLiteral("\r\n")).toUtf8());
    const int fileId = AddToFiles(logFile, QStringLiteral("IMPLOG"), false, true);
    // A message that threw makes the import finish as unsuccessful. Errors caught in
    // post-processing or in the list check are logged but do not set FMsgException.
    ImportJournal::FinishImport(FImportID, fileId, !FMsgException);
}

// ---------------------------------------------------------------------------
// TReceiverCollection

TReceiverCollection& TReceiverCollection::Instance()
{
    // Created at the first call, so channels can register at start-up without depending on the
    // order in which static objects are built.
    static TReceiverCollection registry;
    return registry;
}

TOrderReceiver* FindReceiverForExchangeMethod()
{
    return TReceiverCollection::Instance().ForExchangeMethod();
}

void ReceiveDocsOverExchangeMethod()
{
    TOrderReceiver* receiver = FindReceiverForExchangeMethod();
    if (receiver == nullptr)
        throw Exception(QStringLiteral("Не найден канал получения для способа обмена \"%1\"")
                            .arg(ParamStore()->GetPBNS(QStringLiteral("ExchangeMethod"))));
    receiver->ReceiveDocs();
}

bool IsDepositoryKey(const TSignCheck& check)
{
    TCryptoManager& crypto = TCryptoManager::Instance();
    // The subject is tried first and only when there is one; a signature with an empty or
    // unmatched subject can still be recognised by its KeyId.
    return (!check.Subject.isEmpty() && crypto.IsKVBKey(check.Subject)) || crypto.IsKVBKey(check.KeyId);
}

QString ChannelFileName(const QString& name)
{
    QString path = name;
    // Backslashes count as separators too, so "in\a.zip" and "in/a.zip" both give "a.zip", and
    // ImportAttachments saves the file inside the attachment's own folder. A name ending in a
    // separator, such as "in/", leaves an empty last part and raises.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString last = path.section(QLatin1Char('/'), -1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        throw Exception(QStringLiteral("Недопустимое имя вложения \"%1\"").arg(name));
    return last;
}

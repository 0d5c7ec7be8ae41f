/*
 * Carries out a send run: PrepareSenderAndSend takes the locks, loads the settings, settles
 * earlier runs, then exports and sends inside a transaction and reports the result. Channels
 * override Sending and can wrap their transmission in TransmitHandedOver, which keeps hand-over
 * rows telling what has reached the channel. FHandOverPass selects how that method behaves, and
 * FRecorded carries the rows from one pass to the next. If a run is stopped midway, the next run's
 * Reconcile uses the rows, found by run key, to send kept packages again or to mark their
 * documents as sent.
 */
#include "exchange/senders/DocSenders.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/CrashPoint.h"
#include "core/locks/ZeltLocks.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "crypto/CryptoManager.h"
#include "crypto/VcertFiles.h"
#include "documents/reference/ParticipantLookups.h"
#include "exchange/OperModeUtils.h"
#include "exchange/attorney/AttorneyOrderProcessor.h"
#include "exchange/mail/MAPILog.h"
#include "exchange/ports/ActionLog.h"
#include "exchange/ports/SystemMessages.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

const QString kKVBPersonCode_DocSenders = QStringLiteral("KVB000000000");
const QString kMailConfigurationHint =
    QStringLiteral("Ошибка при отправке почтового сообщения.\r\nПроверьте правильно ли указана используемая почтовая "
                   "конфигурация, \r\nне превышен ли максимальный размер почтового ящика и т.д.\r\n\r\n");


// The status a sent document gets by its kind, unless the channel decides.
struct TSentStatusRow {
    TDocType kind;
    TDocStatus status;
};
// Kinds without a row fall back to dsWConf in SentStatus, as dtOrder gets here explicitly.
const TSentStatusRow kSentStatusByKind[] = {
    {dtOrder, TDocStatus::dsWConf},     {dtTranzit, TDocStatus::dsTWCONF}, {dtFiles, TDocStatus::dsSent},
    {dtRepozit, TDocStatus::dsSent},    {dtRepozit2, TDocStatus::dsSent},
};

const QString kDeliveryFailedSummary =
    QStringLiteral("Документы отправлены, но не все пакеты удалось доставить");
// The icons of the summary window.
constexpr int kIconError = 16;
constexpr int kIconInformation = 64;

// The locks of a run: released when the holder goes, in reverse order.
using TLockList = std::vector<std::unique_ptr<TLock>>;

// Sets a value for a scope and puts the previous one back however it ends.
template <class T>
class TScopedValue
{
public:
    TScopedValue(T& place, T value) : m_place(place), m_previous(place) { m_place = value; }
    ~TScopedValue() { m_place = m_previous; }
    // A copy would put the previous value back a second time, possibly over a newer one.
    TScopedValue(const TScopedValue&) = delete;
    TScopedValue& operator=(const TScopedValue&) = delete;

private:
    T& m_place;
    T m_previous;
};

QString JoinedNames(const QStringList& files)
{
    // "/tmp/x/a.CRY" and "/tmp/x/b.CRY" give "a.CRY;b.CRY". The folder is dropped because kept
    // packages are restored into another one and must still match their row.
    QStringList names;
    for (const QString& file : files)
        names << QFileInfo(file).fileName();
    return names.join(QLatin1Char(';'));
}

// The packages of a hand-over whatever their order: the kept ones come back sorted.
QString HandOverKey(const QString& messageId)
{
    // "b.CRY;a.CRY" and "a.CRY;b.CRY" both become "a.CRY;b.CRY". Only the sorting ignores letter
    // case: names spelled in different case give different keys.
    QStringList names = messageId.split(QLatin1Char(';'));
    names.sort(Qt::CaseInsensitive);
    return names.join(QLatin1Char(';'));
}

} // namespace

// ---------------------------------------------------------------------------
// TOrderSender

TOrderSender::TOrderSender(TZeltTransportType transportType) : FTransportType(transportType) {}

TOrderSender::~TOrderSender() = default;

bool TOrderSender::ShowSummary() const
{
    return FShowSummary && GetOperMode() == TZeltOperMode::omUser;
}

QString TOrderSender::MailRecipients() const
{
    if (FUseAddAddress && !FADDKVBAddress.isEmpty())
        return FKVBAddress + QLatin1Char(';') + FADDKVBAddress;
    return FKVBAddress;
}

void TOrderSender::LogStr(const QString& LogMessage)
{
    // FLog is also the source of the text that PrepareSenderAndSend posts as a system message, so
    // lines logged elsewhere do not appear in it.
    FLog << LogMessage;
    ActionLog().AddToActionLog(LogMessage, FShowLogWindow);
}

void TOrderSender::PrepareSenderAndSend(TDocumentCollection& DocToSend, const QStringList& FileList,
                                        bool RepeatedSending, bool ACreateLock, bool ALockDocuments)
{
    ReopenLostConnection();
    LogFmt(QStringLiteral("Начало отправки документов %d шт., файлов %d шт."),
           {DocToSend.Count(), int(FileList.size())});
    std::unique_ptr<TLock> senderLock;
    // Without the sender lock the run ends quietly: no exception, and the documents keep their
    // status.
    if (ACreateLock && !TLock::CreateLock(senderLock, ltSender)) {
        LogMsg(QStringLiteral("Конец обработки исходящих документов"));
        return;
    }
    if (!FShowTotalLog) {
        FLog.clear();
        ActionLog().ClearActionLog();
    }
    // When FShowTotalLog keeps the lines of earlier runs, this marks where the present run begins:
    // with 12 lines already there, the system message starts at index 12.
    const qsizetype runStart = FLog.size();
    // Only a run that commits itself learns of what its commit delivered.
    const bool ownTransaction = ThreadTransaction().TransactionLevel() == 0;
    FDeliveryFailures.clear();
    FRunGoingOn = true;
    // The flag drops on every way out, including exceptions, because DeliveryFailed reads it to
    // decide whether the run will still report the line.
    const auto runOver = qScopeGuard([this] { FRunGoingOn = false; });

    // The order matters: Reconcile may transmit kept packages, so the settings must be loaded and
    // the channel initialised before it.
    LoadParams();
    Initialize();
    // A package sent again by Reconcile is marked as the run's own would be.
    FTestMode = ParamStore()->GetPBNB(QStringLiteral("TestMessages"));
    Reconcile();
    FSignFiles = true;

    // The locks are held until the transaction is over and released before the summary. On an
    // exception they go with the scope, ahead of the sender lock, which was declared earlier.
    TLockList documentLocks;
    if (ALockDocuments)
        for (int i = 0; i < DocToSend.Count(); ++i) {
            std::unique_ptr<TLock> lock;
            TLock::CreateLock(lock, ltOnlineSendDoc, QString::number(DocToSend[i].DocId()));
            documentLocks.push_back(std::move(lock));
        }

    try {
        // A mail failure gets the configuration hint in front of its message and keeps its result
        // code; any other exception passes on unchanged. Both ways close the action log and report
        // the delivery failures gathered so far.
        SendInTransaction(DocToSend, FileList, RepeatedSending);
    } catch (const EMAPIError& e) {
        ActionLog().CloseActionLog();
        ReportFailuresOfFailedRun();
        throw EMAPIError(kMailConfigurationHint + e.message(), e.Result);
    } catch (...) {
        ActionLog().CloseActionLog();
        ReportFailuresOfFailedRun();
        throw;
    }
    documentLocks.clear();

    const QString summary = FDeliveryFailures.isEmpty() ? SummaryText(DocToSend) : kDeliveryFailedSummary;
    LogStr(summary);
    QString logText;
    for (qsizetype i = runStart; i < FLog.size(); ++i)
        logText += FLog[i] + QStringLiteral("\r\n");
    SystemMessages().AddMessage(logText);
    // The documents are committed as sent at this point, so the exception reports delivery alone
    // and undoes nothing. Inside a caller's transaction it is not raised, since it would reach the
    // caller before its commit; the failures show in the summary and the system message.
    if (!FDeliveryFailures.isEmpty() && ownTransaction) {
        ActionLog().CloseActionLog();
        LogMsg(QStringLiteral("Конец обработки исходящих документов"));
        throw EDeliveryError(summary + QStringLiteral(":\r\n") + FDeliveryFailures.join(QStringLiteral("\r\n")));
    }
    if (ShowSummary()) {
        ActionLog().CloseActionLog();
        ActionLog().ShowExtMessage(summary, logText, FDeliveryFailures.isEmpty() ? kIconInformation : kIconError,
                                   false, false);
    }
    senderLock.reset();
    LogMsg(QStringLiteral("Конец обработки исходящих документов"));
}

void TOrderSender::ReportFailuresOfFailedRun()
{
    // The run's log goes with its failure; what was not delivered must not.
    if (!FDeliveryFailures.isEmpty())
        SystemMessages().AddMessage(FDeliveryFailures.join(QStringLiteral("\r\n")));
}

// During a run the line reaches the system messages through the run's log or
// ReportFailuresOfFailedRun. After it, as when a caller's later commit triggers the delivery,
// nobody collects the log any more, so the line is posted here directly.
void TOrderSender::DeliveryFailed(const QString& line)
{
    LogStr(line);
    FDeliveryFailures << line;
    if (!FRunGoingOn)
        SystemMessages().AddMessage(line);
}

void TOrderSender::SendInTransaction(TDocumentCollection& DocToSend, const QStringList& FileList,
                                     bool RepeatedSending)
{
    // Hand-over rows copy these values, so they are set anew before anything is sent. A repeated
    // sending leaves the document list empty: it passes the given files straight to Sending and
    // writes no statuses.
    FRunDocIds.clear();
    FRunKey = NewRunKey();
    FHandedOver = false;
    TZeltTransaction& transaction = ThreadTransaction();
    transaction.BeginTransaction();
    try {
        if (RepeatedSending)
            Sending(FileList);
        else
            SendPackages(DocToSend, FileList);
        if (FHandedOver)
            CrashPoint("send.handed-over");
        transaction.CommitTransaction();
    } catch (...) {
        // When SendExportCommittedFirst has already committed the export, this undoes only the
        // transaction begun after it. The export, its rows and the kept packages stay, and the
        // next run's Reconcile takes them up.
        transaction.RollbackTransaction();
        RunRolledBack();
        throw;
    }
}

THandOver TOrderSender::RunHandOver(const QString& messageId) const
{
    THandOver handOver;
    handOver.channel = TransportTypeValue(FTransportType);
    handOver.messageId = messageId;
    handOver.runKey = FRunKey;
    // The row lists the documents of the whole run, not those of its own package, which is why
    // rows are settled by run and not one by one.
    handOver.docIds = FRunDocIds;
    handOver.sessionPid = ThreadSessionPid();
    return handOver;
}

// Calls transmit as the current pass demands. Record only writes the row; Transmit writes a row,
// transmits and marks it accepted; the passes working from FRecorded look the row up and skip it
// if accepted. Without files there is nothing to record, so transmit runs directly, except in the
// Record pass, which sends nothing.
void TOrderSender::TransmitHandedOver(const QStringList& Files, const std::function<void()>& transmit)
{
    if (FHandOverPass == THandOverPass::Record) {
        if (!Files.isEmpty()) {
            THandOver handOver = RunHandOver(JoinedNames(Files));
            handOver.id = RecordHandOverInRun(handOver);
            FRecorded.insert(HandOverKey(handOver.messageId), handOver);
        }
        return;
    }
    if (Files.isEmpty()) {
        transmit();
        return;
    }
    const QString names = JoinedNames(Files);
    if (FHandOverPass != THandOverPass::Transmit) {
        // A channel has to group its files as it did when the row was recorded. Their order may
        // differ, but another grouping gives another key and raises.
        const auto found = FRecorded.find(HandOverKey(names));
        if (found == FRecorded.end())
            throw Exception(QStringLiteral("Пакеты %1 не найдены среди переданных в канал %2")
                                .arg(names, TransportTypeValue(FTransportType)));
        if (found->accepted)
            return;
        // A failure leaves the committed hand-over not accepted: the next run
        // transmits the kept packages again.
        transmit();
        MarkHandOverAccepted(found->id);
        found->accepted = true;
        FHandedOver = true;
        return;
    }
    // The row is written before transmitting and does not vanish with the run's rollback, hence
    // the explicit forgetting on failure. If the program stops during the transmission, the row
    // stays behind unaccepted as a trace.
    const int id = RecordHandOverApart(RunHandOver(names));
    try {
        transmit();
    } catch (...) {
        ForgetHandOverRun(FRunKey);
        throw;
    }
    // From here on the channel has the package. If the run's commit fails later, the accepted row
    // remains and the next run marks the documents as sent instead of sending them twice.
    MarkHandOverAccepted(id);
    FHandedOver = true;
    ThreadTransaction().AfterCommit([id] {
        CrashPoint("send.committed");
        ForgetHandOver(id);
    });
}

void TOrderSender::Reconcile()
{
    ReconcileHandOvers();
}

void TOrderSender::ReconcileHandOvers()
{
    // Several rows can share a run key, so each key is taken once. Runs whose session is still at
    // work are left to finish by themselves.
    const QList<THandOver> rows = HandOversOf(TransportTypeValue(FTransportType));
    QStringList runs;
    for (const THandOver& row : rows)
        if (!runs.contains(row.runKey) && !HandOverInProgress(row.sessionPid))
            runs << row.runKey;
    for (const QString& run : runs) {
        // One row that cannot be settled must never wedge the channel: it is
        // reported and the run goes on to its own packages.
        try {
            // Kept files mean an export committed before its transmission, so the packages can be
            // sent again. The rows are then read anew, because the resend changed their accepted
            // marks. Without files only the statuses remain to be settled.
            if (HasHandOverFiles(run)) {
                ResendKeptRun(run, rows);
                SettleHandOverRun(run, HandOversOf(TransportTypeValue(FTransportType)));
                continue;
            }
            SettleHandOverRun(run, rows);
        } catch (const std::exception& e) {
            const QString text = QStringLiteral("Не удалось учесть пакеты, переданные в канал %1 до сбоя предыдущей "
                                                "отправки: %2")
                                     .arg(TransportTypeValue(FTransportType), QString::fromUtf8(e.what()));
            // A failed resend skips the settling, so the run's rows stay for another attempt by
            // the next run.
            DeliveryFailed(text);
        }
    }
}

void TOrderSender::ResendKeptRun(const QString& run, const QList<THandOver>& rows)
{
    const TScopedValue<THandOverPass> pass(FHandOverPass, THandOverPass::Resend);
    FRecorded.clear();
    QStringList pending;
    for (const THandOver& row : rows)
        if (row.runKey == run) {
            // Accepted rows go in as well: Sending gets all the kept packages, and
            // TransmitHandedOver must find the accepted ones in order to skip them.
            FRecorded.insert(HandOverKey(row.messageId), row);
            if (!row.accepted)
                pending << row.messageId;
        }
    // Everything was accepted before the stop, so no package is restored and the caller goes
    // straight to settling.
    if (pending.isEmpty())
        return;
    // The folder and the restored packages are deleted when this object goes out of scope, also
    // after a failure.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw Exception(QStringLiteral("Не удалось создать временную папку: %1").arg(folder.errorString()));
    const QStringList packages = RestoreHandOverFiles(run, folder.path());
    LogStr(QStringLiteral("Пакеты %1 не были переданы в канал из-за сбоя предыдущей отправки и отправляются повторно")
               .arg(pending.join(QStringLiteral(", "))));
    Sending(packages);
}

void TOrderSender::SettleHandOverRun(const QString& run, const QList<THandOver>& rows)
{
    TDocumentCollection docs;
    // Rows of one run repeat the same documents; each is looked up and added once.
    QList<int> seen;
    QList<int> gone;
    QStringList packages;
    bool confirmed = true;
    for (const THandOver& row : rows)
        if (row.runKey == run) {
            for (int docId : row.docIds)
                if (!seen.contains(docId)) {
                    seen << docId;
                    // The run that handed the package over may have been rolled
                    // back after all: its documents are then no longer there.
                    if (GetParamValue(QStringLiteral("select count(*) from documents where doc_id = :P0"), {docId})
                            .toInt()
                        > 0)
                        docs.Add(docId);
                    else
                        gone << docId;
                }
            packages << row.messageId;
            // One unaccepted row is enough to make the whole run unconfirmed, which adds the
            // warning at the end.
            confirmed = confirmed && row.accepted;
        }
    // Statuses and rows change in one transaction. Dropping the rows alone would let documents
    // already handed over be sent again.
    InThreadTransaction([&] {
        if (docs.Count() > 0)
            SetSentStatuses(docs);
        DropHandOverRun(run);
    });
    const QString names = packages.join(QStringLiteral(", "));
    if (!gone.isEmpty()) {
        QStringList ids;
        for (int docId : gone)
            ids << QString::number(docId);
        const QString text = QStringLiteral("Пакеты %1 были переданы в канал %2 до сбоя предыдущей отправки, но "
                                            "документов %3 в базе нет: передача учтена без них")
                                 .arg(names, TransportTypeValue(FTransportType), ids.join(QStringLiteral(", ")));
        LogStr(text);
        SystemMessages().AddMessage(text);
    }
    if (docs.Count() == 0)
        return;
    LogStr(QStringLiteral("Пакеты %1 были переданы в канал до сбоя предыдущей отправки: документы считаются "
                          "отправленными и повторно не отправляются")
               .arg(names));
    if (!confirmed)
        LogStr(QStringLiteral("Внимание! Передача пакетов %1 была прервана сбоем и не подтверждена каналом. Если "
                              "депозитарий не пришлёт подтверждение, отправьте документы повторно.")
                   .arg(names));
}

QString TOrderSender::SummaryText(const TDocumentCollection& DocToSend) const
{
    // The count is taken after the run: SendPackages has removed the documents not ready and added
    // the generated ones.
    if (DocToSend.Count() == 0)
        return QStringLiteral("Документы не были отправлены");
    if (SomethingNotSent())
        return QStringLiteral("Документы успешно отправлены, однако некоторые из них были отправлены ранее или "
                              "возвращены на редактирование");
    return QStringLiteral("Документы успешно отправлены");
}

void TOrderSender::StartExport()
{
    LogStr(QStringLiteral("Формирование исходящих сообщений"));
    // The protocol names who sent: the user's login and name, not the row id.
    const QVariant userId = ParamStore()->GetPBNS(QStringLiteral("UserID"));
    // The login is only for the protocol line; if no user is found, the row id stands in its
    // place.
    const QString login = GetParamValue(QStringLiteral("select user_code from s_users where user_id = :P0"), {userId}).toString();
    const QString name = GetParamValue(QStringLiteral("select user_name from s_users where user_id = :P0"), {userId}).toString();
    LogStr(QStringLiteral("%1\tПользователь: %2 - %3\tКомпьютер %4")
               .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")),
                    login.isEmpty() ? userId.toString() : login, name,
                    ParamStore()->GetPBNS(QStringLiteral("ComputerName"))));
    LogSendParams();
}

void TOrderSender::SendPackages(TDocumentCollection& DocToSend, const QStringList&)
{
    FNotReadyOrders.clear();
    FPackageList.clear();
    FAutoGenerateDoc.Clear();
    // Reconcile may have left the rows of an earlier run here. FinishExport and
    // SendExportCommittedFirst would take them for rows of this run.
    FRecorded.clear();
    // Points at the caller's collection, so the changes made below, removals and additions alike,
    // decide which documents FinishExport marks as sent.
    FDocIDs = &DocToSend;
    try {
        StartExport();
        TDocumentCollection work;
        const QList<int> owed = FOwedAnswersOnly ? OwedAnswers() : QList<int>();
        // The documents of a committed export whose packages still wait for
        // their hand-over go with those packages, never in a new export.
        const QList<int> kept = DocsOfKeptHandOvers();
        // Runs backwards because Delete shifts the items behind the deleted one. The collection is
        // the caller's, so the caller sees the removals too.
        for (int i = DocToSend.Count() - 1; i >= 0; --i)
            if (!ReadyToSend(DocToSend[i].DocStatus()) || kept.contains(DocToSend[i].DocId())
                || (FOwedAnswersOnly && !owed.contains(DocToSend[i].DocId()))) {
                // An answer no longer to be sent is owed no more.
                if (FOwedAnswersOnly)
                    SettleOwedAnswer(DocToSend[i].DocId());
                FNotReadyOrders << DocToSend[i].DocId();
                DocToSend.Delete(i);
            }
        for (int i = 0; i < DocToSend.Count(); ++i)
            work.Add(DocToSend[i].DocId(), DocToSend[i].DocType());

        const bool encryptForKVB = FTransportType != TZeltTransportType::ttWeb;
        const TExporterNotifyEvent notify = [this](TDocExporter* sender, TExporterNotifyType type,
                                                   const QVariant& param) { ExporterNotify(sender, type, param); };
        bool added = false;
        // Exporting can create further documents, which ExporterNotify gathers in
        // FAutoGenerateDoc. If documents 1 and 2 produce 3, the next round exports only 3, while
        // DocToSend grows to 1, 2, 3. The loop ends with a round that produces nothing.
        do {
            if (FAutoGenerateDoc.Count() > 0) {
                added = true;
                work.Clear();
                for (int i = 0; i < FAutoGenerateDoc.Count(); ++i) {
                    DocToSend.Add(FAutoGenerateDoc[i].DocId(), FAutoGenerateDoc[i].DocType());
                    work.Add(FAutoGenerateDoc[i].DocId(), FAutoGenerateDoc[i].DocType());
                }
                // Emptied before the export, so the loop condition sees only what the coming round
                // adds.
                FAutoGenerateDoc.Clear();
            }
            TDocExporters::GetDocExporters().ExportDocs(work, FPackageList, encryptForKVB, notify);
        } while (FAutoGenerateDoc.Count() > 0);

        // Filled after the last round so that generated documents are included, and before
        // Sending, whose hand-over rows copy the list.
        for (int i = 0; i < DocToSend.Count(); ++i)
            FRunDocIds << DocToSend[i].DocId();
        LogFmt(QStringLiteral("Отправка пакетов %d"), {int(FPackageList.size())});
        // Inside a caller's transaction nothing can be committed first.
        if (added && HandsOverAtOnce() && ThreadTransaction().TransactionLevel() == 1)
            SendExportCommittedFirst();
        else
            Sending(FPackageList);
    } catch (...) {
        // Removes the package files but writes no statuses; the caller rolls the transaction back.
        FinishExport(false);
        throw;
    }
    FinishExport(true);
}

// Used when the export generated documents, which exist only in the open transaction: a rollback
// after transmission would erase documents the channel already has. So a first Sending only
// records the hand-overs, the export is committed with them, and a second Sending in a new
// transaction transmits.
void TOrderSender::SendExportCommittedFirst()
{
    {
        const TScopedValue<THandOverPass> pass(FHandOverPass, THandOverPass::Record);
        Sending(FPackageList);
    }
    // No hand-over was recorded, so there is no row to transmit from; the packages go out in the
    // ordinary pass within the open transaction.
    if (FRecorded.isEmpty()) {
        Sending(FPackageList);
        return;
    }
    // The packages as the run lists them (encrypted ones by their ".CRY"
    // name) and any encrypted twin the mail channels would send.
    QStringList files;
    // For "a.xml" both it and "a.CRY" are kept if they exist. A package already named "a.cry" has
    // itself as its twin, and the comparison without letter case keeps it from being stored twice.
    for (const QString& package : FPackageList)
        for (const QString& file : {package, ChangeFileExt(package, QStringLiteral(".CRY"))})
            if (QFileInfo::exists(file) && !files.contains(file, Qt::CaseInsensitive))
                files << file;
    // Stored before the commit, so that a stop right after it finds the packages ready for
    // ResendKeptRun.
    StoreHandOverFiles(FRunKey, files);
    TZeltTransaction& transaction = ThreadTransaction();
    transaction.CommitTransaction();
    CrashPoint("send.export-committed");
    // SendInTransaction will commit or roll back once more, so it needs an open transaction again.
    transaction.BeginTransaction();
    const TScopedValue<THandOverPass> pass(FHandOverPass, THandOverPass::TransmitRecorded);
    Sending(FPackageList);
}

void TOrderSender::ExporterNotify(TDocExporter*, TExporterNotifyType AExporterNotifyType, const QVariant& AParam)
{
    if (AExporterNotifyType == entLog && AParam.typeId() == QMetaType::QString)
        LogStr(AParam.toString());
    else if (AExporterNotifyType == entAddDoc && AParam.canConvert<int>())
        FAutoGenerateDoc.Add(AParam.toInt());
}

void TOrderSender::Sending(const QStringList& Files)
{
    // The base does only this check, so overriding channels call it before they hand anything
    // over. A file that does not exist passes here and is left to the channel.
    for (const QString& file : Files) {
        const QFileInfo info(file);
        if (info.exists() && info.size() == 0)
            throw Exception(QStringLiteral("Попытка переслать файл нулевой длины (%1)").arg(file));
    }
}

TDocStatus TOrderSender::SentStatus(TDocType kind) const
{
    // The web channel gives one status to all kinds; the table applies to the others.
    if (FTransportType == TZeltTransportType::ttWeb)
        return TDocStatus::dsWebDeliveredKVB;
    for (const TSentStatusRow& row : kSentStatusByKind)
        if (row.kind == kind)
            return row.status;
    return TDocStatus::dsWConf;
}

void TOrderSender::FinishExport(bool setStatuses)
{
    // The working files go after success and failure alike; what a later resend needs was stored
    // separately by StoreHandOverFiles.
    for (const QString& package : FPackageList) {
        QFile::remove(ChangeFileExt(package, QStringLiteral(".CRY")));
        QFile::remove(package);
    }
    FPackageList.clear();
    // After a failure the run's transaction is rolled back: no status is written.
    if (setStatuses && FDocIDs) {
        SetSentStatuses(*FDocIDs);
        // The statuses settle the hand-overs committed with the export.
        if (!FRecorded.isEmpty())
            DropHandOverRun(FRunKey);
    }
    FRecorded.clear();
}

void TOrderSender::SetSentStatuses(TDocumentCollection& Docs)
{
    for (int i = 0; i < Docs.Count(); ++i) {
        TDocumentItem& item = Docs[i];
        SettleOwedAnswer(item.DocId());
        // ReadyToSend also admits received and agreed documents; these keep their status, and only
        // dsSend moves on. That also makes a second settling of the same documents harmless.
        if (item.DocStatus() != TDocStatus::dsSend)
            continue;
        item.SetDocStatus(SentStatus(item.DocType()));
        // An order the attorney sent on counts as sent over any channel (the
        // transit document's check counts DELIVEREDKVB as sent too).
        if (item.DocType() == dtOrder) {
            TAttorneyOrderProcessor& attorney = GetAttorneyOrderProcessor();
            if (attorney.Active() && attorney.AmIPostman())
                attorney.SetTrztDocStatus(item.DocId());
        }
    }
}

void TOrderSender::LoadParams()
{
    FFileAbonents = GetPersonSignKeys(kKVBPersonCode_DocSenders, QStringLiteral(";"));
    // While settings are being edited the keys may be missing, so the dialog can still load the
    // remaining values. A real run stops here with an empty abort, its reason already logged.
    if (FFileAbonents.isEmpty() && !FEditingParams) {
        LogMsgWarning(QStringLiteral("Не заданы криптоключи КВБ\r(таблица sig_keys, строки с person_code = '%1')")
                          .arg(kKVBPersonCode_DocSenders));
        throw EAbort(QString());
    }
    FShowLogWindow = ParamStore()->GetPBNB(QStringLiteral("ShowLogWindow"));
    FKVBAddress = ParamStore()->GetPBNS(QStringLiteral("MAILER_KVBADDRESS"));
    FADDKVBAddress = ParamStore()->GetPBNS(QStringLiteral("MAILER_ADDKVBADDR"));
    FUseAddAddress = ParamStore()->GetPBNB(QStringLiteral("MAILER_USEADDITIONALADDRESS"));
}

void TOrderSender::LoadParamsForEditing()
{
    // Lowered again after success and after failure; left raised, it would let a later run start
    // without keys.
    FEditingParams = true;
    try {
        LoadParams();
    } catch (...) {
        FEditingParams = false;
        throw;
    }
    FEditingParams = false;
}

void TOrderSender::Initialize()
{
    try {
        TCryptoManager::Instance().InitializeFull(!FCertificatesChecked);
    } catch (const Exception& e) {
        throw ESenderError(e.message(), false);
    }
    // Set only once the initialisation has succeeded, so after a failure the next attempt passes
    // the same argument again.
    FCertificatesChecked = true;
}

// ---------------------------------------------------------------------------
// TSenderCollection

TSenderCollection& TSenderCollection::Instance()
{
    // Built at the first call, so senders can be registered at start-up whatever order static
    // objects are created in.
    static TSenderCollection registry;
    return registry;
}

TOrderSender* FindSenderForExchangeMethod()
{
    return TSenderCollection::Instance().ForExchangeMethod();
}

bool ReadyToSend(TDocStatus status)
{
    // Wider than CollectDocsReadyToSend, which picks dsSend alone: documents in the other three
    // statuses go only when the caller names them.
    return status == TDocStatus::dsSend || status == TDocStatus::dsReceived || status == TDocStatus::dsAgreed
           || status == TDocStatus::dsRECEIVEDERR;
}

void CollectDocsReadyToSend(TDocumentCollection& Docs)
{
    // The first thing a send turn asks the database.
    ReopenLostConnection();
    // Earlier contents are dropped. The order by doc_id puts the documents in the collection with
    // lower ids first.
    Docs.Clear();
    const std::unique_ptr<TKVBQuery> rows =
        OpenParamQuery(QStringLiteral("select doc_id, doc_type from documents "
                                      "where doc_status = :P0 and keep_status = :P1 order by doc_id"),
                       {DocStatusToCode(TDocStatus::dsSend), DocKeepStatusToCode(dksWork)});
    for (rows->First(); !rows->Eof(); rows->Next())
        Docs.Add(rows->FBNI(QStringLiteral("doc_id")), DocTypeFromCode(rows->FBNS(QStringLiteral("doc_type"))));
}

#pragma once

#include "core/Exceptions.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/ports/OrderSenders.h"
#include "documents/rows/DocumentCollection.h"
#include "exchange/ChannelSlots.h"
#include "exchange/ZELTTransportType.h"
#include "exchange/exporters/DocumentExporters.h"
#include "exchange/senders/SendHandOver.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

// A failure of a sender's crypto initialisation, raised with LeaveUnhandled False.
class ESenderError : public Exception
{
public:
    explicit ESenderError(QString message, bool leaveUnhandled = false)
        : Exception(std::move(message)), LeaveUnhandled(leaveUnhandled)
    {
    }
    bool LeaveUnhandled;
};

// Moves outgoing documents to the depository over one exchange channel; the
// base of the channel senders, which override the channel hooks (LoadParams,
// Initialize, Sending, LogSendParams, PermanentSaveParams). It owns the send
// run: the documents that are not ready are dropped, the exporters turn the
// rest into packages, the channel takes them, the documents get their sent
// statuses, and the outcome is reported in the run log, the system messages
// and, in the user's exchange mode, a summary window.
//
// A run works on the calling thread's DU and nested transaction; every lock
// is taken before the transaction opens. A sender lives for the process; its
// run log (with ShowTotalLog), the documents dropped in the last run, the
// certificate check done once and the loaded settings carry over.
class TOrderSender
{
public:
    explicit TOrderSender(TZeltTransportType transportType);
    virtual ~TOrderSender();
    TOrderSender(const TOrderSender&) = delete;
    TOrderSender& operator=(const TOrderSender&) = delete;

    // --- the channel hooks ---

    // Channel lines of the run log; none here.
    virtual void LogSendParams() {}
    // Exports the documents into packages, sends them and sets the statuses;
    // one implementation for every channel (FileList is not used).
    virtual void SendPackages(TDocumentCollection& DocToSend, const QStringList& FileList);
    // Transmits the files; here only refuses a file of zero length
    // ("Попытка переслать файл нулевой длины (%s)"). Channels call it first.
    virtual void Sending(const QStringList& Files);
    // Initialises the crypto facade fully, checking the depository's and own
    // keys until that once succeeded; a failure raises ESenderError.
    virtual void Initialize();
    // Reads the depository's key ids ("Не заданы криптоключи КВБ" and a silent
    // abort without them) and the mail addresses.
    virtual void LoadParams();
    // Reads the channel's settings for the settings dialog: as LoadParams, but
    // a missing depository key neither warns nor stops the reading, so the
    // dialog shows, and saves back, what is stored (the keys are set there).
    void LoadParamsForEditing();
    // Writes the channel's settings back (the settings dialog calls it).
    virtual void PermanentSaveParams() = 0;
    // Settles what an earlier run handed to this channel and did not commit
    // (it was stopped in between): called at the start of each run, after the
    // channel was opened and before the run's transaction. Here: the channel's
    // hand-overs of runs that are over count as sent (see ReconcileHandOvers).
    virtual void Reconcile();
    // The run's transaction was rolled back: the channel drops what it keeps
    // for the commit. Nothing here.
    virtual void RunRolledBack() {}
    // True for a channel whose transmission the run's rollback cannot undo
    // (it hands over through TransmitHandedOver). A run of such a channel in
    // which an exporter added documents of its own commits its export first.
    virtual bool HandsOverAtOnce() const { return false; }

    // The send run. DocToSend keeps the documents sent (and those created for
    // them); FileList is sent unchanged with RepeatedSending. ACreateLock takes
    // ltSender, ALockDocuments ltOnlineSendDoc of every document. A run in a
    // transaction of its own raises EDeliveryError after its commit when a
    // package of it, or of an earlier run, could not be delivered.
    void PrepareSenderAndSend(TDocumentCollection& DocToSend, const QStringList& FileList, bool RepeatedSending,
                              bool ACreateLock, bool ALockDocuments);

    // Appends the line to the run log and to the action protocol window.
    void LogStr(const QString& LogMessage);

    // --- properties ---

    TZeltTransportType TransportType() const { return FTransportType; }
    const QString& FileAbonents() const { return FFileAbonents; }
    bool TestMode() const { return FTestMode; }
    void SetTestMode(bool value) { FTestMode = value; }
    // True when set and the exchange mode is omUser.
    bool ShowSummary() const;
    void SetShowSummary(bool value) { FShowSummary = value; }
    // The switch itself, whatever the exchange mode.
    bool ShowSummarySetting() const { return FShowSummary; }
    bool ShowTotalLog() const { return FShowTotalLog; }
    void SetShowTotalLog(bool value) { FShowTotalLog = value; }
    bool SignFiles() const { return FSignFiles; }
    void SetSignFiles(bool value) { FSignFiles = value; }
    bool SignOnlyUnsigned() const { return FSignOnlyUnsigned; }
    void SetSignOnlyUnsigned(bool value) { FSignOnlyUnsigned = value; }
    const QString& KVBAddress() const { return FKVBAddress; }
    void SetKVBAddress(const QString& value) { FKVBAddress = value; }
    const QString& AddKVBAddress() const { return FADDKVBAddress; }
    void SetAddKVBAddress(const QString& value) { FADDKVBAddress = value; }
    bool UseAddAddress() const { return FUseAddAddress; }
    void SetUseAddAddress(bool value) { FUseAddAddress = value; }
    std::function<void()> OnChange;
    // The run sends only answers still owed (send_owed_answers) of the
    // documents given: one an earlier run handed over before it was stopped
    // is settled by Reconcile and not sent again.
    bool OwedAnswersOnly() const { return FOwedAnswersOnly; }
    void SetOwedAnswersOnly(bool value) { FOwedAnswersOnly = value; }
    // The last run dropped at least one document as not ready.
    bool SomethingNotSent() const { return !FNotReadyOrders.isEmpty(); }
    const QList<int>& NotReadyOrders() const { return FNotReadyOrders; }
    // The run log.
    const QStringList& Log() const { return FLog; }
    // The packages the last run could not deliver after its commit, each
    // line naming the package and why (empty when all went).
    const QStringList& DeliveryFailures() const { return FDeliveryFailures; }
    // The recipients of the mail channels: KVBAddress, followed by ";" and
    // AddKVBAddress when that is set and UseAddAddress.
    QString MailRecipients() const;

protected:
    // Hands the files to the channel apart from the run's transaction: the
    // hand-over is committed before the transmission, marked accepted right
    // after it and forgotten once the run commits; a transmission that fails
    // forgets the run's hand-overs and passes the failure on, so that the run's
    // documents go again. What is accepted and not committed (the run was
    // stopped, or failed later) is settled by the next run's Reconcile.
    void TransmitHandedOver(const QStringList& Files, const std::function<void()>& transmit);
    // The hand-over row of a package of this run (channel, run key, documents, session).
    THandOver RunHandOver(const QString& messageId) const;
    // The channel's hand-overs of runs that are over: the documents still in
    // SEND get the statuses a sent document gets, the rows go, in one
    // transaction; one not accepted (stopped during the transmission itself)
    // is counted as sent too, never sent again, with a warning in the run log.
    //
    // A run of a channel that hands over at once, in which an exporter added
    // documents (a transit document made for the orders, say), must neither
    // lose them once their package went nor make them a second time: it
    // commits its export (the documents, their packages and the hand-overs,
    // not accepted) first, then transmits, and sets the statuses in a step of
    // its own. A hand-over of such a run that was not accepted (its
    // transmission failed) is transmitted again from the kept packages by the
    // next run, before that run's own export.
    void ReconcileHandOvers();
    void SettleHandOverRun(const QString& run, const QList<THandOver>& rows);
    // Gives the documents in SEND their sent statuses (and the attorney's);
    // an answer owed is owed no more.
    void SetSentStatuses(TDocumentCollection& Docs);
    void StartExport();
    // Deletes the packages (and their ".CRY" twins); after a successful
    // export also moves the documents in SEND to their sent statuses.
    void FinishExport(bool setStatuses);
    // A package could not be delivered after its run's commit, the line naming
    // it and why: it goes to the run log and to the run's failures; with no run
    // going on (the commit was a caller's) to the system messages at once.
    void DeliveryFailed(const QString& line);
    // The status a document in SEND gets once sent over this channel.
    TDocStatus SentStatus(TDocType kind) const;
    void ExporterNotify(TDocExporter* Sender, TExporterNotifyType AExporterNotifyType, const QVariant& AParam);

    QString FFileAbonents;
    bool FTestMode = false;
    QList<int> FNotReadyOrders;
    const TZeltTransportType FTransportType;
    bool FShowSummary = true;
    bool FShowTotalLog = false;
    TDocumentCollection* FDocIDs = nullptr;
    TDocumentCollection FAutoGenerateDoc;
    bool FSignFiles = true;
    bool FSignOnlyUnsigned = false;
    QStringList FPackageList;
    QStringList FLog;
    bool FShowLogWindow = false;
    QString FKVBAddress;
    QString FADDKVBAddress;
    bool FUseAddAddress = false;
    bool FCertificatesChecked = false;
    bool FOwedAnswersOnly = false;
    // The documents of the current run and the key of its hand-overs.
    QList<int> FRunDocIds;
    QString FRunKey;
    // Something of the current run was handed to the channel.
    bool FHandedOver = false;
    // What TransmitHandedOver does with a package: hands it over at once;
    // only records its hand-over (the export is committed next); transmits
    // what was recorded; or transmits again what a failed run kept.
    enum class THandOverPass { Transmit, Record, TransmitRecorded, Resend };
    THandOverPass FHandOverPass = THandOverPass::Transmit;
    // The hand-overs recorded or kept, by their packages' names.
    QMap<QString, THandOver> FRecorded;
    QStringList FDeliveryFailures;
    // A send run of this sender is going on (PrepareSenderAndSend).
    bool FRunGoingOn = false;

private:
    // LoadParams runs for the settings dialog.
    bool FEditingParams = false;

    // A run that failed still reports what it could not deliver.
    void ReportFailuresOfFailedRun();
    void SendInTransaction(TDocumentCollection& DocToSend, const QStringList& FileList, bool RepeatedSending);
    // Records the hand-overs of the packages, commits them with the export
    // and the packages kept, opens the next step's transaction and transmits.
    void SendExportCommittedFirst();
    // Transmits again the packages kept for the run whose hand-overs were not all accepted.
    void ResendKeptRun(const QString& run, const QList<THandOver>& rows);
    QString SummaryText(const TDocumentCollection& DocToSend) const;
};

// The registry of the senders, one per channel, filled at start-up by the
// channels and only read afterwards. Its order, in which the setting
// ExchangeMethod is matched, is data: MAPI, CommFolders, pop3smtp, web.
class TSenderCollection : public TChannelSlots<TOrderSender>
{
public:
    static TSenderCollection& Instance();

    // The channels in registration order.
    static const std::array<TZeltTransportType, kTransportTypeCount>& RegistrationOrder()
    {
        return ChannelRegistrationOrder();
    }
    // The channel's sender, or null.
    TOrderSender* Sender(TZeltTransportType transportType) const { return Get(transportType); }
};

// The sender whose channel name equals the parameter ExchangeMethod (ignoring
// case), scanning in registration order; null when none.
TOrderSender* FindSenderForExchangeMethod();
// Empties the collection and fills it with the documents in SEND kept in WORK.
// The statuses a document may be sent in: to the depository (SEND) or as an
// answer to a received transit document.
bool ReadyToSend(TDocStatus status);
void CollectDocsReadyToSend(TDocumentCollection& Docs);

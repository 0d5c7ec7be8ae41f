#pragma once

#include "documents/ports/AppFlasher.h"
#include "documents/ports/DesktopOpener.h"
#include "documents/ports/ProgressDisplay.h"
#include "documents/ports/SystemMessageJournal.h"
#include "exchange/ports/OrderListFields.h"
#include "exchange/ports/SystemMessages.h"
#include "mainwindow/ports/CryptoCommands.h"
#include "mainwindow/ports/ErrorReports.h"
#include "mainwindow/ports/ExchangeCommands.h"
#include "mainwindow/ports/ExchangeModes.h"
#include "mainwindow/ports/HtmlPreview.h"

// The small adapters by which the program lets one subsystem serve another's
// port where neither may know the other.

// The document model opens help pages and files it wrote with the desktop's program.
class TShellDesktopOpener final : public IDesktopOpener
{
public:
    void Open(const QString& fileName) override;
};

// The document manager shows its long work in the shared progress window.
class TWidgetProgressDisplay final : public IProgressDisplay
{
public:
    void ShowProgress(int percent, const QString& text, bool modal) override;
    void HideProgress() override;
};

// ... and flashes the main window while a question about a failed document waits.
class TWindowAppFlasher final : public IAppFlasher
{
public:
    void StartAppFlasher(bool beep) override;
    void StopAppFlasher() override;
};

// The main window reads and checks the exchange mode through the exchange subsystem.
class TExchangeSubsystemModes final : public IExchangeModes
{
public:
    TExchangeOperMode GetOperMode() override;
    bool CheckOperMode(TExchangeOperMode required) override;
};

// The main window's exchange commands: receiving goes over the channel that
// ExchangeMethod names, the order-state request is the exchange's request
// file and the background mode is the exchange's monitor; the automatic
// export and import window is not part of the program yet, so that command
// fails naming what is missing.
class TExchangeSubsystemCommands final : public IExchangeCommands
{
public:
    void ReceiveDocs() override;
    void ShowAutoExportImportForm() override;
    void SendOrderStateRequest() override;
    void StartStopOnlineMode() override;
    bool OnlineMonitorActive() override;
    void StopOnlineExchange() override;
    void AutoStartOnlineModeAtLogin() override;
    void ShowDeliveryConfirmations() override;
};

// The main window's handler of unhandled exceptions words its reports with
// the exchange's texts.
class TExchangeErrorReports final : public IErrorReports
{
public:
    QString FormatExceptionForReport(const std::exception& e) override;
    bool ShouldReportException(const std::exception& e) override;
    QString FormatInternalErrorReport(const QString& text) override;
};

// The crypto menu's commands are the crypto facade's own.
class TFacadeCryptoCommands final : public ICryptoCommands
{
public:
    bool MCSFound() override;
    void FireMCS() override;
    bool EditParams() override;
};

// The send runs keep their logs in the main window's journal of system messages.
class TJournalSystemMessages final : public ISystemMessages
{
public:
    void AddMessage(const QString& text) override;
    void AddTypedMessage(const QString& text, TSystemMessageType type) override;
};

// The document manager's system messages (a list mismatch) go to the same journal.
class TDocumentSystemMessages final : public ISystemMessageJournal
{
public:
    void AddSystemMessage(const QString& description, TSystemMessageType type, bool html) override;
};

// The exchange's port of the list columns, served by the per-type fillers on
// the thread's own connection.
class TOrderListFieldsOfFillers final : public IOrderListFields
{
public:
    void FillFields(int docId) override;
};

// The main window's HTML files are shown in the print-form preview, modally.
class TPrintFormHtmlPreview final : public IHtmlPreview
{
public:
    void ShowHTMLFilePreview(const QString& fileName) override;
    void ShowXMLPreview(const QString& sourceFile, const QString& xslFile, const QString& footer) override;
};

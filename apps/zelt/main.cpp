// The workstation program: the application object, the widget services, then the
// start-up (coreui/ZeltStartup.h) that connects, logs the user in and runs the
// main window, or hands the data-link file to the user when it cannot connect.
#include "core/Exceptions.h"
#include "core/startup/SchemaVersionCheck.h"
#include "core/startup/InstallationPath.h"
#include "core/startup/Login.h"
#include "coreui/AppFlasherU.h"
#include "coreui/Progress.h"
#include "coreui/ShellOpen.h"
#include "coreui/ZeltStartup.h"
#include "crypto/CryptoManager.h"
#include "crypto/windows/WidgetCryptoWindows.h"
#include "documents/orderlist/ProxyQuery.h"
#include "documents/ports/AppFlasher.h"
#include "documents/ports/DesktopOpener.h"
#include "documents/ports/ProgressDisplay.h"
#include "documents/ports/SystemMessageJournal.h"
#include "exchange/OperModeUtils.h"
#include "exchange/attorney/AttorneyOrdersPort.h"
#include "exchange/exporters/DocumentExporters.h"
#include "exchange/ports/SystemMessages.h"
#include "exchange/receivers/ChannelReceivers.h"
#include "exchange/receivers/DocReceivers.h"
#include "exchange/receivers/ReportDocumentListsPort.h"
#include "exchange/senders/ChannelSenders.h"
#include "exchange/senders/OrderSendersPort.h"
#include "exchange/windows/ExchangeWindows.h"
#include "import/DocumentImporters.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/ZeltApplication.h"
#include "mainwindow/automation/ZELTTalvImpl.h"
#include "mainwindow/ports/DocumentWindowPorts.h"
#include "docwindows/ChooseOneOfForm.h"
#include "docwindows/ListMismatchQuestionForm.h"
#include "exchange/ports/OrderListFields.h"
#include "mainwindow/messages/SystemMessageUtils.h"
#include "mainwindow/ports/CryptoCommands.h"
#include "mainwindow/ports/ExchangeCommands.h"
#include "mainwindow/ports/ExchangeModes.h"
#include "mainwindow/ports/HtmlPreview.h"
#include "unloaders/DocumentModelPorts.h"
#include "unloaders/UnloaderTable.h"
#include "updatelib/InitialDatabase.h"
#include "xml/docs/DocLoaderPorts.h"
#include "xml/docs/DocumentWriterPort.h"
#include "xml/preview/PreviewEntries.h"

#include <QApplication>
#include <QDBusConnection>
#include <QScreen>
#include <QSqlDatabase>

namespace {

// The document model opens help pages and files it wrote with the desktop's program.
class TShellDesktopOpener final : public IDesktopOpener
{
public:
    void Open(const QString& fileName) override { ShellOpenDocument(fileName); }
};

// The document manager shows its long work in the shared progress window.
class TWidgetProgressDisplay final : public IProgressDisplay
{
public:
    void ShowProgress(int percent, const QString& text, bool modal) override { ::ShowProgress(percent, text, modal); }
    void HideProgress() override { ::HideProgress(); }
};

// ... and flashes the main window while a question about a failed document waits.
class TWindowAppFlasher final : public IAppFlasher
{
public:
    void StartAppFlasher(bool beep) override { ::StartAppFlasher(beep); }
    void StopAppFlasher() override { ::StopAppFlasher(); }
};

// The main window reads and checks the exchange mode through the exchange subsystem;
// both name the modes in the same order.
static_assert(int(TZeltOperMode::omUser) == int(TExchangeOperMode::omUser)
              && int(TZeltOperMode::omAutoIE) == int(TExchangeOperMode::omAutoIE)
              && int(TZeltOperMode::omOnline) == int(TExchangeOperMode::omOnline));
class TExchangeSubsystemModes final : public IExchangeModes
{
public:
    TExchangeOperMode GetOperMode() override { return TExchangeOperMode(int(::GetOperMode())); }
    bool CheckOperMode(TExchangeOperMode required) override { return ::CheckOperMode(TZeltOperMode(int(required))); }
};

// The main window receives over the channel that ExchangeMethod names; the
// automatic export and import window and the background mode are not built, so
// those commands stay with the stand-in, which names what is missing.
class TExchangeReceiveCommands final : public IExchangeCommands
{
public:
    explicit TExchangeReceiveCommands(IExchangeCommands& missing) : m_missing(missing) {}
    void ReceiveDocs() override { ReceiveDocsOverExchangeMethod(); }
    void ShowAutoExportImportForm() override { m_missing.ShowAutoExportImportForm(); }
    void SendOrderStateRequest() override { m_missing.SendOrderStateRequest(); }
    void StartStopOnlineMode() override { m_missing.StartStopOnlineMode(); }
    bool OnlineMonitorActive() override { return m_missing.OnlineMonitorActive(); }
    void StopOnlineExchange() override { m_missing.StopOnlineExchange(); }
    void AutoStartOnlineModeAtLogin() override { m_missing.AutoStartOnlineModeAtLogin(); }

private:
    IExchangeCommands& m_missing;
};

// The crypto menu's commands are the crypto facade's own.
class TFacadeCryptoCommands final : public ICryptoCommands
{
public:
    bool MCSFound() override { return TCryptoManager::Instance().MCSFound(); }
    void FireMCS() override { TCryptoManager::Instance().FireMCS(); }
    bool EditParams() override { return TCryptoManager::Instance().EditParams(); }
};

// The send runs keep their logs in the main window's journal of system messages.
class TJournalSystemMessages final : public ISystemMessages
{
public:
    void AddMessage(const QString& text) override { AddSystemMessage(text, smtMessage, -1, QString(), smfText); }
    void AddTypedMessage(const QString& text, TSystemMessageType type) override
    {
        AddSystemMessage(text, type, -1, QString(), smfText);
    }
};

// The document manager's system messages (a list mismatch) go to the same journal.
class TDocumentSystemMessages final : public ISystemMessageJournal
{
public:
    void AddSystemMessage(const QString& description, TSystemMessageType type, bool html) override
    {
        ::AddSystemMessage(description, type, -1, QString(), html ? smfHtml : smfText);
    }
};

// The exchange's port of the list columns, served by the per-type fillers on the thread's own connection.
class TOrderListFieldsOfFillers final : public IOrderListFields
{
public:
    void FillFields(int docId) override { FillOrderListFields(docId); }
};

// The main window's HTML files are shown in the print-form preview, modally.
class TPrintFormHtmlPreview final : public IHtmlPreview
{
public:
    void ShowHTMLFilePreview(const QString& fileName) override { ::ShowHTMLFilePreview(fileName, true); }
};

} // namespace

int main(int argc, char* argv[])
{
    TZeltApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelt"));
    QApplication::setApplicationVersion(QStringLiteral(ZELT_VERSION));
    // Message boxes carry the program's title as their caption (the widget services
    // set it). No display name is set: the platform would append it to every
    // window's caption, the main window's own caption too.

    // Registering the automation server with the session bus is all such a start does.
    switch (ServerSwitchOf(QApplication::arguments().mid(1))) {
    case TServerSwitch::Register:
        WriteActivationFile(QApplication::applicationFilePath());
        return 0;
    case TServerSwitch::Unregister:
        RemoveActivationFile();
        return 0;
    default:
        break;
    }

    InstallWidgetServices();
    // The subsystems whose unloaders are hooks of the registry fill them before it is made.
    RegisterUnloaders();
    InstallDocumentModelPorts();
    InstallDocumentWriterPort();
    InstallDocLoaderPorts();
    TShellDesktopOpener desktopOpener;
    SetDesktopOpener(&desktopOpener);
    TWidgetProgressDisplay progressDisplay;
    SetProgressDisplay(&progressDisplay);
    TWindowAppFlasher appFlasher;
    SetAppFlasher(&appFlasher);
    // Documents are opened, printed, loaded and saved through the desktop's dialogs and programs.
    TWidgetFileDialogs fileDialogs;
    SetFileDialogs(&fileDialogs);
    TDesktopWordProcessor wordProcessor;
    SetWordProcessor(&wordProcessor);
    TListMismatchQuestionDialog listMismatchQuestion;
    SetListMismatchQuestion(&listMismatchQuestion);
    // The choice of one of several variants (a recipient, a crypto or mail profile).
    TChooseOneOfDialog chooseOneOf;
    SetChooseOneOf(&chooseOneOf);
    // Documents are signed, and the crypto menu works, through the crypto facade.
    InstallCryptoFacade();
    TFacadeCryptoCommands cryptoCommands;
    SetCryptoCommands(&cryptoCommands);
    TExchangeSubsystemModes exchangeModes;
    SetExchangeModes(&exchangeModes);
    // The exchange names the files the document manager signs, and reports its
    // runs in the action protocol window and the system messages.
    InstallDocExporters();
    // The receive runs hand their packages to the importer registry.
    InstallDocImporters();
    InstallExchangeWindows();
    // The send and receive runs go over the four channels, the one ExchangeMethod names.
    InstallChannelSenders();
    // The send window hands its documents to them through the document model's port.
    InstallOrderSendersPort();
    // Transit packages of an entrustor's orders are taken in by the attorney's processor.
    InstallAttorneyOrdersPort();
    InstallChannelReceivers();
    TExchangeReceiveCommands exchangeCommands(ExchangeCommands());
    SetExchangeCommands(&exchangeCommands);
    // Received lists of sent documents are checked by the document manager.
    InstallReportDocumentListsPort();
    TJournalSystemMessages systemMessages;
    SetSystemMessages(&systemMessages);
    TDocumentSystemMessages documentSystemMessages;
    SetSystemMessageJournal(&documentSystemMessages);
    // Orders the exchange takes in get their list columns from the per-type fillers.
    TOrderListFieldsOfFillers orderListFields;
    SetOrderListFields(&orderListFields);
    // Print forms are previewed, printed and saved by the XML documents' preview.
    InstallHtmlPreviewPorts();
    TPrintFormHtmlPreview htmlPreview;
    SetHtmlPreview(&htmlPreview);
    // The updater finds the installation through this entry.
    RegisterZeltAppPath(QApplication::applicationDirPath());
    SetInitialDatabaseCreator([](const QSqlDatabase& db) { return CreateInitialDatabase(db); });

    TStartupOptions options;
    options.arguments = QApplication::arguments().mid(1);
    // A new database gets its initial tables before anybody logs in to it.
    options.prepareDatabase = [](const QSqlDatabase& db) { return CreateInitialDatabase(db); };
    options.runMainWindow = [] {
        TfrmMain window;
        frmMain = &window;
        // A loaded order gets its list columns from the per-type fillers, as orders the exchange takes in.
        TMainWindowViewHost viewHost(window, [](int docId) { FillOrderListFields(docId); });
        SetDocViewHost(&viewHost);
        // Other programs of the session reach the workstation only in an automation start.
        TZELTTalvService automation;
        StartAutomationServer(QDBusConnection::sessionBus(), automation);
        // Started for automation clients: the window exists but is never shown.
        if (!AutomationStart()) {
            // Without a window manager "maximised" means nothing: the window takes the screen itself.
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                window.setGeometry(screen->availableGeometry());
            window.showMaximized();
        }
        const int code = QApplication::exec();
        SetDocViewHost(nullptr);
        frmMain = nullptr;
        ShutdownCleanup();
        return code;
    };
    return TZeltStartup(std::move(options)).Run();
}

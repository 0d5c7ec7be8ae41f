#include "program/InstallProgram.h"

#include "coreui/ZeltStartup.h"
#include "crypto/windows/WidgetCryptoWindows.h"
#include "documents/transit/WorkingDayCalendar.h"
#include "docwindows/ChooseOneOfForm.h"
#include "editing/ExtDialog.h"
#include "editing/checks/RegistrarDocErrorsPort.h"
#include "editing/window/EditingPorts.h"
#include "docwindows/ListMismatchQuestionForm.h"
#include "exchange/attorney/AttorneyOrdersPort.h"
#include "exchange/background/RequestFilesPort.h"
#include "exchange/exporters/DocumentExporters.h"
#include "exchange/receivers/ChannelReceivers.h"
#include "exchange/receivers/FileReceiverPort.h"
#include "exchange/receivers/ReportDocumentListsPort.h"
#include "exchange/senders/ChannelSenders.h"
#include "exchange/senders/OrderSendersPort.h"
#include "exchange/windows/ExchangeWindows.h"
#include "import/AgreementOrders.h"
#include "import/DocumentImporters.h"
#include "import/dialogs/DocImportServicesPort.h"
#include "import/dialogs/ImportRTSForm.h"
#include "import/dialogs/NewFMQDocDialog.h"
#include "import/dialogs/NewTranzitDialog.h"
#include "mainwindow/actions/EditWindowActions.h"
#include "mainwindow/neworder/NewDocDialogsHost.h"
#include "mainwindow/ports/DocumentWindowPorts.h"
#include "mainwindow/settings/ProgramSettingsWindows.h"
#include "ownerlists/CorpActionLookupsPort.h"
#include "ownerlists/OwnerDirectoryPort.h"
#include "ownerlists/OwnerListsPort.h"
#include "ownerlists/files/OwnerListUnloaders.h"
#include "ownerlists/files/Reestr08Unloaders.h"
#include "ownerlists/pages/RegisterOfShareholdersPages.h"
#include "pages/corporate-actions/CorporateActionPages.h"
#include "pages/corporate-actions/reports/ReportViewsPort.h"
#include "pages/orders-accounts/OrderAccountPages.h"
#include "pages/orders-operations/OrderOperationPages.h"
#include "pages/transit/TranzitAgreementHistory.h"
#include "pages/transit/TranzitFilePages.h"
#include "program/InstallDirectories.h"
#include "program/InstallDirectoryUpdates.h"
#include "program/InstallOnlineInformation.h"
#include "program/ProgramAdapters.h"
#include "transit/TranzitProcessorPort.h"
#include "transit/creditdeals/CrediDealOrdersPort.h"
#include "unloaders/DocumentModelPorts.h"
#include "unloaders/bankedition/FMQOrderUnloaders.h"
#include "unloaders/UnloaderTable.h"
#include "unloaders/repository/RpzUnloaders.h"
#include "core/startup/SchemaVersionCheck.h"
#include "updatelib/InitialDatabase.h"
#include "xml/docs/DocLoaderPorts.h"
#include "xml/docs/DocumentWriterPort.h"
#include "xml/preview/PreviewEntries.h"

#include <mutex>

namespace {

// The adapters live as long as the process: the ports hold them by address.
template <class T, class Setter>
void installAdapter(Setter setter)
{
    static T adapter;
    setter(&adapter);
}

void installOnce()
{
    // Message boxes, the progress window and the login dialog; messages with
    // details in the extended message dialog.
    InstallWidgetServices();
    installAdapter<TExtDialogMessageService>(&SetMessageService);
    // The subsystems whose unloaders are hooks of the registry fill them before it is made.
    // The registrars' owner lists REESTR08 of the owner-list subsystem.
    InstallReestr08Unloaders();
    // The order-62 and order-63 exchange files of the owner-list subsystem.
    InstallOwnerListUnloaders();
    // The fixed-format repository messages of the trade-repository subsystem.
    RegisterRpzUnloaders();
    // The orders to the bank depository, built in the unloaders' bank edition.
    RegisterFMQUnloaders();
    RegisterUnloaders();
    InstallDocumentModelPorts();
    InstallDocumentWriterPort();
    InstallRegistrarDocErrorsPort();
    // Transit documents are signed, taken back and packed by the transit subsystem's processor.
    InstallTranzitProcessorPort();
    // The orders of a credit deal's steps are made by the transit subsystem's deal processing.
    InstallCrediDealOrdersPort();
    InstallDocLoaderPorts();
    installAdapter<TShellDesktopOpener>(&SetDesktopOpener);
    installAdapter<TWidgetProgressDisplay>(&SetProgressDisplay);
    installAdapter<TWindowAppFlasher>(&SetAppFlasher);
    // Documents are opened, printed, loaded and saved through the desktop's dialogs and programs.
    installAdapter<TWidgetFileDialogs>(&SetFileDialogs);
    installAdapter<TDesktopWordProcessor>(&SetWordProcessor);
    installAdapter<TListMismatchQuestionDialog>(&SetListMismatchQuestion);
    // The choice of one of several variants (a recipient, a crypto or mail profile).
    installAdapter<TChooseOneOfDialog>(&SetChooseOneOf);
    // Documents are signed, and the crypto menu works, through the crypto facade.
    InstallCryptoFacade();
    installAdapter<TFacadeCryptoCommands>(&SetCryptoCommands);
    installAdapter<TExchangeSubsystemModes>(&SetExchangeModes);
    // The exchange names the files the document manager signs, and reports its
    // runs in the action protocol window and the system messages.
    InstallDocExporters();
    // The receive runs hand their packages to the importer registry.
    InstallDocImporters();
    // Agreements become orders: this workstation's own from their window, another trading system's by its dialog.
    InstallAgreementOrders();
    InstallImportFromRTS();
    InstallExchangeWindows();
    // The send and receive runs go over the four channels, the one ExchangeMethod names.
    InstallChannelSenders();
    // The send window hands its documents to them through the document model's port.
    InstallOrderSendersPort();
    // Transit packages of an entrustor's orders are taken in by the attorney's processor.
    InstallAttorneyOrdersPort();
    InstallChannelReceivers();
    // A file the user chose (a report archive, a repository message) is received like a package.
    InstallFileReceiverPort();
    // Order files in DBF form are imported, and documents saved through a
    // transformation, by the import subsystem.
    InstallDocImportServices();
    SetNewFMQDocDialogFactory(MakeNewFMQDocDialog);
    SetNewTranzitDialogFactory(MakeNewTranzitDialog);
    installAdapter<TExchangeSubsystemCommands>(&SetExchangeCommands);
    // The online information windows ask the depository's web service.
    InstallOnlineInformation();
    // A directory update named on the command line is applied at start.
    InstallDirectoryUpdates();
    // The settings and maintenance windows of the main window's commands.
    InstallProgramSettings();
    // The directory commands open the directory windows.
    InstallDirectories();
    // The handler of unhandled exceptions words its reports with the exchange's texts.
    installAdapter<TExchangeErrorReports>(&SetErrorReports);
    // Received lists of sent documents are checked by the document manager.
    InstallReportDocumentListsPort();
    // The requests to the depository (a missing package's repeat among them) go over the exchange.
    InstallDepositoryRequestsPort();
    installAdapter<TJournalSystemMessages>(&SetSystemMessages);
    installAdapter<TDocumentSystemMessages>(&SetSystemMessageJournal);
    // Orders the exchange takes in get their list columns from the per-type fillers.
    installAdapter<TOrderListFieldsOfFillers>(&SetOrderListFields);
    // A new order 63 takes its account and security from the owner lists' corporate actions.
    InstallCorpActionLookups();
    // Owner questionnaires look up holders, check uniqueness and show the issuer's frame through the owner lists.
    InstallOwnerDirectory();
    // Copying, moving and erasing documents carry their owner lists through the owner-list model.
    InstallOwnerLists();
    // Print forms are previewed, printed and saved by the XML documents' preview.
    InstallHtmlPreviewPorts();
    installAdapter<TPrintFormHtmlPreview>(&SetHtmlPreview);
    // The counterparty transfers show their linked sale agreement in the transit pages' history window.
    installAdapter<TTranzitAgreementHistoryWindow>(&SetTranzitAgreementHistory);
    // Received reports open in their views, and their print forms show the report's tables.
    InstallReportViewsPort();
    // Print forms date the second part of a deal on the next weekday.
    installAdapter<TWeekdayCalendar>(&SetWorkingDays);
    // Documents open, are checked and saved in the edit window, over the registered pages.
    InstallEditingPorts();
    RegisterOrderAccountPages();
    RegisterOrderOperationPages();
    RegisterCorporateActionPages();
    RegisterTranzitPages();
    RegisterOwnerListPages();
    // The edit window binds its tool bars to the main window's document actions and copies its directory menu.
    installAdapter<TMainWindowEditActions>(&SetMainWindowActions);
    // A new database gets its initial tables before anybody logs in to it.
    SetInitialDatabaseCreator([](const QSqlDatabase& db) { return CreateInitialDatabase(db); });
}

} // namespace

void InstallProgram()
{
    static std::once_flag once;
    std::call_once(once, installOnce);
}

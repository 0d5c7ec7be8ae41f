/*
 * Holds a hand-written table of ports and a way to ask, port by port, whether an implementation is
 * in place. ZELT_PORT makes each row, joining descriptive texts to a check function instantiated
 * from IsInstalled for that interface and setter. PortInventory builds the table on its first call
 * and hands out the same one afterwards. Building it touches no port: a port is looked at only
 * when a caller runs the check stored in its row, so the answer holds for the moment of that call,
 * not for the moment the table was made.
 */
#include "program/PortInventory.h"

#include "crypto/ports/CryptoWindows.h"
#include "documents/ports/AgreementOrders.h"
#include "documents/ports/AppFlasher.h"
#include "documents/ports/AttorneyOrders.h"
#include "documents/ports/ChooseOneOf.h"
#include "documents/ports/CorpActionLookups.h"
#include "documents/ports/CrediDealOrders.h"
#include "documents/ports/CryptoManager.h"
#include "documents/ports/DepositoryRequests.h"
#include "documents/ports/DesktopOpener.h"
#include "documents/ports/DocExporters.h"
#include "documents/ports/DocImportServices.h"
#include "documents/ports/DocLoader.h"
#include "documents/ports/DocViewHost.h"
#include "documents/ports/DocumentWriter.h"
#include "documents/ports/EditOrderRuler.h"
#include "documents/ports/FileDialogs.h"
#include "documents/ports/FileReceiver.h"
#include "documents/ports/ImportFromRTS.h"
#include "documents/ports/ListMismatchQuestion.h"
#include "documents/ports/MainWindow.h"
#include "documents/ports/NewDocDialogs.h"
#include "documents/ports/OrderEditorFactory.h"
#include "documents/ports/OrderSenders.h"
#include "documents/ports/OwnerLists.h"
#include "documents/ports/ProgressDisplay.h"
#include "documents/ports/RegistrarDocErrors.h"
#include "documents/ports/ReportViews.h"
#include "documents/ports/RepozitProcessor.h"
#include "documents/ports/SystemMessageJournal.h"
#include "documents/ports/TranzitProcessor.h"
#include "documents/ports/UnloaderRegistry.h"
#include "documents/ports/WordProcessor.h"
#include "documents/ports/WorkingDays.h"
#include "documents/ports/XSDContainer.h"
#include "documents/ports/XmlPreviews.h"
#include "documents/ports/XsdFileCheck.h"
#include "editing/ports/MainWindowActions.h"
#include "editing/ports/OpenDocParams.h"
#include "editing/ports/OwnerDirectory.h"
#include "editing/ports/TranzitAgreementHistory.h"
#include "exchange/ports/ActionLog.h"
#include "exchange/ports/Importers.h"
#include "exchange/ports/OrderListFields.h"
#include "exchange/ports/ReportDocumentLists.h"
#include "exchange/ports/SystemMessages.h"
#include "mainwindow/ports/CryptoCommands.h"
#include "mainwindow/ports/Directories.h"
#include "mainwindow/ports/ErrorReports.h"
#include "mainwindow/ports/ExchangeCommands.h"
#include "mainwindow/ports/ExchangeModes.h"
#include "mainwindow/ports/HtmlPreview.h"
#include "mainwindow/ports/OnlineInformation.h"
#include "mainwindow/ports/ProgramSettings.h"

namespace {

// A port is installed when its setter hands back an implementation; what it
// handed back goes back at once.
template <class I, I* (*Set)(I*)>
bool IsInstalled()
{
    // The port is read by exchange: setting null returns the pointer that was there. With an
    // adapter at address A installed, this yields A and leaves the port empty until the next line.
    // Code on another thread that asks for the port in between would find nothing, so run the
    // checks at a time when the ports are not in use.
    I* installed = Set(nullptr);
    // Puts the same pointer back, so the check leaves the port as it found it and can be repeated.
    // Without this line the check would itself uninstall the port, and a second run would report
    // false for a port that had been filled. The pointer this call returns is the null set just
    // above, so it is dropped.
    Set(installed);
    // The pointer is only compared, not followed. True therefore says that something is set, not
    // which implementation it is: a replacement put in by a test counts as much as the program's
    // own adapter.
    return installed != nullptr;
}

// Builds one row. The interface name becomes text through #Interface, so it cannot drift from the
// type the check uses, while the header path and the other texts are typed by hand and not
// compared with the includes. The setter is a template argument, so a setter that does not take
// and return Interface* fails to compile. The row of IAppFlasher ends in TPortFiller::Program,
// "core windows: the flasher", "", &IsInstalled<IAppFlasher, &SetAppFlasher>. That last value is
// the function's address, not its result; nothing is called here.
#define ZELT_PORT(Interface, Setter, header, filler, subsystem, missing)                                            \
    TPortEntry { #Interface, header, TPortFiller::filler, subsystem, missing, &IsInstalled<Interface, &Setter> }

} // namespace

// The table is kept by hand: a new port needs its header among the includes, for the interface and
// setter to be known, and a row here. A port left out raises no error in this code; it is simply
// not listed. Rows are grouped by the directory of the port's header and follow the order of the
// includes. The filler named in a row is a fixed label and is not derived from the check, so the
// two can differ, for example when a check runs before the program has installed its adapters.
const std::vector<TPortEntry>& PortInventory()
{
    // Built on the first call; the language makes this initialisation happen once even when
    // several threads arrive together. The rows go through an initializer list and are copied into
    // the vector, so TPortEntry has to stay copyable. Each check needs no captured data, since its
    // interface and setter are part of the function's type arguments, and a plain function address
    // is enough.
    static const std::vector<TPortEntry> entries = {
        ZELT_PORT(ICryptoWindows, SetCryptoWindows, "crypto/ports/CryptoWindows.h", Program, "crypto: its windows", ""),

        ZELT_PORT(IAgreementOrders, SetAgreementOrders, "documents/ports/AgreementOrders.h", Program,
                  "import: orders from agreements", ""),
        ZELT_PORT(IAppFlasher, SetAppFlasher, "documents/ports/AppFlasher.h", Program, "core windows: the flasher", ""),
        ZELT_PORT(IAttorneyOrders, SetAttorneyOrders, "documents/ports/AttorneyOrders.h", Program,
                  "exchange: orders through an attorney", ""),
        ZELT_PORT(IChooseOneOf, SetChooseOneOf, "documents/ports/ChooseOneOf.h", Program,
                  "document windows: the one-of-several choice", ""),
        ZELT_PORT(ICorpActionLookups, SetCorpActionLookups, "documents/ports/CorpActionLookups.h", Program,
                  "owner lists: the corporate-action lookups", ""),
        ZELT_PORT(ICrediDealOrders, SetCrediDealOrders, "documents/ports/CrediDealOrders.h", Program,
                  "transit: credit deals", ""),
        ZELT_PORT(ICryptoManager, SetCryptoManager, "documents/ports/CryptoManager.h", Program, "crypto: the facade", ""),
        ZELT_PORT(IDepositoryRequests, SetDepositoryRequests, "documents/ports/DepositoryRequests.h", Program,
                  "exchange: requests to the depository", ""),
        ZELT_PORT(IDesktopOpener, SetDesktopOpener, "documents/ports/DesktopOpener.h", Program,
                  "program: the desktop's programs", ""),
        ZELT_PORT(IDocExporters, SetDocExporters, "documents/ports/DocExporters.h", Program, "exchange: the exporters", ""),
        ZELT_PORT(IDocImportServices, SetDocImportServices, "documents/ports/DocImportServices.h", Program,
                  "import: manual conversions", ""),
        ZELT_PORT(IDocLoader, SetDocLoader, "documents/ports/DocLoader.h", Program, "XML documents: the loader", ""),
        ZELT_PORT(IDocViewHost, SetDocViewHost, "documents/ports/DocViewHost.h", MainWindow, "main window: the view host",
                  ""),
        ZELT_PORT(IDocumentWriter, SetDocumentWriter, "documents/ports/DocumentWriter.h", Program,
                  "XML documents: the writer", ""),
        ZELT_PORT(IEditOrderRuler, SetEditOrderRuler, "documents/ports/EditOrderRuler.h", Program,
                  "editing: the document edit window", ""),
        ZELT_PORT(IFileDialogs, SetFileDialogs, "documents/ports/FileDialogs.h", Program,
                  "main window: the desktop's file dialogs", ""),
        ZELT_PORT(IFileReceiver, SetFileReceiver, "documents/ports/FileReceiver.h", Program,
                  "exchange: the single-file receiver", ""),
        ZELT_PORT(IImportFromRTS, SetImportFromRTS, "documents/ports/ImportFromRTS.h", Program,
                  "import: orders from another trading system", ""),
        ZELT_PORT(IListMismatchQuestion, SetListMismatchQuestion, "documents/ports/ListMismatchQuestion.h", Program,
                  "document windows: the list mismatch question", ""),
        ZELT_PORT(IMainWindow, SetMainWindow, "documents/ports/MainWindow.h", MainWindow, "main window", ""),
        ZELT_PORT(INewDocDialogs, SetNewDocDialogs, "documents/ports/NewDocDialogs.h", MainWindow,
                  "main window: the new-document dialogs",
                  "creating new transit documents"),
        ZELT_PORT(IOrderEditorFactory, SetOrderEditorFactory, "documents/ports/OrderEditorFactory.h", Program,
                  "editing: the registry of order pages", ""),
        ZELT_PORT(IOrderSenders, SetOrderSenders, "documents/ports/OrderSenders.h", Program, "exchange: the send run", ""),
        ZELT_PORT(IOwnerLists, SetOwnerLists, "documents/ports/OwnerLists.h", Program,
                  "owner lists: the owner-list model", ""),
        ZELT_PORT(IProgressDisplay, SetProgressDisplay, "documents/ports/ProgressDisplay.h", Program,
                  "core windows: the progress window", ""),
        ZELT_PORT(IRegistrarDocErrors, SetRegistrarDocErrors, "documents/ports/RegistrarDocErrors.h", Program,
                  "editing: the check results of registrar documents", ""),
        ZELT_PORT(IReportViews, SetReportViews, "documents/ports/ReportViews.h", Program,
                  "reports: the report views (TReportViewsPort)", ""),
        ZELT_PORT(IRepozitProcessor, SetRepozitProcessor, "documents/ports/RepozitProcessor.h", NotBuilt,
                  "trade repository", "signing, taking back and sending trade-repository documents"),
        ZELT_PORT(ISystemMessageJournal, SetSystemMessageJournal, "documents/ports/SystemMessageJournal.h", Program,
                  "main window: the system messages", ""),
        ZELT_PORT(ITranzitProcessor, SetTranzitProcessor, "documents/ports/TranzitProcessor.h", Program,
                  "transit: the transit document processor", ""),
        ZELT_PORT(IUnloaderRegistry, SetUnloaderRegistry, "documents/ports/UnloaderRegistry.h", Program,
                  "format converters: the registry", ""),
        ZELT_PORT(IWordProcessor, SetWordProcessor, "documents/ports/WordProcessor.h", Program,
                  "main window: the word processor's stand-in", ""),
        ZELT_PORT(IWorkingDays, SetWorkingDays, "documents/ports/WorkingDays.h", Program, "transit: working days", ""),
        ZELT_PORT(IXSDContainer, SetXSDContainer, "documents/ports/XSDContainer.h", Program,
                  "format converters: the schema container", ""),
        ZELT_PORT(IXmlPreviews, SetXmlPreviews, "documents/ports/XmlPreviews.h", Program, "XML preview", ""),
        ZELT_PORT(IXsdFileCheck, SetXsdFileCheck, "documents/ports/XsdFileCheck.h", Program,
                  "XML documents: the schema check", ""),

        ZELT_PORT(IMainWindowActions, SetMainWindowActions, "editing/ports/MainWindowActions.h", Program,
                  "main window: its document actions and directory menu", ""),
        ZELT_PORT(IOpenDocParams, SetOpenDocParams, "editing/ports/OpenDocParams.h", Program,
                  "editing: the document edit window", ""),
        ZELT_PORT(IOwnerDirectory, SetOwnerDirectory, "editing/ports/OwnerDirectory.h", Program,
                  "owner lists: holders, uniqueness and the issuer's frame of the owner questionnaires", ""),
        ZELT_PORT(ITranzitAgreementHistory, SetTranzitAgreementHistory, "editing/ports/TranzitAgreementHistory.h",
                  Program, "transit pages: the sale agreement's history window", ""),

        ZELT_PORT(IActionLog, SetActionLog, "exchange/ports/ActionLog.h", Program, "editing: the action protocol window",
                  ""),
        ZELT_PORT(IImporterRegistry, SetImporterRegistry, "exchange/ports/Importers.h", Program,
                  "import: the importer registry", ""),
        ZELT_PORT(IOrderListFields, SetOrderListFields, "exchange/ports/OrderListFields.h", Program,
                  "document model: the list-column fillers", ""),
        ZELT_PORT(IReportDocumentLists, SetReportDocumentLists, "exchange/ports/ReportDocumentLists.h", Program,
                  "document manager: the check of sent-document lists", ""),
        ZELT_PORT(ISystemMessages, SetSystemMessages, "exchange/ports/SystemMessages.h", Program,
                  "main window: the system messages", ""),

        ZELT_PORT(ICryptoCommands, SetCryptoCommands, "mainwindow/ports/CryptoCommands.h", Program,
                  "crypto: the facade's commands", ""),
        ZELT_PORT(IDirectories, SetDirectories, "mainwindow/ports/Directories.h", Program,
                  "directories: the directory windows", ""),
        ZELT_PORT(IErrorReports, SetErrorReports, "mainwindow/ports/ErrorReports.h", Program,
                  "exchange: the texts of the error reports", ""),
        ZELT_PORT(IExchangeCommands, SetExchangeCommands, "mainwindow/ports/ExchangeCommands.h", Program,
                  "exchange: receiving; the modes and requests; the delivery confirmations", ""),
        ZELT_PORT(IExchangeModes, SetExchangeModes, "mainwindow/ports/ExchangeModes.h", Program, "exchange: the modes", ""),
        ZELT_PORT(IHtmlPreview, SetHtmlPreview, "mainwindow/ports/HtmlPreview.h", Program, "XML preview", ""),
        ZELT_PORT(IOnlineInformation, SetOnlineInformation, "mainwindow/ports/OnlineInformation.h", Program,
                  "exchange: the web service's online information", ""),
        ZELT_PORT(IProgramSettings, SetProgramSettings, "mainwindow/ports/ProgramSettings.h", Program,
                  "main window: the settings and maintenance windows", ""),
    };
    // Returns the one table by reference, without copying. The vector is const and does not grow
    // or move, so callers may keep the reference, or pointers to single rows, until the static
    // objects are destroyed at program exit.
    return entries;
}

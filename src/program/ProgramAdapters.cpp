#include "program/ProgramAdapters.h"

#include "core/Exceptions.h"
#include "core/log/ZeltLogFile.h"
#include "coreui/AppFlasherU.h"
#include "coreui/Progress.h"
#include "coreui/ShellOpen.h"
#include "crypto/CryptoManager.h"
#include "documents/orderlist/ProxyQuery.h"
#include "exchange/OperModeUtils.h"
#include "exchange/background/ErrorReportTexts.h"
#include "exchange/background/OnlineMonitor.h"
#include "exchange/background/RequestFiles.h"
#include "exchange/receivers/DocReceivers.h"
#include "exchange/windows/AutoExportImportForm.h"
#include "exchange/windows/ConfirmViewForm.h"
#include "mainwindow/messages/SystemMessageUtils.h"
#include "xml/preview/PreviewEntries.h"

#include <QApplication>
#include <QMainWindow>

void TShellDesktopOpener::Open(const QString& fileName)
{
    ShellOpenDocument(fileName);
}

void TWidgetProgressDisplay::ShowProgress(int percent, const QString& text, bool modal)
{
    ::ShowProgress(percent, text, modal);
}

void TWidgetProgressDisplay::HideProgress()
{
    ::HideProgress();
}

void TWindowAppFlasher::StartAppFlasher(bool beep)
{
    ::StartAppFlasher(beep);
}

void TWindowAppFlasher::StopAppFlasher()
{
    ::StopAppFlasher();
}

// Both subsystems name the modes in the same order.
static_assert(int(TZeltOperMode::omUser) == int(TExchangeOperMode::omUser)
              && int(TZeltOperMode::omAutoIE) == int(TExchangeOperMode::omAutoIE)
              && int(TZeltOperMode::omOnline) == int(TExchangeOperMode::omOnline));

TExchangeOperMode TExchangeSubsystemModes::GetOperMode()
{
    return TExchangeOperMode(int(::GetOperMode()));
}

bool TExchangeSubsystemModes::CheckOperMode(TExchangeOperMode required)
{
    return ::CheckOperMode(TZeltOperMode(int(required)));
}

void TExchangeSubsystemCommands::ReceiveDocs()
{
    ReceiveDocsOverExchangeMethod();
}

void TExchangeSubsystemCommands::ShowAutoExportImportForm()
{
    // Opened from the main window's menu or the settings window: the active
    // window owns it, else the program's main window.
    QWidget* owner = QApplication::activeWindow();
    if (!owner)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(w) && w->isVisible()) {
                owner = w;
                break;
            }
    ::ShowAutoExportImportForm(owner);
}

void TExchangeSubsystemCommands::ShowDeliveryConfirmations()
{
    TConfirmViewForm::ShowConfirms(QApplication::activeWindow());
}

void TExchangeSubsystemCommands::SendOrderStateRequest()
{
    SendDepositoryRequest(TZeltRequestType::zrtOrderState);
}

void TExchangeSubsystemCommands::StartStopOnlineMode()
{
    ToggleOnlineExchange();
}

bool TExchangeSubsystemCommands::OnlineMonitorActive()
{
    return OnlineMonitorExists() && GetOnlineMonitor().Active();
}

void TExchangeSubsystemCommands::StopOnlineExchange()
{
    // Closing the window makes no monitor (it would read the settings) only to stop it.
    if (OnlineMonitorExists())
        ::StopOnlineExchange();
}

void TExchangeSubsystemCommands::AutoStartOnlineModeAtLogin()
{
    ::AutoStartOnlineModeAtLogin();
}

QString TExchangeErrorReports::FormatExceptionForReport(const std::exception& e)
{
    return ::FormatExceptionForReport(e);
}

bool TExchangeErrorReports::ShouldReportException(const std::exception& e)
{
    return ::ShouldReportException(e);
}

QString TExchangeErrorReports::FormatInternalErrorReport(const QString& text)
{
    return ::FormatInternalErrorReport(text);
}

bool TFacadeCryptoCommands::MCSFound()
{
    return TCryptoManager::Instance().MCSFound();
}

void TFacadeCryptoCommands::FireMCS()
{
    TCryptoManager::Instance().FireMCS();
}

bool TFacadeCryptoCommands::EditParams()
{
    return TCryptoManager::Instance().EditParams();
}

void TJournalSystemMessages::AddMessage(const QString& text)
{
    AddSystemMessage(text, smtMessage, -1, QString(), smfText);
}

void TJournalSystemMessages::AddTypedMessage(const QString& text, TSystemMessageType type)
{
    AddSystemMessage(text, type, -1, QString(), smfText);
}

void TDocumentSystemMessages::AddSystemMessage(const QString& description, TSystemMessageType type, bool html)
{
    ::AddSystemMessage(description, type, -1, QString(), html ? smfHtml : smfText);
}

void TOrderListFieldsOfFillers::FillFields(int docId)
{
    FillOrderListFields(docId);
}

void TPrintFormHtmlPreview::ShowHTMLFilePreview(const QString& fileName)
{
    ::ShowHTMLFilePreview(fileName, true);
}

void TPrintFormHtmlPreview::ShowXMLPreview(const QString& sourceFile, const QString& xslFile, const QString& footer)
{
    ::ShowHTMLPreview(sourceFile, xslFile, true, {}, footer);
}

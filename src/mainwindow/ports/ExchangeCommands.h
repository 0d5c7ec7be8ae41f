#pragma once

// The exchange runs and the background mode as the main window's commands and
// its start and close use them. The exchange subsystem installs them at start.
// Until then the commands fail naming what is missing; the questions about the
// background mode answer truthfully that none runs, so that the window opens
// and closes without it.
class IExchangeCommands
{
public:
    virtual ~IExchangeCommands() = default;
    // The receiver registered for the setting ExchangeMethod receives and
    // imports the waiting packages.
    virtual void ReceiveDocs() = 0;
    // Shows the automatic export and import window modally; it runs that mode.
    virtual void ShowAutoExportImportForm() = 0;
    // Makes the order-state request and sends it over the current channel.
    virtual void SendOrderStateRequest() = 0;
    // Stops the background mode when its monitor is active, otherwise starts it
    // (asking first when it is set to start elsewhere or for another user).
    virtual void StartStopOnlineMode() = 0;
    // True when the background-mode monitor exists and is active.
    virtual bool OnlineMonitorActive() = 0;
    // Stops the background mode; nothing when it does not run.
    virtual void StopOnlineExchange() = 0;
    // With mode ONLINE set to start automatically for this user on this
    // computer, asks and starts the background mode.
    virtual void AutoStartOnlineModeAtLogin() = 0;
    // Shows the delivery confirmations the depository sent, modally.
    virtual void ShowDeliveryConfirmations() = 0;
};

// The installed commands, or the stand-in.
IExchangeCommands& ExchangeCommands();
// Installs the commands (null: none) and returns the ones installed before.
// The caller keeps ownership and keeps them alive while they are installed.
IExchangeCommands* SetExchangeCommands(IExchangeCommands* commands);

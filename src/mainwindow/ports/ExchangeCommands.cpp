#include "mainwindow/ports/ExchangeCommands.h"

#include "core/Exceptions.h"
#include "core/log/ZeltLogFile.h"
#include "documents/ports/PortSlot.h"

namespace {

// Shared by the exception and the log line; both decode it with fromUtf8, so the bytes must remain
// UTF-8.
const char kMissing[] = "Каналы обмена и фоновый режим (подсистема обмена с депозитарием) не подключены к программе";

class MissingExchangeCommands final : public IExchangeCommands
{
public:
    void ReceiveDocs() override { Missing(); }
    void ShowAutoExportImportForm() override { Missing(); }
    void SendOrderStateRequest() override { Missing(); }
    void StartStopOnlineMode() override { Missing(); }
    void ShowDeliveryConfirmations() override { Missing(); }
    // Without the subsystem no monitor can exist.
    bool OnlineMonitorActive() override { return false; }
    // Stopping what does not run counts as done; throwing here would disturb closing.
    void StopOnlineExchange() override {}
    // Nothing can be started; the log says why.
    void AutoStartOnlineModeAtLogin() override
    {
        // Logged rather than thrown, so that login goes on.
        LogMsg(QString::fromUtf8(kMissing) + QStringLiteral(": автоматический запуск фонового режима не выполняется"));
    }

private:
    [[noreturn]] static void Missing() { throw Exception(QString::fromUtf8(kMissing)); }
};

MissingExchangeCommands gMissing_ExchangeCommands;
TPortSlot<IExchangeCommands> gSlot_ExchangeCommands(gMissing_ExchangeCommands);

} // namespace

IExchangeCommands& ExchangeCommands()
{
    return gSlot_ExchangeCommands.Get();
}

IExchangeCommands* SetExchangeCommands(IExchangeCommands* commands)
{
    return gSlot_ExchangeCommands.Set(commands);
}

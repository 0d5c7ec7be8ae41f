#include "exchange/ports/ActionLog.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

// SetActionLogQuiet is not overridden: it stays the base's no-op and works before a window is
// installed.
class MissingActionLog final : public IActionLog
{
public:
    void AddToActionLog(const QString&, bool) override { Missing(); }
    void ClearActionLog() override { Missing(); }
    void CloseActionLog() override { Missing(); }
    QStringList GetActionLogLines() override { Missing(); }
    int ShowExtMessage(const QString&, const QString&, int, bool, bool) override { Missing(); }

private:
    // noreturn lets overrides with a result, such as ShowExtMessage, do without a return
    // statement.
    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Окно «Протокол действий» (TLogViewerForm) не подключено к программе"));
    }
};

MissingActionLog gMissing;
TPortSlot<IActionLog> gSlot(gMissing);

} // namespace

IActionLog& ActionLog()
{
    return gSlot.Get();
}

IActionLog* SetActionLog(IActionLog* log)
{
    return gSlot.Set(log);
}

#include "exchange/windows/ExchangeWindows.h"

#include "core/log/ZeltLogFile.h"
#include "editing/ExtDialog.h"
#include "editing/LogViewer.h"
#include "exchange/ports/ActionLog.h"

#include <QCoreApplication>
#include <QThread>

namespace {

bool OnMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

class TWidgetActionLog final : public IActionLog
{
public:
    void AddToActionLog(const QString& line, bool showWindow) override
    {
        if (!OnMainThread()) {
            LogMsg(line);
            return;
        }
        SetActionLogShowWindow(showWindow);
        ::AddToActionLog(line);
    }
    void ClearActionLog() override
    {
        if (OnMainThread())
            ::ClearActionLog();
    }
    void CloseActionLog() override
    {
        if (OnMainThread())
            ::CloseActionLog();
    }
    QStringList GetActionLogLines() override { return OnMainThread() ? ::GetActionLogLines() : QStringList(); }
    int ShowExtMessage(const QString& message, const QString& details, int flags, bool cancelEnabled,
                       bool showDetails) override
    {
        // A worker thread has no one to answer: the first button's answer.
        if (!OnMainThread())
            return 1;
        return ::ShowExtMessage(message, details, flags, cancelEnabled, showDetails);
    }
};

} // namespace

void InstallExchangeWindows()
{
    static TWidgetActionLog actionLog;
    SetActionLog(&actionLog);
}

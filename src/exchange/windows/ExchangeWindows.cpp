#include "exchange/windows/ExchangeWindows.h"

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
    // The protocol itself keeps its window on the main thread: a worker's
    // line reaches the program log at once and the window later, or only the
    // log while the online mode runs.
    void AddToActionLog(const QString& line, bool showWindow) override
    {
        SetActionLogShowWindow(showWindow);
        ::AddToActionLog(line);
    }
    void ClearActionLog() override { ::ClearActionLog(); }
    void CloseActionLog() override { ::CloseActionLog(); }
    QStringList GetActionLogLines() override { return ::GetActionLogLines(); }
    void SetActionLogQuiet(bool quiet) override { SetOnlineModeActive(quiet); }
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

/*
 * Holds one handler for the whole process; exceptions caught by RunGuarded reach it through
 * HandleUnhandledException, or go to ReportException while it is empty.
 */
#include "mainwindow/UnhandledExceptions.h"

#include "core/data/DataSet.h"
#include "coreui/ZeltStartup.h"

namespace {

TExceptionHandler& Installed()
{
    static TExceptionHandler handler;
    return handler;
}

} // namespace

TExceptionHandler SetUnhandledExceptionHandler(TExceptionHandler handler)
{
    // After the swap the parameter holds the previous handler, which the caller can reinstall
    // later.
    std::swap(Installed(), handler);
    return handler;
}

void HandleUnhandledException(const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e))
        return;
    if (const TExceptionHandler& handler = Installed())
        handler(e);
    else
        ReportException(e);
}

void RunGuarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        HandleUnhandledException(e);
    }
}

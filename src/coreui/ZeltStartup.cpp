#include "coreui/ZeltStartup.h"

#include "core/data/DU.h"
#include "core/startup/Dm.h"
#include "core/Exceptions.h"
#include "core/data/KVBADOQuery.h"
#include "core/startup/Login.h"
#include "core/log/LogUtil.h"
#include "core/settings/ParamStores.h"
#include "core/Singleton.h"
#include "core/log/ZeltLogFile.h"
#include "core/data/ZeltTrans.h"
#include "coreui/DBLoginForm.h"
#include "coreui/Progress.h"
#include "coreui/ShellOpen.h"
#include "coreui/WidgetMessageService.h"

QString ZeltApplicationTitle()
{
    return QStringLiteral("ПО \"Талв\"");
}

void InstallWidgetServices()
{
    static TWidgetMessageService service;
    SetMessageService(&service);
    static TWidgetProgressService progress;
    SetProgressService(&progress);
    InstallDBLoginDialog();
}

void ReportException(const std::exception& e)
{
    const auto* ex = dynamic_cast<const Exception*>(&e);
    const QString text = ex ? ex->message() : QString::fromLocal8Bit(e.what());
    if (dynamic_cast<const EAbort*>(&e))
        return; // the operation was ended silently on purpose
    LogMsg(QStringLiteral("%1: %2").arg(ExceptionClassName(e), text));
    if (IsExpectedException(e))
        MsgInfo(text);
    else
        MsgBox(text, nullptr, MB_ICONSTOP);
}

TZeltStartup::TZeltStartup(TStartupOptions options)
    : m_options(std::move(options))
{
}

int TZeltStartup::Run()
{
    SetAutomationStart(IsAutomationStartArgument(m_options.arguments));
    SetApplicationTitle(ZeltApplicationTitle());
    InitProfilePaths(m_options.exeFileName);
    InstallTraceToThreadLog();

    int exitCode = 0;
    {
        auto du = std::make_unique<TDU>();
        DU = du.get();
        du->CreateDBObjects();

        std::unique_ptr<TDm> dm = m_options.createDm ? m_options.createDm() : std::make_unique<TDm>();
        dm->SetCommandLine(m_options.arguments);
        if (m_options.prepareDatabase)
            dm->SetDatabasePreparer(m_options.prepareDatabase);
        try {
            dm->DataModuleCreate();
        } catch (const std::exception& e) {
            ReportException(e);
        }

        if (dm->Connected()) {
            LogMsg(QStringLiteral("Start-up: connected to the database, the main window opens"));
            m_mainWindowRan = true;
            try {
                if (m_options.runMainWindow)
                    exitCode = m_options.runMainWindow();
            } catch (const std::exception& e) {
                ReportException(e);
            }
        } else {
            LogMsg(QStringLiteral("Start-up: not connected to the database, the data-link file is offered: ")
                   + GetUdlFileName());
            OpenDataLinkFile();
        }

        // The last made goes first: the main window (gone already), Dm, then DU.
        dm.reset();
        FreeThreadTransaction();
        TKVBADOQuery::FinishThreadSqlLog();
        du.reset();
    }
    RemoveTraceToThreadLog();
    TSingleton::ReleaseAll();
    return exitCode;
}

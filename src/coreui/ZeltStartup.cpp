/*
 * Runs the workstation program from its first settings to the final cleanup, and supplies the
 * error display and message services it uses. Run builds the data utility module, then the main
 * data module, and lets the connection state after DataModuleCreate choose between the main window
 * and the data-link file. A standard exception from DataModuleCreate or the main window goes to
 * ReportException, and the run still reaches the common teardown. Run does not call
 * InstallWidgetServices itself.
 */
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

QString DataLinkFileByHand(const QString& fileName, const QString& reason)
{
    // Both values go into one arg call, so a percent sign with a digit in the file name is not
    // taken for a placeholder.
    return QStringLiteral("Файл параметров подключения к базе данных открыть не удалось: %1\r%2\r\r"
                          "Откройте его в текстовом редакторе. Его последняя строка — параметры подключения через "
                          "«;»: Data Source — папка сокета или узел сервера PostgreSQL, Port — его порт, "
                          "Initial Catalog — база данных, User ID — роль; с Integrated Security=SSPI программа входит "
                          "под именем пользователя системы, без него спрашивает имя и пароль. Исправьте их и "
                          "запустите программу снова.")
        .arg(fileName, reason.trimmed());
}

void InstallWidgetServices()
{
    // Static because the setter is given a bare address: the object has to outlive this function.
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
    // Tested before LogMsg, so an EAbort is neither logged nor shown.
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
        // DU gets the bare address; ownership stays with du, which is freed last of the two
        // modules.
        DU = du.get();
        du->CreateDBObjects();

        std::unique_ptr<TDm> dm = m_options.createDm ? m_options.createDm() : std::make_unique<TDm>();
        dm->SetCommandLine(m_options.arguments);
        if (m_options.prepareDatabase)
            dm->SetDatabasePreparer(m_options.prepareDatabase);
        // A failure here does not end the run by itself: if the connection is open despite it, the
        // main window still opens.
        try {
            dm->DataModuleCreate();
        } catch (const std::exception& e) {
            ReportException(e);
        }

        if (dm->Connected()) {
            LogMsg(QStringLiteral("Start-up: connected to the database, the main window opens"));
            // Set before the call, so it is true even when the window raises or no runMainWindow
            // was given; exitCode then stays 0.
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
            QString error;
            if (!OpenDataLinkFile(&error))
                LogMsgInfo(DataLinkFileByHand(GetUdlFileName(), error));
            // Whoever started the program learns that it did not start its work.
            exitCode = 1;
        }

        // The last made goes first: the main window (gone already), Dm, then DU.
        dm.reset();
        FreeThreadTransaction();
        TKVBADOQuery::FinishThreadSqlLog();
        du.reset();
    }
    // Comes after the block has ended, so the teardown of both modules still runs with the trace
    // installed.
    RemoveTraceToThreadLog();
    TSingleton::ReleaseAll();
    return exitCode;
}

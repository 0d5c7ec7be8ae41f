// The main window's commands that open the settings and maintenance windows
// (handlers of the action table). The windows lie above the main window and
// are reached through the program settings port.
#include "mainwindow/actions/MainCommands.h"

#include "mainwindow/MainForm.h"
#include "mainwindow/actions/CommandHost.h"
#include "mainwindow/doclist/UnreadCounter.h"
#include "mainwindow/ports/ProgramSettings.h"

void TMainCommands::acProgramPropsExecute(int)
{
    // The count reads the settings the dialog may change.
    StopUnreadCountThread();
    if (ProgramSettings().EditProgramSettings() && frmMain)
        frmMain->UpdateCaption();
    AfterAction(true, true);
}

void TMainCommands::acKVBDeliveryExecute(int)
{
    ProgramSettings().ShowGlobalProps(kSettingsPageMaskInputOutput, kSettingsPageInputOutput, false);
    AfterAction(true, true);
}

void TMainCommands::acCompactDatabaseExecute(int)
{
    // Nothing of the list may query the database while it is transferred or
    // shrunk; a failure of the window ends the command, which starts them again.
    StopUnreadCountThread();
    m_host.StartRefreshListTimer(false);
    ProgramSettings().ShowDatabaseDialog();
    // As when the list is shown: its colours, its list and its timers anew.
    if (frmMain)
        frmMain->LoadColors();
    AfterAction(true, true);
}

void TMainCommands::acShowCryptoSessionsExecute(int)
{
    ProgramSettings().ShowCryptoSessions();
    AfterAction(true, true);
}

void TMainCommands::acHelpAboutExecute(int)
{
    ProgramSettings().ShowAbout();
    AfterAction(true, true);
}

void TMainCommands::acSendSupportInfoExecute(int)
{
    ProgramSettings().ShowSupportSummary();
    AfterAction(true, true);
}

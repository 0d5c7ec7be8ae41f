// The main window's command that opens the list of received directory updates.
#include "mainwindow/actions/MainCommands.h"

#include "mainwindow/actions/CommandHost.h"

void TMainCommands::acUpdateDictionariesExecute(int)
{
    m_host.ShowDictionaryUpdates();
    AfterAction(true, true);
}

// The main window's commands that open the online information windows; each
// needs the web channel.
#include "mainwindow/actions/MainCommands.h"

#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "mainwindow/online/GetDepoClients.h"
#include "mainwindow/online/InfoAsetsRepo.h"
#include "mainwindow/online/RemainsSecurity.h"

#include <QApplication>

namespace {

// Besides answering, it logs a warning when the channel is not set, so call it only when a command
// is really about to run.
bool WebChannelSet()
{
    // The comparison ignores case, so "WEB" passes as well as "web"; an empty setting does not.
    if (ParamStore()->GetPBNS(QStringLiteral("ExchangeMethod")).compare(QLatin1String("web"), Qt::CaseInsensitive) == 0)
        return true;
    LogMsgWarning(QStringLiteral("Параметр Web-канал должен быть установлен."));
    return false;
}

} // namespace

void TMainCommands::acSecurityRemainsExecute(int)
{
    // The order matters: when Require refuses, the channel is not looked at and its warning is not
    // logged.
    if (!Require(QStringLiteral("SHOWREST")) || !WebChannelSet())
        return;
    TfRemainsSecurity::Execute(QApplication::activeWindow());
}

void TMainCommands::acInfoAssetsRepoExecute(int)
{
    if (!Require(QStringLiteral("REPOARCHIVEINFO")) || !WebChannelSet())
        return;
    TFInfoAsetsRepo::Execute(QApplication::activeWindow());
}

void TMainCommands::acGetDepoClientsExecute(int)
{
    // Unlike the two commands above, this one makes no Require call; the channel setting is its
    // sole condition.
    if (!WebChannelSet())
        return;
    TfrmGetDepoClients::Execute(QApplication::activeWindow());
}

#include "mainwindow/lifecycle/ClosingRules.h"

bool ShouldTerminateOnClose(const QString& ownCode, bool onlineExchangeWasRunning)
{
    return onlineExchangeWasRunning && ownCode.contains(QLatin1String("MC00543"));
}

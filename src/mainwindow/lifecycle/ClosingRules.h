#pragma once

#include <QString>

// Whether closing the main window ends the process outright: for a
// participant whose own code contains "MC00543", when the background
// exchange was running as the close began.
bool ShouldTerminateOnClose(const QString& ownCode, bool onlineExchangeWasRunning);

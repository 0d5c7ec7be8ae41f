#pragma once

#include <QString>

// The exchange mode as the main window sees it: who drives the exchange with
// the depository on this database (stored in control SYS/OPERMODE as "USER",
// "AUTOIE", "ONLINE"). The exchange subsystem keeps its own type and maps it.
enum class TExchangeOperMode { omUser, omAutoIE, omOnline };

// What the main window asks of the exchange subsystem about the mode. The
// program installs the exchange subsystem's routines at start; until then
// every call fails naming what is missing.
class IExchangeModes
{
public:
    virtual ~IExchangeModes() = default;
    // The configured mode, read afresh.
    virtual TExchangeOperMode GetOperMode() = 0;
    // True when the configured mode is the one a command needs; otherwise the
    // user has been told which mode it needs, and the answer is false.
    virtual bool CheckOperMode(TExchangeOperMode required) = 0;
};

// The installed routines, or the stand-in that fails.
IExchangeModes& ExchangeModes();
// Installs the routines (null: none) and returns the ones installed before.
// The caller keeps ownership and keeps them alive while they are installed.
IExchangeModes* SetExchangeModes(IExchangeModes* modes);

#pragma once

#include "unloaders/UnloaderRegistration.h"

#include <QVector>

// The factories of the fixed-format repository message converters, in the
// order of their rows (30 to 39) in the program's unloader registry:
// MA_REG_REQUEST, REPO_REG_REQUEST, SWAPCURRENCY_REG_REQUEST,
// CLT_MA_TRADE_STATUS_ADVICE, MA_TRADE_STATEMENT_REQUEST, REPO_MOD_REQUEST,
// SWAPCURRENCY_MOD_REQUEST, CLEAR_OFF_MARKET, CONTRACT_INFORMATION_LIST and
// STATUS_ADVICE. A kind not built yet has none, and its row accepts nothing.
QVector<TUnloaderFactory> RpzUnloaderFactories();

// Gives the program's registry these factories under the hook
// "RegisterRpzUnloaders"; called once at start, before the registry is made.
void RegisterRpzUnloaders();

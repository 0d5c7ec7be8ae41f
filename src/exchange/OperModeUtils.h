#pragma once

#include <QString>

#include <array>

// The exchange mode: who drives the exchange with the depository on this
// database. One switch for every workstation of the participant, kept in the
// control row SYS/OPERMODE and read afresh on every call through the calling
// thread's data module.
enum class TZeltOperMode { omUser, omAutoIE, omOnline };

constexpr int kOperModeCount = 3;

// The stored codes ("USER", "AUTOIE", "ONLINE") and the names shown to the user, by ordinal.
extern const std::array<QString, kOperModeCount> ZeltOperModeCodes;
extern const std::array<QString, kOperModeCount> ZeltOperModeNames;

// The current mode. A missing row is created holding "USER"; an empty value
// reads as omUser; any other value than the three codes, letter case included,
// raises a plain Exception naming OPERMODE and the codes.
TZeltOperMode GetOperMode();
// Stores the mode's code (no description; nothing written when it is stored already).
void SetOperMode(TZeltOperMode mode);
// True when the current mode is the one the command needs; otherwise tells the
// user (logged) which mode the command needs and answers false.
bool CheckOperMode(TZeltOperMode required);

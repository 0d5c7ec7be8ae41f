#pragma once

#include "core/Clock.h"

class QDate;
class QDateTime;
class QTime;

// The deadlines of corporate actions arrive in the depository's time, a fixed
// UTC+3; the workstation shows and compares them in its own local time, the
// zone of the workstation's clock (Clock::timeZone()).

// The workstation's zone for the lifetime of a scope (tests).
using ScopedDeadlineZone = ScopedTimeZone;

// The local date and time (in the workstation's zone) of the moment that the
// depository writes as date and time. The result's time spec is the local
// zone's wall clock; only its date and time are meant to be read.
QDateTime DepositoryToLocalTime(const QDate& date, const QTime& time);

// Writes every corporate action's local deadline: cfinish_dat is the local
// date of finish_dat plus tfinish_da, ctfinish_da its local time "hh:mm:ss"
// (only where tfinish_da is given). Rows without finish_dat stay as they are.
// A finish time that cannot be read fails with "Не удалось прочитать время
// окончания приёма \"<text>\" корпоративного действия <id>".
void ConvertCorpActionDeadlines();

#pragma once

class QDate;
class QDateTime;
class QTime;
class QTimeZone;

// The deadlines of corporate actions arrive in the depository's time, a fixed
// UTC+3; the workstation shows and compares them in its own local time. The
// local zone is the system's unless another one is installed (tests install a
// zone of their own, so no result depends on the machine's zone).

// Installs the zone in which local deadlines are written (nullptr restores the
// system's zone); the caller keeps ownership.
void InstallDeadlineZone(const QTimeZone* zone);

// Installs a zone for the lifetime of a scope.
class ScopedDeadlineZone
{
public:
    explicit ScopedDeadlineZone(const QTimeZone& zone) { InstallDeadlineZone(&zone); }
    ~ScopedDeadlineZone() { InstallDeadlineZone(nullptr); }
    ScopedDeadlineZone(const ScopedDeadlineZone&) = delete;
    ScopedDeadlineZone& operator=(const ScopedDeadlineZone&) = delete;
};

// The local date and time (in the installed zone) of the moment that the
// depository writes as date and time. The result's time spec is the local
// zone's wall clock; only its date and time are meant to be read.
QDateTime DepositoryToLocalTime(const QDate& date, const QTime& time);

// Writes every corporate action's local deadline: cfinish_dat is the local
// date of finish_dat plus tfinish_da, ctfinish_da its local time "hh:mm:ss"
// (only where tfinish_da is given). Rows without finish_dat stay as they are.
// A finish time that cannot be read fails with "Не удалось прочитать время
// окончания приёма \"<text>\" корпоративного действия <id>".
void ConvertCorpActionDeadlines();

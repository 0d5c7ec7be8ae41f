#pragma once

#include <QDateTime>
#include <QString>

// The crash-report file named like the program with the extension ".elf" in
// the profile folder is deleted when it is older than one month (a folder of
// that name is removed as a folder).
void RemoveOldCrashReport(const QString& profileFolder, const QString& programName, const QDateTime& now);

#pragma once

#include <QString>

// Where the workstation is installed, as the updater finds it: the value "Path"
// of the key below under HKEY_LOCAL_MACHINE of the registry stand-in
// (core/settings/Registry.h). The workstation records its own folder there when
// it starts.

// "\Software\Microsoft\Windows\CurrentVersion\App Paths\zelt.exe"
QString ZeltAppPathKey();
// The recorded installation folder; empty when none is recorded.
QString ReadZeltAppPath();
// Records the folder unless it is recorded already; false when it cannot be
// written (the workstation goes on all the same).
bool RegisterZeltAppPath(const QString& folder);

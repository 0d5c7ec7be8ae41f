#pragma once

// A directory-update file named on the command line ("du") is applied at
// start, before the main window opens, by the main window's updater.
void InstallDirectoryUpdates();

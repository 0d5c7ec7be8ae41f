#pragma once

// Installs what the editing subsystem offers the subsystems below it: the
// keeper of the edit window (the document manager's edit-window port and the
// open document's parameters) and the registry of order pages.
void InstallEditingPorts();

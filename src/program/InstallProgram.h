#pragma once

// Installs, once per process, every implementation the program has behind the
// ports of the subsystems below it (port by port, PortInventory.h says which)
// and fills the registries (unloaders, importers, channel senders and
// receivers). The workstation runs it at start; a test that shows a capability
// "in the program" runs it too, and may then replace only the answers of
// message boxes and file dialogs and the clock. Later calls do nothing.
void InstallProgram();

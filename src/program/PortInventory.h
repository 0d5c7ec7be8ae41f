#pragma once

#include <vector>

// Who fills each port of the program: every interface under src/*/ports that
// the program installs through a setter has one row here. A row says whether
// InstallProgram() installs it, the main window installs it while it lives, or
// the subsystem that fills it is not part of the program yet, and what a user
// cannot do until then. The README's list of what the workstation does not do
// yet is written from these rows, and a test holds them true.
enum class TPortFiller {
    Program,     // InstallProgram() installs it
    MainWindow,  // the main window installs it while it lives
    NotBuilt,    // its subsystem is not part of the program yet
};

struct TPortEntry
{
    const char* interfaceName; // "IEditOrderRuler"
    const char* header;        // below src/: "documents/ports/EditOrderRuler.h"
    TPortFiller filler;
    const char* subsystem;     // the subsystem that fills it
    // NotBuilt: what fails until it lands. Otherwise the actions of an installed
    // port that still fail naming what is missing, or empty when none does.
    const char* missing;
    // True while an implementation is installed (the stand-in does not count).
    bool (*installed)();
};

// The rows, in the order of the port headers' folders and names.
const std::vector<TPortEntry>& PortInventory();

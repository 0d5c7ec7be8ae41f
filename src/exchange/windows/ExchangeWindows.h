#pragma once

// Installs the action protocol window and the extended message dialog behind
// the exchange runs' action-log port for the life of the program. A call from
// any thread but the main one writes the program log only and never reaches
// a window.
void InstallExchangeWindows();

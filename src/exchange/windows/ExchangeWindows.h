#pragma once

// Installs the action protocol window and the extended message dialog behind
// the exchange runs' action-log port for the life of the program. A line from
// any thread but the main one is written to the program log at once and
// reaches the window through the main thread; no other thread touches a window.
void InstallExchangeWindows();

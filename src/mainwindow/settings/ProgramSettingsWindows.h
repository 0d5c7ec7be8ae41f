#pragma once

// Installs the settings and maintenance windows behind the main window's
// program settings port for the life of the program.
void InstallProgramSettings();

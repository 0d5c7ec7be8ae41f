#pragma once

class TConnectionCollection;

// The additional connections the main window's parts take their own
// connections from: the installed collection, else the main data module's;
// nullptr when there is neither.
TConnectionCollection* AdditionalConnections();
// Installs a collection (null: the main data module's) and returns the one installed before.
TConnectionCollection* SetAdditionalConnections(TConnectionCollection* connections);

#pragma once

// How long the program keeps a hint shown once it has appeared: one pause for
// every widget of the program, as a page whose input is explained in long
// hints asks for while it is open. A widget that sets its own tool-tip
// duration keeps it.

// The pause in milliseconds; -1 (at start): as long as the hint's length asks.
int HintHidePause();
// Every hint shown from now on stays this long; -1 gives back the hint's own length.
void SetHintHidePause(int milliseconds);

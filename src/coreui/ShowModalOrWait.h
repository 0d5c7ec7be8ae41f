#pragma once

class QDialog;

// Lets the user read a window to the end: a hidden window is shown modally; a
// window already on screen is waited for, events running and the window kept
// in front, until the user hides it. The window's result code.
int ShowModalOrWait(QDialog& form);

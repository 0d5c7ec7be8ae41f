#pragma once

#include "core/MsgDialogs.h"

// The question of a series that the user may also cancel: Yes, Yes to all,
// No, No to all and Cancel, which ends the series. It is a box of the kind
// YesNoToAll, so that with nobody to ask the answer is No.
constexpr int MB_YESNOTOALLCANCEL = 9;

// Asks with the question icon: IDYES or IDNO for this one, IDYESTOALL or
// IDNOTOALL for this one and the rest of the series, IDCANCEL to stop.
int MsgYesNoToAllCancel(const QString& text, QObject* control = nullptr);

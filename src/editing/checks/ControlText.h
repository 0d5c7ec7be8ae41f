#pragma once

#include <QString>

class QWidget;

// The text a control shows, as the checks read it (the control routines'
// reading, so a page whose dataset has its controls disabled is checked on
// the field's text); empty for no control.
QString CheckedControlText(const QWidget* control);

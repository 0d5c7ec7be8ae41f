#pragma once

#include <QString>

class QWidget;

// The text a control shows, as the checks read it: the text of an edit or a
// code edit, the current text of a combo box, the plain text of a text
// editor, else the control's "text" property; empty for no control.
QString CheckedControlText(const QWidget* control);

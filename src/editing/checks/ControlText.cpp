/*
 * Reads a control's text through GetTextFromComponent, guarding against a null pointer.
 */
#include "editing/checks/ControlText.h"

#include "editing/controls/ControlRoutines.h"

QString CheckedControlText(const QWidget* control)
{
    return control ? GetTextFromComponent(control) : QString();
}

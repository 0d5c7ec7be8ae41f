#include "editing/checks/ControlText.h"

#include "editing/CodeEdit.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

QString CheckedControlText(const QWidget* control)
{
    if (!control)
        return QString();
    if (const auto* code = qobject_cast<const TCodeEdit*>(control))
        return code->Text();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->toPlainText();
    if (const auto* rich = qobject_cast<const QTextEdit*>(control))
        return rich->toPlainText();
    return control->property("text").toString();
}

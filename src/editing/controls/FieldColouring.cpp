/*
 * Keeps an edit's read-only switch, focus policy and background in step with two flags, read-only
 * and required. The setters change the flags first and then call Apply, which derives the look
 * from them through Background.
 */
#include "editing/controls/FieldColouring.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

QColor RequiredFieldColour()
{
    return QColor(0, 255, 255);
}

QColor EditableFieldColour(const QWidget& control)
{
    // The application's palette, not the control's own: SetFieldBackground overwrites the Base of
    // the latter.
    return QApplication::palette(&control).color(QPalette::Base);
}

QColor ReadOnlyFieldColour(const QWidget& control)
{
    return QApplication::palette(&control).color(QPalette::Button);
}

void SetFieldBackground(QWidget& control, const QColor& colour)
{
    QPalette palette = control.palette();
    palette.setColor(QPalette::Base, colour);
    control.setPalette(palette);
}

TFieldColouring::TFieldColouring(QLineEdit& edit, bool readOnly)
    : m_edit(edit)
{
    SetReadOnly(readOnly);
}

void TFieldColouring::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (readOnly)
        m_required = false;
    // Click focus still lets the user select and copy the text with the mouse.
    m_edit.setFocusPolicy(readOnly ? Qt::ClickFocus : Qt::StrongFocus);
    Apply();
}

void TFieldColouring::SetRequired(bool required)
{
    m_required = required;
    // Clearing the flag leaves read-only as it was.
    if (required) {
        m_readOnly = false;
        m_edit.setFocusPolicy(Qt::StrongFocus);
    }
    Apply();
}

void TFieldColouring::SetReqColor(const QColor& color)
{
    m_reqColor = color;
    Apply();
}

QColor TFieldColouring::Background() const
{
    if (m_required)
        return m_reqColor;
    return m_readOnly ? ReadOnlyFieldColour(m_edit) : EditableFieldColour(m_edit);
}

void TFieldColouring::Apply()
{
    m_edit.setReadOnly(m_readOnly);
    SetFieldBackground(m_edit, Background());
}

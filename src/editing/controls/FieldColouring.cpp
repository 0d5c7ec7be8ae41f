#include "editing/controls/FieldColouring.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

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
    m_edit.setFocusPolicy(readOnly ? Qt::ClickFocus : Qt::StrongFocus);
    Apply();
}

void TFieldColouring::SetRequired(bool required)
{
    m_required = required;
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
    const QPalette palette = QApplication::palette(&m_edit);
    return palette.color(m_readOnly ? QPalette::Button : QPalette::Base);
}

void TFieldColouring::Apply()
{
    m_edit.setReadOnly(m_readOnly);
    QPalette palette = m_edit.palette();
    palette.setColor(QPalette::Base, Background());
    m_edit.setPalette(palette);
}

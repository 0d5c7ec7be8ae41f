#pragma once

#include <QColor>

class QLineEdit;
class QWidget;

// The colours of the convention, as the base (text background) role of a
// control's palette: the required colour is aqua ($FFFF00 in the blue-green-
// red order of the old colour constants); an editable field has the window
// colour and a read-only one the button face of the control's palette.
QColor RequiredFieldColour();
QColor EditableFieldColour(const QWidget& control);
QColor ReadOnlyFieldColour(const QWidget& control);
// Gives the control's text background the colour.
void SetFieldBackground(QWidget& control, const QColor& colour);

// The colour convention of editable fields on one edit: a required field has
// the required colour (aqua unless set), an editable one the window colour, a
// read-only one the button-face colour. Read-only and required exclude each
// other: setting one clears the other. A read-only edit leaves the tab order,
// a required one joins it.
class TFieldColouring
{
public:
    explicit TFieldColouring(QLineEdit& edit, bool readOnly = false);

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    bool Required() const { return m_required; }
    void SetRequired(bool required);
    const QColor& ReqColor() const { return m_reqColor; }
    void SetReqColor(const QColor& color);
    // The background the convention gives the edit now.
    QColor Background() const;
    // Paints the edit again (after its form has loaded).
    void Apply();

private:
    QLineEdit& m_edit;
    bool m_readOnly = false;
    bool m_required = false;
    QColor m_reqColor = RequiredFieldColour();
};

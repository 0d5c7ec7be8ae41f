#pragma once

#include "core/data/DataSet.h"
#include "editing/controls/FieldLink.h"
#include "coreui/ControlUtils.h"
#include "editing/controls/EditControl.h"
#include "editing/controls/FieldColouring.h"

#include <QLineEdit>

class QLabel;

// A data-aware edit that starts read-only (button-face coloured, out of the
// tab order) and follows the field colour convention when made editable or
// required. It shows its field's text and, while editable, writes what the
// user typed back when the edit is left.
class TkvbDBEdit : public QLineEdit, public TFieldDataControl, public IEditControl
{
    Q_OBJECT
    // The read-only switch of the page routines goes through the colours.
    Q_PROPERTY(bool readOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TkvbDBEdit(QWidget* parent = nullptr);
    ~TkvbDBEdit() override;

    // A paste is swallowed while set.
    bool DisablePaste = false;
    // The label that the forms keep with the edit.
    QLabel* DefLabel = nullptr;

    bool ReadOnly() const { return m_colouring.ReadOnly(); }
    void SetReadOnly(bool readOnly) { m_colouring.SetReadOnly(readOnly); }
    bool Required() const { return m_colouring.Required(); }
    void SetRequired(bool required) { m_colouring.SetRequired(required); }
    const QColor& ReqColor() const { return m_colouring.ReqColor(); }
    void SetReqColor(const QColor& color) { m_colouring.SetReqColor(color); }
    // Applies the colours again, as after the form has loaded.
    void Loaded() { m_colouring.Apply(); }

    // Shows the field's text again.
    void DataChange() override;

    QString ShownText() const override { return text(); }
    bool SetOnChange(std::function<void()> handler) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TFieldColouring m_colouring;
    std::function<void()> m_onChange;
    bool m_updating = false;
};

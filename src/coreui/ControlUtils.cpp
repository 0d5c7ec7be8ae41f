/*
 * Tests whether controls are filled and switches lists of them between editable, read-only and
 * disabled. The public list functions skip null entries and hand each control to a helper that may
 * call itself for direct children. Controls are told apart at run time: by IDataControl for
 * dataset binding, by meta-object properties for text and read-only support, and by class for
 * combo boxes, check boxes and labels. boundField serves both the filled test and the reset, so
 * they agree on what counts as bound.
 */
#include "coreui/ControlUtils.h"

#include "core/data/DataSet.h"
#include "core/MsgDialogs.h"
#include "core/data/RecordUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMetaProperty>
#include <QPalette>
#include <QWidget>

namespace {

// The field a bound control shows, or nullptr when it is not bound to an open
// dataset that has it.
TField* boundField(QWidget* control, bool& bound)
{
    // Two answers make three cases: bound false means no data source or field name; bound true
    // with nullptr means the dataset is closed or lacks the field; otherwise the field is
    // returned. Callers treat the middle case apart from an unbound control.
    bound = false;
    auto* dc = dynamic_cast<IDataControl*>(control);
    if (!dc || !dc->DataSource() || dc->DataField().isEmpty())
        return nullptr;
    bound = true;
    TDataSet* ds = dc->DataSource();
    return ds->Active() ? ds->FindField(dc->DataField()) : nullptr;
}

// The text a control shows, by the first of its text properties; false without one.
bool controlText(const QWidget* control, QString& text)
{
    // The order decides when a class has more than one of these. A combo box has no "text" and is
    // read through "currentText", a text editor through "plainText".
    for (const char* name : {"text", "currentText", "plainText"}) {
        const int index = control->metaObject()->indexOfProperty(name);
        if (index >= 0) {
            text = control->metaObject()->property(index).read(control).toString();
            return true;
        }
    }
    return false;
}

bool hasProperty(const QWidget* w, const char* name)
{
    return w->metaObject()->indexOfProperty(name) >= 0;
}

QList<QWidget*> childWidgets(QWidget* w)
{
    return w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

void setBackground(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
    // A composite edit (a code or date edit) types into an inner edit that is
    // its focus proxy; that edit keeps a colour of its own, which the
    // container's palette would not reach.
    QWidget* inner = w->focusProxy();
    if (inner && w->isAncestorOf(inner)) {
        QPalette q = inner->palette();
        q.setColor(QPalette::Base, color);
        inner->setPalette(q);
    }
}

void setReadOnly(QWidget* w, bool readOnly, bool useColor, bool recurse, const QColor& normalColor, bool withLabels,
                 bool setTabStop)
{
    // The read-only colour comes from the control's own palette. Going back to editable without a
    // valid normalColor takes the application's Base colour for this widget class, since the
    // control's own Base may still hold the read-only colour.
    const QColor color = readOnly ? w->palette().color(QPalette::Button)
                                  : (normalColor.isValid() ? normalColor
                                                           : QApplication::palette(w).color(QPalette::Base));
    // Combo boxes have no "readOnly" property, so they reach the branch that disables them. A
    // control that fits neither branch keeps its state and colour, but its labels, tab stop and
    // children are still handled.
    if (hasProperty(w, "readOnly")) {
        w->setProperty("readOnly", readOnly);
        if (useColor)
            setBackground(w, color);
    } else if (qobject_cast<QComboBox*>(w)) {
        w->setEnabled(!readOnly);
        if (useColor)
            setBackground(w, color);
    }
    if (withLabels)
        for (QLabel* label : LabelsOfControl(w))
            label->setEnabled(!readOnly);
    // Controls with NoFocus are passed over, because adding the tab bit would make them focusable.
    // Only that bit changes, so a read-only edit that accepted clicks can still be clicked into
    // for copying.
    if (setTabStop && w->focusPolicy() != Qt::NoFocus) {
        const int policy = readOnly ? (w->focusPolicy() & ~Qt::TabFocus) : (w->focusPolicy() | Qt::TabFocus);
        w->setFocusPolicy(static_cast<Qt::FocusPolicy>(policy));
    }
    if (recurse)
        for (QWidget* child : childWidgets(w))
            setReadOnly(child, readOnly, useColor, recurse, normalColor, withLabels, setTabStop);
}

void setDataDisabled(QWidget* w, bool disable, bool recurse)
{
    if (recurse)
        for (QWidget* child : childWidgets(w))
            setDataDisabled(child, disable, recurse);
    w->setEnabled(!disable);
    bool bound = false;
    TField* field = boundField(w, bound);
    // A field that is already NULL is skipped before TryEdit, so the dataset is not put into
    // editing for nothing. Clear runs only once TryEdit has succeeded.
    if (field) {
        // For a bound control without a usable field nothing is reset, not even a check box: only
        // unbound ones are unchecked below.
        if (!field->IsNull() && TryEdit(field->DataSet()))
            field->Clear();
    } else if (!bound) {
        if (auto* box = qobject_cast<QCheckBox*>(w))
            box->setChecked(false);
    }
}

void disable(QWidget* w, bool disabled, bool recurse, bool skipLabels)
{
    // The return comes before the recursion, so a skipped label's children stay untouched as well.
    // With Recurse the beep sounds for each label met. Enabling does not take this path, so labels
    // are enabled like other controls.
    if (disabled && skipLabels && qobject_cast<QLabel*>(w)) {
        QApplication::beep();
        return;
    }
    if (recurse)
        for (QWidget* child : childWidgets(w))
            disable(child, disabled, recurse, skipLabels);
    w->setEnabled(!disabled);
}

} // namespace

bool CheckControlFilled(const QString& caption, QWidget* control, bool DoCheck)
{
    if (!DoCheck)
        return false;
    if (!control)
        return true;
    bool filled = true;
    bool bound = false;
    if (TField* field = boundField(control, bound)) {
        // NULL and an empty text both count as unfilled, but the field's text is not trimmed, so
        // blanks pass here, unlike in the unbound case below.
        filled = !field->IsNull() && !field->AsString().isEmpty();
    } else if (bound) {
        // Bound to a closed dataset or to a field it lacks: there is no value to find, so the
        // control counts as empty whatever it displays.
        filled = false;
    } else {
        QString text;
        if (!controlText(control, text))
            return true;
        filled = !text.trimmed().isEmpty();
    }
    if (filled)
        return true;
    QString name = caption;
    // Label texts often end in a colon, which would look odd inside the quotes: "Код:" is reported
    // as "Код".
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    MsgWarning(QStringLiteral("Необходимо заполнить поле \"%1\"").arg(name), control);
    return false;
}

QList<QLabel*> LabelsOfControl(const QWidget* control)
{
    QList<QLabel*> labels;
    if (control && control->parentWidget())
        for (QLabel* label : control->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == control)
                labels << label;
    return labels;
}

bool CheckLabeledControlFilled(const QLabel* label, QWidget* control, bool DoCheck)
{
    return CheckControlFilled(label ? label->text() : QString(), control, DoCheck);
}

void SetControlListReadOnly(const QList<QWidget*>& controls, bool ReadOnly, bool UseColor, bool Recurse,
                            const QColor& NormalColor, bool WithLabels, bool SetTabStop)
{
    for (QWidget* w : controls)
        if (w)
            setReadOnly(w, ReadOnly, UseColor, Recurse, NormalColor, WithLabels, SetTabStop);
}

void SetDataControlsDisabled(const QList<QWidget*>& controls, bool Disable, bool Recurse)
{
    for (QWidget* w : controls)
        if (w)
            setDataDisabled(w, Disable, Recurse);
}

void DisableControls(const QList<QWidget*>& controls, bool Disable, bool Recurse, bool SkipLabels)
{
    for (QWidget* w : controls)
        if (w)
            disable(w, Disable, Recurse, SkipLabels);
}

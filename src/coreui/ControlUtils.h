#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QLabel;
class QWidget;
class TDataSet;

// Required-field tests and bulk read-only, enable and reset of controls.

// A control bound to a field of a dataset (the data-aware edits implement it).
class IDataControl
{
public:
    virtual ~IDataControl() = default;
    // The dataset and the name of the field the control shows; null or empty when unbound.
    virtual TDataSet* DataSource() const = 0;
    virtual QString DataField() const = 0;
};

// The labels beside the control (children of its parent) whose buddy it is.
QList<QLabel*> LabelsOfControl(const QWidget* control);

// With DoCheck clear: false without a test. A control bound to a dataset field
// (IDataControl, both set) is filled when the field is not NULL and its text not
// empty; otherwise a control with a text (edits, combo boxes, text editors) is
// filled when its text is not blank. An empty value shows the warning "Необходимо
// заполнить поле "<caption>"" (a trailing colon of the caption left out), focuses
// the control and answers false. A control with neither kind of value answers true.
bool CheckControlFilled(const QString& caption, QWidget* control, bool DoCheck = true);
// CheckControlFilled with the label's text as the caption.
bool CheckLabeledControlFilled(const QLabel* label, QWidget* control, bool DoCheck = true);

// For each control: a control with a read-only switch gets it (with UseColor its
// background becomes the button colour when read-only, else NormalColor); a combo
// box is disabled instead; WithLabels: the labels of its parent whose buddy it is
// are disabled along; SetTabStop: it stays in the tab order only when editable;
// Recurse: its child controls are treated the same way.
void SetControlListReadOnly(const QList<QWidget*>& controls, bool ReadOnly, bool UseColor = true,
                            bool Recurse = false, const QColor& NormalColor = QColor(), bool WithLabels = false,
                            bool SetTabStop = false);
// For each control (children first with Recurse): enabled := not Disable, then its
// value reset: a bound control's field is cleared when the dataset is open, has the
// field, can be edited and the field is not NULL; an unbound check box is unchecked.
void SetDataControlsDisabled(const QList<QWidget*>& controls, bool Disable, bool Recurse = false);
// For each control: with Disable and SkipLabels a label is left as it is and the
// system beep sounds; otherwise (children first with Recurse) enabled := not Disable.
void DisableControls(const QList<QWidget*>& controls, bool Disable, bool Recurse = false, bool SkipLabels = false);

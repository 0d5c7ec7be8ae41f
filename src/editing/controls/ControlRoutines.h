#pragma once

#include <QList>
#include <QString>

#include <functional>

class QObject;
class QWidget;
class TField;

// The routines by which the checks and the document pages treat the controls
// of a page alike, whatever their kind: our own controls through IEditControl
// and IDataControl (the bound ones), Qt's plain edits, combo boxes and check
// boxes directly. A bound control whose dataset has its controls disabled
// (the dataset is walked row by row and the controls do not follow) stands
// for its field's value.

// The text a control shows: our controls' ShownText, a combo box's current
// text, an edit's or a memo's text. A bound control (not a check box) whose
// dataset has its controls disabled gives its field's text instead. Any other
// kind of control raises Exception "Добавьте обработку класса <class> в
// BaseOrderView.GetTextFromComponent".
QString GetTextFromComponent(const QWidget* control);

// True for a control bound to a dataset field (IDataControl), bound now or not.
bool IsDataAwareEdit(const QObject* component);
// The name of the field a bound control shows; empty for any other.
QString GetControlDataField(const QObject* control);
// The field of the open dataset that a bound control shows; null otherwise.
TField* GetControlField(const QObject* control);
// True when the control's field name equals the name, without regard to case.
bool ControlHasDataField(const QObject* component, const QString& fieldName);
// True when the control is bound to a field of an open dataset.
bool IsBoundToOpenDataSet(const QObject* control);

// Makes the handler the control's change handler (the bound line edits and
// the code edits); any other control raises Exception "Добавить в SetOnChange
// реализацию для <class>".
void SetOnChange(QObject* component, std::function<void()> handler);

// Paints a control as required or not: the required colour or the window
// colour as its background; a control marked by a flag of its own gets the
// flag; check boxes and radio groups are left as they are.
void SetRequiredColor(QWidget* component, bool required);

// Disabled: the control becomes read-only in the button-face colour, out of
// the tab order, with the labels that name it disabled; with clearWhenDisabled
// its value is emptied (a bound field unless its dataset browses or it is
// empty already; an edit's text, a check box's mark, a list's or combo box's
// choice), errors ignored. Enabled: editable with its labels, in the tab
// order, its colour untouched; then read-only as readOnlyWhenEnabled says and
// painted by SetRequiredColor with requiredWhenEnabled.
void SetControlEnabled(QWidget* control, bool enabled, bool requiredWhenEnabled = false,
                       bool readOnlyWhenEnabled = false, bool clearWhenDisabled = false);
// SetControlEnabled for each control, in order.
void SetControlsEnabled(const QList<QWidget*>& controls, bool enabled, bool requiredWhenEnabled = false,
                        bool readOnlyWhenEnabled = false, bool clearWhenDisabled = false);

// The first bound control under the owner (its widgets in order, depth first,
// frames included) whose field name equals the name without regard to case
// and whose parent is not hidden; with a frame name, only a control inside a
// TFrame of that name (without regard to case). False, and control null, when
// there is none.
bool FindControlByDataField(const QObject* owner, const QString& fieldName, QWidget*& control,
                            const QString& frameName = QString());

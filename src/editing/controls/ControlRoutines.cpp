/*
 * Gives form code one way to read, clear, mark, enable and find edit controls of different kinds.
 * Casts to IEditControl and IDataControl decide what a control can do, with Qt's own widget
 * classes as the fallback. For bound controls, the work goes through the field of their data
 * source; GetControlField is the common way to it and gives null when there is no open source or
 * no such field.
 */
#include "editing/controls/ControlRoutines.h"

#include "core/Exceptions.h"
#include "core/data/DataSet.h"
#include "coreui/ControlUtils.h"
#include "editing/controls/EditControl.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/Frame.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

QString ClassName(const QObject* object)
{
    return QString::fromLatin1(object->metaObject()->className());
}

// The text of Qt's own kinds; false for a kind it does not know.
bool PlainText(const QWidget* control, QString& text)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        text = combo->currentText();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        text = edit->text();
    else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control))
        text = memo->toPlainText();
    else if (const auto* rich = qobject_cast<const QTextEdit*>(control))
        text = rich->toPlainText();
    else
        return false;
    return true;
}

// Empties what a control that is bound to nothing shows.
void ClearPlain(QWidget* control)
{
    // The interface is asked first, so a control that implements it clears itself even if it also
    // derives from one of the Qt classes below.
    if (auto* own = dynamic_cast<IEditControl*>(control))
        own->ClearShown();
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->clear();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        memo->clear();
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->clear();
    else if (auto* box = qobject_cast<QCheckBox*>(control))
        box->setChecked(false);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setCurrentIndex(-1);
    else if (auto* list = qobject_cast<QAbstractItemView*>(control)) {
        // Selection and current item are separate in Qt's item views, so both are reset.
        list->clearSelection();
        list->setCurrentIndex(QModelIndex());
    }
}

void ClearValue(QWidget* control)
{
    if (!IsDataAwareEdit(control)) {
        ClearPlain(control);
        return;
    }
    TField* field = GetControlField(control);
    // A bound value is changed only while the row is being edited or inserted, that is outside
    // dsBrowse. A value that is already null or empty is not written again.
    if (!field || field->DataSet().State() == dsBrowse || field->IsNull() || field->AsString().isEmpty())
        return;
    // An empty text: empty for a text field, no value for any other.
    if (IsStringFieldType(field->DataType()))
        field->SetAsString(QString());
    else
        field->Clear();
}

// Tests the parent's own hidden flag, not whether it is on screen: a parent that merely sits
// inside a hidden ancestor still counts as shown.
bool ParentShown(const QWidget* control)
{
    return control->parentWidget() && !control->parentWidget()->isHidden();
}

bool InFrame(const QWidget* control, const QString& frameName)
{
    if (frameName.isEmpty())
        return true;
    // Climbs through all the ancestors, so a match may be an outer frame and not just the nearest
    // one, and may even lie above the owner where the search began.
    for (const QWidget* parent = control->parentWidget(); parent; parent = parent->parentWidget())
        if (qobject_cast<const TFrame*>(parent) && parent->objectName().compare(frameName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Searches depth first in child order and returns the first match. Children that are not widgets
// are skipped together with whatever they own.
QWidget* FindIn(const QObject* owner, const QString& fieldName, const QString& frameName)
{
    for (QObject* child : owner->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        if (IsDataAwareEdit(widget)) {
            // A bound control's own parts are never searched.
            if (ControlHasDataField(widget, fieldName) && ParentShown(widget) && InFrame(widget, frameName))
                return widget;
            continue;
        }
        if (QWidget* found = FindIn(widget, fieldName, frameName))
            return found;
    }
    return nullptr;
}

} // namespace

QString GetTextFromComponent(const QWidget* control)
{
    QString text;
    const auto* own = dynamic_cast<const IEditControl*>(control);
    // The control's own interface comes first, then the Qt kinds. A null control fails every cast
    // and ends in the exception, named "nil".
    if (own)
        text = own->ShownText();
    else if (!PlainText(control, text))
        throw Exception(QStringLiteral("Добавьте обработку класса %1 в BaseOrderView.GetTextFromComponent")
                            .arg(control ? ClassName(control) : QStringLiteral("nil")));
    const auto* bound = dynamic_cast<const IDataControl*>(control);
    // While the data source has its controls disabled, the shown text can lag behind the current
    // row, so the field's text replaces it. A control whose text does not follow the field keeps
    // what it shows.
    if (bound && (!own || own->TextFollowsField()) && bound->DataSource() && bound->DataSource()->ControlsDisabled()
        && !bound->DataField().isEmpty())
        text = bound->DataSource()->FieldByName(bound->DataField()).Text();
    return text;
}

bool IsDataAwareEdit(const QObject* component)
{
    // The cast goes across from QObject to an interface outside its hierarchy, so it needs the
    // object's runtime type; null gives false.
    return dynamic_cast<const IDataControl*>(component) != nullptr;
}

QString GetControlDataField(const QObject* control)
{
    const auto* bound = dynamic_cast<const IDataControl*>(control);
    return bound ? bound->DataField() : QString();
}

TField* GetControlField(const QObject* control)
{
    const auto* bound = dynamic_cast<const IDataControl*>(control);
    if (!bound || !bound->DataSource() || !bound->DataSource()->Active())
        return nullptr;
    return bound->DataSource()->FindField(bound->DataField());
}

bool ControlHasDataField(const QObject* component, const QString& fieldName)
{
    // The first test matters for an empty fieldName: GetControlDataField also returns an empty
    // string for unbound kinds, which would then match.
    return IsDataAwareEdit(component)
           && GetControlDataField(component).compare(fieldName, Qt::CaseInsensitive) == 0;
}

bool IsBoundToOpenDataSet(const QObject* control)
{
    return GetControlField(control) != nullptr;
}

void SetOnChange(QObject* component, std::function<void()> handler)
{
    auto* own = dynamic_cast<IEditControl*>(component);
    // Throws both for a component without the interface and for one whose SetOnChange returns
    // false, so a handler is never dropped silently.
    if (!own || !own->SetOnChange(std::move(handler)))
        throw Exception(QStringLiteral("Добавить в SetOnChange реализацию для ")
                        + (component ? ClassName(component) : QStringLiteral("nil")));
}

void SetRequiredColor(QWidget* component, bool required)
{
    if (!component)
        return;
    auto* own = dynamic_cast<IEditControl*>(component);
    // Controls without the interface are treated as Colour, so own is not null in the Flag case.
    switch (own ? own->RequiredMark() : IEditControl::TRequiredMark::Colour) {
    case IEditControl::TRequiredMark::None:
        return;
    case IEditControl::TRequiredMark::Flag:
        own->SetRequiredFlag(required);
        return;
    case IEditControl::TRequiredMark::Colour:
        SetFieldBackground(*component, required ? RequiredFieldColour() : EditableFieldColour(*component));
        return;
    }
}

void SetControlEnabled(QWidget* control, bool enabled, bool requiredWhenEnabled, bool readOnlyWhenEnabled,
                       bool clearWhenDisabled)
{
    if (!control)
        return;
    const QList<QWidget*> one{control};
    if (!enabled) {
        // The control is disabled before its value is cleared, so a failing clear cannot leave it
        // enabled.
        SetControlListReadOnly(one, true, true, false, QColor(), true, true);
        if (clearWhenDisabled) {
            try {
                ClearValue(control);
            } catch (...) {
                // A value that cannot be cleared stays; the control is disabled all the same.
            }
        }
        return;
    }
    SetControlListReadOnly(one, false, false, false, QColor(), true, true);
    SetControlListReadOnly(one, readOnlyWhenEnabled, false, false, QColor(), false, true);
    // The required mark is applied after the read-only calls and only on the enabling path;
    // requiredWhenEnabled and readOnlyWhenEnabled have no effect when disabling.
    SetRequiredColor(control, requiredWhenEnabled);
}

void SetControlsEnabled(const QList<QWidget*>& controls, bool enabled, bool requiredWhenEnabled,
                        bool readOnlyWhenEnabled, bool clearWhenDisabled)
{
    // Null entries in the list are allowed, since SetControlEnabled skips them.
    for (QWidget* control : controls)
        SetControlEnabled(control, enabled, requiredWhenEnabled, readOnlyWhenEnabled, clearWhenDisabled);
}

bool FindControlByDataField(const QObject* owner, const QString& fieldName, QWidget*& control,
                            const QString& frameName)
{
    // The output is written in either case, so a failed search leaves control null instead of its
    // earlier value.
    control = owner ? FindIn(owner, fieldName, frameName) : nullptr;
    return control != nullptr;
}

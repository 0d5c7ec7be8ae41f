#pragma once

#include <QString>

#include <functional>

// What the routines that read, mark and clear the controls of a document page
// ask of an edit control of our own, beyond what Qt's own widgets tell them.
// A control bound to a dataset field implements IDataControl (coreui) too; its
// read-only switch is its "readOnly" property.
class IEditControl
{
public:
    // How a control shows that it must be filled.
    enum class TRequiredMark {
        Colour, // its background: the required colour or the window colour
        Flag,   // its own required flag (a compound control paints its parts)
        None,   // nothing: check boxes and radio groups
    };

    virtual ~IEditControl() = default;

    // The text the control shows: an edit's text, a radio group's value of
    // its checked item, a check box's checked or unchecked value (empty when
    // greyed).
    virtual QString ShownText() const = 0;
    // Whether, while its dataset's controls are disabled (the dataset is
    // walked row by row), the field's text stands for the shown one.
    virtual bool TextFollowsField() const { return true; }
    virtual TRequiredMark RequiredMark() const { return TRequiredMark::Colour; }
    // The required flag of a control marked by TRequiredMark::Flag.
    virtual void SetRequiredFlag(bool /*required*/) {}
    // Empties what an unbound control shows (a bound one is cleared through its field).
    virtual void ClearShown() {}
    // Makes the handler the control's one change handler, run on every change
    // of its text; false for a control that has none to set.
    virtual bool SetOnChange(std::function<void()> /*handler*/) { return false; }
};

/*
 * Judges and marks the control behind one declared field check. DoCheck and MarkEdits store the
 * form first, because GetEditComponent searches that stored form, and they reuse a control once it
 * is found. The controls are held in QPointers, which become null when a control is destroyed, so
 * a control found by name is then looked for again; changing a name clears the pointer to the same
 * end. CheckType selects both the test on the text and the state put on the control.
 */
#include "editing/checks/CheckItem.h"

#include "core/text/FormatText.h"
#include "editing/checks/CodeEditLookup.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/ControlRoutines.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

bool IsDigit(QChar c)
{
    // Only the ten ASCII digits count; QChar::isDigit would also accept the digits of other
    // scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool HasNonDigit(const QString& value)
{
    // An empty value has no non-digit and so passes ctOnlyNumerals, while "12a" and "-5" fail.
    for (QChar c : value)
        if (!IsDigit(c))
            return true;
    return false;
}

// Swallows every typed character that is neither a digit nor a control
// character; keys without a character (arrows, Delete) pass.
class TOnlyNumeralsFilter : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only key presses are seen here; text that arrives in another way, such as from code, is
        // judged by HasNonDigit when the check runs.
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Codes below 32 are control characters such as Backspace (8) and Enter (13), which
            // must reach the edit; "a" (97) is swallowed.
            if (!text.isEmpty() && text.at(0).unicode() >= 32 && !IsDigit(text.at(0)))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The filter on the control and on the line edits it is made of, which are
// the ones that get the keys. Installing it again changes nothing.
void InstallOnlyNumerals(QWidget* control, QObject* filter)
{
    control->installEventFilter(filter);
    for (QLineEdit* part : control->findChildren<QLineEdit*>())
        part->installEventFilter(filter);
}

QString ExceptionText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

void TAbstractCheckItem::MarkEdits(QWidget*)
{
}

TCustomCheckItem::TCustomCheckItem(const QString& AFieldName, const QString& ACaption, TCustomCheckType ACheckType)
    : CheckType(ACheckType), Caption(ACaption), FFieldName(AFieldName)
{
}

TCustomCheckItem::~TCustomCheckItem() = default;

void TCustomCheckItem::SetFieldName(const QString& name)
{
    FFieldName = name;
    // A given control was not found by name, so a new name does not drop it.
    if (!FControlGiven)
        FEditComponent.clear();
}

void TCustomCheckItem::SetFieldName2(const QString& name)
{
    FFieldName2 = name;
    FEditComponent2.clear();
}

void TCustomCheckItem::SetFrameName(const QString& name)
{
    FFrameName = name;
    if (!FControlGiven)
        FEditComponent.clear();
}

void TCustomCheckItem::SetGivenControl(QWidget* control)
{
    // Set even for a null control: the item then has none, looks for none and reports nothing.
    FControlGiven = true;
    FEditComponent = control;
}

QString TCustomCheckItem::ErrorStr() const
{
    if (!CustomErrStr.isEmpty())
        return CustomErrStr;
    switch (CheckType) {
    case ctLength:
        // With the default text, the caption "Код" and Length 5 this gives: Поле "Код" должно
        // содержать строго 5 символов.
        return FormatText(ErrorMessage().GetMessage(ctLength), {Caption, Length});
    case ctRequired:
    case ctDisabled:
    case ctOnlyNumerals:
    case ctDesired:
    case ctRequiredInBlock:
        return FormatText(ErrorMessage().GetMessage(CheckType), {Caption});
    // DoCheck words ctCodeEditFound itself, since that text needs the value, which is not known
    // here; the other two kinds report nothing.
    case ctEnabled:
    case ctCodeEditFound:
    case ctReadOnly:
        break;
    }
    return QStringLiteral("???");
}

bool TCustomCheckItem::CheckIsDefine(const QString& AFieldName, TCustomCheckType ACheckType) const
{
    return CheckType == ACheckType && FFieldName.compare(AFieldName, Qt::CaseInsensitive) == 0;
}

QWidget* TCustomCheckItem::GetEditComponent()
{
    // Without a form yet, or with no match on it, the result is null and the next call tries
    // again.
    if (!FEditComponent && !FControlGiven && FForm) {
        QWidget* found = nullptr;
        FindControlByDataField(FForm, FFieldName, found, FFrameName);
        FEditComponent = found;
    }
    return FEditComponent;
}

QWidget* TCustomCheckItem::GetEditComponent2()
{
    GetEditComponent();
    if (!FEditComponent2 && !FControlGiven && FForm && !FFieldName2.isEmpty()) {
        QWidget* found = nullptr;
        FindControlByDataField(FForm, FFieldName2, found);
        FEditComponent2 = found;
    }
    return FEditComponent2;
}

void TCustomCheckItem::DoCheck(QWidget* AForm)
{
    FForm = AForm;
    // Declared outside the try block so that the handler can attach the error to the control; it
    // is still null if the failure came before the control was found.
    QWidget* control = nullptr;
    try {
        QString message = ErrorStr();
        control = GetEditComponent();
        if (!control)
            return;
        QString value = GetTextFromComponent(control);
        // The tests see one joined text: "1234" and "567890" satisfy a Length of 10, and
        // ctRequired fails only when both are empty.
        if (QWidget* second = GetEditComponent2())
            value += GetTextFromComponent(second);

        TErrorType result = etSuccess;
        switch (CheckType) {
        case ctRequired:
            if (value.isEmpty())
                result = etError;
            break;
        case ctLength:
            // An empty value passes; a field that must also be filled needs a ctRequired check
            // beside this one.
            if (!value.isEmpty() && value.length() != Length)
                result = etError;
            break;
        case ctDisabled:
            if (!value.isEmpty())
                result = etError;
            break;
        case ctOnlyNumerals:
            if (HasNonDigit(value))
                result = etError;
            break;
        // An empty code is not looked up, and of the lookup's answers only NotFound is an error.
        case ctCodeEditFound:
            // The directory's own wording, whatever the item's text.
            if (!value.isEmpty() && LookUpCodeEdit(control, value) == TCodeLookup::NotFound) {
                result = etError;
                message = FormatText(ErrorMessage().GetMessage(ctCodeEditFound), {value, Caption});
            }
            break;
        case ctDesired:
            if (value.isEmpty())
                result = etWarning;
            break;
        case ctEnabled:
        case ctRequiredInBlock:
        case ctReadOnly:
            break;
        }
        // The line is tied to the first control, even when the second one holds the wrong part.
        if (result != etSuccess)
            OrderSyntaxChecker().AddErrorInList(result, message, kNoPage, control);
    } catch (const std::exception& e) {
        // An exception becomes an error line of this item, so the loop in CheckAll goes on to the
        // next items.
        OrderSyntaxChecker().AddErrorInList(etError, ExceptionText(e), kNoPage, control);
    }
}

void TCustomCheckItem::MarkEdits(QWidget* AForm)
{
    FForm = AForm;
    if (FDeleted)
        return;
    QWidget* control = GetEditComponent();
    if (!control)
        return;
    MarkControl(control);
    if (QWidget* second = GetEditComponent2())
        MarkControl(second);
}

void TCustomCheckItem::MarkControl(QWidget* control)
{
    // A form shown read-only stays so, whatever the check asks.
    const QVariant readOnly = control->property("readOnly");
    // A control without a readOnly property gives an invalid QVariant and counts as editable.
    const bool wasReadOnly = readOnly.isValid() && readOnly.toBool();
    switch (CheckType) {
    case ctRequired:
        SetControlEnabled(control, true, true, wasReadOnly);
        break;
    case ctEnabled:
    case ctDesired:
        SetControlEnabled(control, true, false, wasReadOnly);
        break;
    case ctDisabled:
        // The last argument empties the control, which may run a change handler that starts a new
        // marking.
        SetControlEnabled(control, false, false, false, true);
        break;
    case ctReadOnly:
        SetControlEnabled(control, false);
        break;
    case ctOnlyNumerals:
        // One filter serves both controls and is kept across markings. The item owns it, and Qt
        // takes a destroyed filter off its controls, so typing is free again once the item is
        // gone.
        if (!FOnlyNumerals)
            FOnlyNumerals = std::make_unique<TOnlyNumeralsFilter>();
        InstallOnlyNumerals(control, FOnlyNumerals.get());
        break;
    case ctLength:
    case ctCodeEditFound:
    case ctRequiredInBlock:
        break;
    }
}

TNODBCheckItem::TNODBCheckItem(QWidget* Edit, const QString& AFieldName, const QString& ACaption,
                               TCustomCheckType ACheckType)
    : TCustomCheckItem(AFieldName, ACaption, ACheckType)
{
    // The field name finds no control here, but DelChecks and CheckIsDefine still know the item by
    // it.
    SetGivenControl(Edit);
}

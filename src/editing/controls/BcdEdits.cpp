/*
 * Two line edits for exact decimals filter each typed key and check the whole text when the focus
 * leaves. A key passes through Typing and BcdKeyInsertion, while focusOutEvent has CheckExit
 * called, which accepts the text or ends in RefuseExit. TBCDStringEdit holds a decimal of its own
 * and renders its text from it; TDBBCDStringEdit holds none and moves text between the edit and
 * the field behind m_link.
 */
#include "editing/controls/BcdEdits.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "editing/controls/ExitCheck.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <optional>

namespace {

// What a typed key puts into the edit (BcdKeyInsertion): no text for a key
// that types nothing (the edit handles it as usual), an empty text (after a
// beep) for a dropped one.
std::optional<QString> TypedText(const QKeyEvent* event, const TBcdTyping& typing, const TBcdEditLimits& limits)
{
    const QString typed = event->text();
    // Only a single printable character is judged. Arrow keys carry no text, and control
    // characters such as Backspace (8) or Delete (127) go to the line edit as they are.
    if (typed.size() != 1 || typed.at(0).unicode() < 32 || typed.at(0).unicode() == 127)
        return std::nullopt;
    const QString insertion = BcdKeyInsertion(typed.at(0), typing, limits);
    if (insertion.isEmpty())
        QApplication::beep();
    return insertion;
}

} // namespace

TCustomBCDEdit::TCustomBCDEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

TBcdTyping TCustomBCDEdit::Typing() const
{
    TBcdTyping typing;
    typing.text = text();
    // With a selection the cursor may stand at either end of it, so its start is asked for
    // instead; without one selectionStart() would be -1. In "1234" with "23" selected this gives
    // start 1 and length 2.
    typing.selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    typing.selLength = hasSelectedText() ? int(selectedText().size()) : 0;
    return typing;
}

void TCustomBCDEdit::RefuseExit(const QString& errorText)
{
    setFocus(Qt::OtherFocusReason);
    MsgWarning(errorText, this);
    undo();
}

void TCustomBCDEdit::keyPressEvent(QKeyEvent* event)
{
    const std::optional<QString> insertion = TypedText(event, Typing(), m_limits);
    if (!insertion) {
        QLineEdit::keyPressEvent(event);
    } else if (!insertion->isEmpty()) {
        // The insertion may differ from the character typed, so it travels in a new key event. The
        // line edit then treats it as ordinary typing, replacing the selection and recording an
        // undo step. For a dropped key neither branch runs.
        QKeyEvent typed(event->type(), event->key(), event->modifiers(), *insertion, event->isAutoRepeat());
        QLineEdit::keyPressEvent(&typed);
    }
}

void TCustomBCDEdit::focusOutEvent(QFocusEvent* event)
{
    const TExitResult exit = CheckFocusExit(event, m_checking, [this] { return CheckExit(); });
    if (exit == TExitResult::Refused)
        return; // the edit has the focus again
    // The base class hears of the loss of focus only when the exit stands; Exited follows it, so
    // its receivers find the edit already in its unfocused state.
    QLineEdit::focusOutEvent(event);
    if (exit == TExitResult::Left)
        emit Exited();
}

// ---------------------------------------------------------------------------

TBCDStringEdit::TBCDStringEdit(QWidget* parent)
    : TCustomBCDEdit(parent)
{
}

void TBCDStringEdit::SetShowGroupSeparated(bool grouped)
{
    m_grouped = grouped;
    // An empty text stays empty: Show would write the held value, such as 0, into it.
    if (!text().isEmpty())
        Show();
}

void TBCDStringEdit::Show()
{
    setText(BcdShownText(m_value, m_limits.scale, m_grouped && !hasFocus(), BCDThousandSeparator));
}

void TBCDStringEdit::SetBcdValue(const TBcd& value)
{
    m_value = value;
    Show();
}

QVariant TBCDStringEdit::Value()
{
    if (text().isEmpty())
        return {};
    TBcd value;
    // The text is read only while focused, when it is in plain form. Off focus it may carry group
    // separators, and the held value already stands for it.
    if (hasFocus() && BcdTextToValue(text(), value))
        m_value = value;
    return QVariant::fromValue(m_value);
}

void TBCDStringEdit::SetValue(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return;
    TBcd parsed;
    if (!BcdTextToValue(NormalizeBcdText(value.toString()), parsed))
        return;
    SetBcdValue(parsed);
}

bool TBCDStringEdit::CheckExit()
{
    QString shown = text();
    QString errorText;
    // The check works on a copy of the text, which reaches the edit only when accepted. A refusal
    // leaves the typed text and its undo history to RefuseExit, whereas setText would clear that
    // history.
    if (!LeaveBcdText(shown, m_value, m_limits, m_grouped, errorText, BCDThousandSeparator)) {
        RefuseExit(errorText);
        return false;
    }
    setText(shown);
    return true;
}

void TBCDStringEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The plain form is written from the held value, so no separators have to be stripped from the
    // shown text.
    if (m_grouped && !text().isEmpty())
        setText(BcdPlainText(m_value));
}

// ---------------------------------------------------------------------------

TDBBCDStringEdit::TDBBCDStringEdit(QWidget* parent)
    : TCustomBCDEdit(parent)
{
    setAlignment(m_fieldAlignment);
    // textChanged fires for setText as well as for typing, so the handler also runs when
    // DataChange shows another record's text. It is looked up at each change, so it may be set or
    // replaced at any time.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_onChange)
            m_onChange();
    });
}

TDBBCDStringEdit::~TDBBCDStringEdit() = default;

bool TDBBCDStringEdit::SetOnChange(std::function<void()> handler)
{
    m_onChange = std::move(handler);
    return true;
}

void TDBBCDStringEdit::ApplyFieldSettings()
{
    TDataSet* dataSet = m_link.DataSet();
    TField* field = dataSet && dataSet->Active() ? dataSet->FindField(m_link.FieldName()) : nullptr;
    if (field && IsStringFieldType(field->DataType()))
        field->SetValidChars(BcdFieldValidChars(m_limits));
    // Our fields carry no alignment of their own: the edit shows it.
    setAlignment(m_fieldAlignment);
}

void TDBBCDStringEdit::DataChange()
{
    ApplyFieldSettings();
    const TField* field = m_link.Field();
    setText(field ? field->Text() : QString());
    // CheckExit goes by this flag: a text that came from the field is not written back when the
    // user merely passes through.
    setModified(false);
}

QVariant TDBBCDStringEdit::Value() const
{
    if (text().isEmpty())
        return {};
    TBcd value;
    if (!BcdTextToValue(text(), value))
        throw EConvertError(QStringLiteral("'%1' не является числом").arg(text()));
    return QVariant::fromValue(value);
}

void TDBBCDStringEdit::WriteField()
{
    const QString shown = text();
    m_link.Write([&](TField& field) {
        TBcd value;
        // A text field takes the text as it stands, empty included. For other types an empty text
        // clears the field, a number goes in as an exact decimal, and anything else is handed over
        // as text.
        if (IsStringFieldType(field.DataType()))
            field.SetAsString(shown);
        else if (shown.isEmpty())
            field.Clear();
        else if (BcdTextToValue(shown, value))
            field.SetAsBCD(value);
        else
            field.SetText(shown);
    });
    setModified(false);
}

bool TDBBCDStringEdit::CheckExit()
{
    TDataSet* dataSet = m_link.DataSet();
    // Without a change by the user, or where nothing can be written, the exit is allowed without
    // looking at the text.
    if (!isModified() || !dataSet || !dataSet->CanModify() || isReadOnly())
        return true;
    QString shown = text();
    QString errorText;
    if (!LeaveBcdFieldText(shown, m_limits, errorText)) {
        RefuseExit(errorText);
        return false;
    }
    if (shown != text()) {
        // Rewritten as the user's own change, so that undo steps back to what was typed.
        selectAll();
        insert(shown);
    }
    try {
        WriteField();
    } catch (const Exception& e) {
        // A failed write is reported but does not hold the user in the edit. The exception skips
        // the setModified(false) in WriteField, so the edit can still count as changed and try
        // again at the next exit.
        MsgWarning(e.message(), this);
    }
    return true;
}

TBcdTyping TDBBCDStringEdit::Typing() const
{
    TBcdTyping typing = TCustomBCDEdit::Typing();
    typing.dataAware = true;
    // The field's own valid characters join the rule only when a field is bound.
    if (const TField* field = m_link.Field())
        typing.fieldValidChars = field->ValidChars();
    return typing;
}

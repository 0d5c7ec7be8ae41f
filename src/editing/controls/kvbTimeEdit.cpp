/*
 * Two line edits for a time of day. TkvbTimeEdit filters the keys, parses its text on demand and
 * checks it on exit; the text itself is the only store of the time. TkvbDBTimeEdit adds a dataset
 * field: DataChange turns the field's value into text, and UpdateRecord parses the text and stores
 * it in the field. Parsing and formatting go through the shared time text functions, so both edits
 * follow the same rules.
 */
#include "editing/controls/kvbTimeEdit.h"

#include "core/Clock.h"
#include "core/MsgDialogs.h"

#include <QApplication>
#include <QKeyEvent>

TkvbTimeEdit::TkvbTimeEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_colouring(*this)
{
    setMaxLength(5);
}

void TkvbTimeEdit::SetShowSeconds(bool show)
{
    m_showSeconds = show;
    // Room for "HH:NN:SS" or "HH:NN". QLineEdit cuts a longer text at the new limit, so turning
    // seconds off shortens "10:20:30" to "10:20".
    setMaxLength(show ? 8 : 5);
}

QString TkvbTimeEdit::Format(const QTime& time) const
{
    return FormatTimeText(time, m_showSeconds);
}

QTime TkvbTimeEdit::Time() const
{
    QTime time;
    if (!ParseTimeText(text(), DefaultSeconds, time))
        return QTime();
    return time;
}

void TkvbTimeEdit::SetTime(const QTime& time)
{
    // The old time must be read before setText replaces it. The comparison uses times as the text
    // can express them: over "10:20" without seconds, setting 10:20:30 reads back the same and
    // leaves the edit unmodified.
    const QTime before = Time();
    setText(time.isValid() ? Format(time) : QString());
    if (Time() != before)
        setModified(true);
}

bool TkvbTimeEdit::CheckExit()
{
    if (text().isEmpty())
        return true;
    QTime time;
    if (ParseTimeText(text(), DefaultSeconds, time)) {
        setText(Format(time));
        return true;
    }
    MsgWarning(WarningMessage.isEmpty() ? QStringLiteral("Время указано неверно") : WarningMessage);
    // An edit that cannot take the focus still gets the warning and the false result.
    if (isEnabled() && focusPolicy() != Qt::NoFocus) {
        setFocus();
        selectAll();
    }
    return false;
}

void TkvbTimeEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Only the text left of the cursor is passed on, so a repeated separator is judged by what
    // precedes it. Keys that produce no text, such as the arrows, go straight to QLineEdit.
    if (typed.size() == 1 && !TimeCharAccepted(typed.at(0), text().left(cursorPosition()))) {
        QApplication::beep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TkvbTimeEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!CheckOnExit || m_checking)
        return;
    // The warning and the return of the focus can cause another focus-out while CheckExit runs;
    // the flag stops a second check from starting inside the first.
    m_checking = true;
    CheckExit();
    m_checking = false;
}

// ---------------------------------------------------------------------------

TkvbDBTimeEdit::TkvbDBTimeEdit(QWidget* parent)
    : TkvbTimeEdit(parent)
{
}

TkvbDBTimeEdit::~TkvbDBTimeEdit() = default;

void TkvbDBTimeEdit::DataChange()
{
    if (m_updating)
        return;
    const TField* field = m_link.Field();
    const QVariant value = field ? field->Value() : QVariant();
    QTime time;
    // A pure date counts as midnight, shown as "00:00" or, with HideEmpty, as nothing. Without a
    // field, time stays invalid and the edit is emptied.
    if (value.typeId() == QMetaType::QTime)
        time = value.toTime();
    else if (value.typeId() == QMetaType::QDateTime)
        time = value.toDateTime().time();
    else if (value.typeId() == QMetaType::QDate)
        time = QTime(0, 0);
    if (!time.isValid() || (HideEmpty && time == QTime(0, 0)))
        setText(QString());
    else
        setText(Format(time));
    setModified(false);
}

void TkvbDBTimeEdit::UpdateRecord()
{
    TField* field = m_link.Field();
    if (!field || TimeTextIsBlank(text()))
        return;
    QTime time;
    if (!ParseTimeText(text(), DefaultSeconds, time)) {
        setFocus();
        selectAll();
        throw EConvertError(QStringLiteral("\"%1\" is not a valid time.").arg(text()));
    }
    // Edit and the field's setters may report a change back to this edit; DataChange ignores it
    // until the write is over.
    m_updating = true;
    try {
        setText(Format(time));
        // Read back from the rewritten text, so the field gets the time shown, with DefaultSeconds
        // where no seconds are shown.
        const QTime stored = Time();
        if (m_link.DataSet()->State() == dsBrowse)
            m_link.DataSet()->Edit();
        if (field->DataType() == ftTime) {
            field->SetValue(stored);
        } else {
            // The date part is kept: a field holding yesterday 08:00 and a text of "10:20" give
            // yesterday 10:20.
            const QVariant value = field->Value();
            QDate date = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
            if (!date.isValid())
                date = Clock::now().date();
            field->SetAsDateTime(stored.isValid() ? QDateTime(date, stored) : QDateTime(date, QTime(0, 0)));
        }
    } catch (...) {
        // The flag must fall on failure too, or DataChange would ignore the field from then on.
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void TkvbDBTimeEdit::focusOutEvent(QFocusEvent* event)
{
    TkvbTimeEdit::focusOutEvent(event);
    if (!isModified())
        return;
    try {
        UpdateRecord();
        setModified(false);
    } catch (const Exception& e) {
        MsgWarning(e.message());
    }
}

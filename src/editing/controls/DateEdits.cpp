/*
 * Line edits that hold a date as text: Date parses the text and SetDate writes it back formatted.
 * On leaving, CheckFocusExit runs CheckExit, and a successful exit leads to AfterExit and the
 * Exited signal. The bound edit loads its field in DataChange, puts the dataset into edit mode on
 * typing and writes in UpdateRecord, or at once when a calendar day is picked. The line edit's
 * modified mark connects these steps: it says that the text holds a change of the user's not yet
 * written.
 */
#include "editing/controls/DateEdits.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "editing/controls/ExitCheck.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

TkvbDateEdit::TkvbDateEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_colouring(*this)
{
    m_button = addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QLineEdit::TrailingPosition);
    m_button->setToolTip(QStringLiteral("Календарь"));
    connect(m_button, &QAction::triggered, this, [this] {
        if (!ReadOnly())
            OpenCalendar();
    });
}

void TkvbDateEdit::SetReadOnly(bool readOnly)
{
    m_colouring.SetReadOnly(readOnly);
    // Taken from ReadOnly() and not from the argument, so that the button agrees with what the
    // edit itself reports.
    m_button->setEnabled(!ReadOnly());
}

void TkvbDateEdit::SetRequired(bool required)
{
    m_colouring.SetRequired(required);
    m_button->setEnabled(!ReadOnly());
}

TkvbDateEdit::~TkvbDateEdit() = default;

QDate TkvbDateEdit::Today()
{
    return Clock::now().date();
}

void TkvbDateEdit::SetMaskedInput(bool masked)
{
    m_masked = masked;
    // Read before the mask is changed, because a new input mask alters the text; the date is then
    // written back under the new mask.
    const QDate date = Date();
    setInputMask(masked ? DateInputMask() : QString());
    SetDate(date);
}

void TkvbDateEdit::SetDefaultToday(bool defaultToday)
{
    m_defaultToday = defaultToday;
    // Fills in only an empty edit; a text already there is kept.
    if (defaultToday && IsEmpty())
        SetDate(Today());
}

void TkvbDateEdit::Loaded()
{
    // Passing the present values through the setters again applies them to the colouring and the
    // calendar button.
    SetReadOnly(ReadOnly());
    SetRequired(Required());
}

bool TkvbDateEdit::IsEmpty() const
{
    return DateTextIsEmpty(text());
}

QDate TkvbDateEdit::Date() const
{
    if (IsEmpty())
        return {};
    // A text that is no date gives an invalid date, just as an empty edit does. CheckExit and
    // UpdateRecord parse for themselves because they must tell the two apart.
    return ParseDateText(text(), Today(), m_basis).value_or(QDate());
}

void TkvbDateEdit::SetDate(const QDate& date)
{
    // Rewriting the text is no change of the user's: the mark stays as it was.
    const bool modified = isModified();
    // setText clears Qt's modified mark, hence the saving and restoring around it. It does not
    // emit textEdited, so the bound edit's dataset is not put into edit mode by it.
    setText(FormatDateText(date));
    setModified(modified);
}

QDate TkvbDateEdit::CalendarStart() const
{
    const QDate date = Date();
    return date.isValid() ? date : Today();
}

bool TkvbDateEdit::CheckExit()
{
    if (IsEmpty())
        return true;
    const std::optional<QDate> date = ParseDateText(text(), Today(), m_basis);
    if (!date) {
        setFocus(Qt::OtherFocusReason);
        MsgWarning(DateExitMessage(text()), this);
        return false;
    }
    // Brings an accepted text into the standard form. The modified mark survives this, and the
    // bound edit's AfterExit relies on it to know that it has to write.
    SetDate(*date);
    return true;
}

void TkvbDateEdit::OpenCalendar()
{
    // Built at the first opening and kept for the later ones.
    if (!m_popup) {
        m_popup = new QWidget(this, Qt::Popup);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        m_calendar = new QCalendarWidget(m_popup);
        layout->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate& date) {
            m_popup->hide();
            AcceptDate(date);
        });
        // A single click is enough to choose a day; activated above also covers the Enter key.
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate& date) {
            m_popup->hide();
            AcceptDate(date);
        });
    }
    m_calendar->setSelectedDate(CalendarStart());
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void TkvbDateEdit::AcceptDate(const QDate& date)
{
    SetDate(date);
    // SetDate keeps the old mark, so a picked day has to be marked as the user's change here.
    setModified(true);
}

void TkvbDateEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Keys such as the arrows bring no text and go straight to the base class. A character that
    // DateTypedChar changes is passed on as a key event of its own, so the mask and textEdited
    // treat it as typed.
    if (typed.size() == 1) {
        const QChar ch = DateTypedChar(typed.at(0));
        if (ch != typed.at(0)) {
            QKeyEvent turned(event->type(), event->key(), event->modifiers(), QString(ch), event->isAutoRepeat());
            QLineEdit::keyPressEvent(&turned);
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TkvbDateEdit::focusOutEvent(QFocusEvent* event)
{
    // With CheckOnExit off the text is accepted unread, even when it is no date.
    const TExitResult exit = CheckFocusExit(event, m_checking, [this] { return !CheckOnExit || CheckExit(); });
    if (exit == TExitResult::Refused)
        return; // the edit has the focus again
    QLineEdit::focusOutEvent(event);
    // AfterExit comes first, so that whoever listens to Exited finds the bound edit's write
    // already attempted.
    if (exit == TExitResult::Left) {
        AfterExit();
        emit Exited();
    }
}

// ---------------------------------------------------------------------------

TkvbDBDateEdit::TkvbDBDateEdit(QWidget* parent)
    : TkvbDateEdit(parent)
{
    // What the user types puts the dataset into edit mode, so that leaving
    // the edit finds it editing.
    connect(this, &QLineEdit::textEdited, this, [this] {
        try {
            m_link.Edit();
        } catch (const Exception& e) {
            MsgWarning(e.message(), this);
        }
    });
}

TkvbDBDateEdit::~TkvbDBDateEdit() = default;

void TkvbDBDateEdit::SetMaskedInput(bool masked)
{
    TkvbDateEdit::SetMaskedInput(masked);
    DataChange();
}

void TkvbDBDateEdit::SetDefaultToday(bool defaultToday)
{
    TkvbDateEdit::SetDefaultToday(defaultToday);
    // The base class may just have put today's date into an empty edit. Loading again restores the
    // field's value, so an empty field stays empty and the default shows only where there is no
    // field.
    DataChange();
}

void TkvbDBDateEdit::DataChange()
{
    const TField* field = m_link.Field();
    if (field)
        SetDate(field->Text().trimmed().isEmpty() ? QDate() : DateOfFieldValue(field->Value()));
    else
        SetDate(DefaultToday() ? Today() : QDate());
    // A loaded date is not the user's change; without this AfterExit could write it back.
    setModified(false);
}

void TkvbDBDateEdit::UpdateRecord()
{
    TField* field = m_link.Field();
    if (!field)
        return;
    QDate date;
    // An empty edit skips the parsing and goes on with an invalid date, which stands for no value.
    if (!IsEmpty()) {
        const std::optional<QDate> parsed = ParseDateText(text(), Today(), TwoDigitYearBasis());
        if (!parsed) {
            // Only an edit that can take the focus gets it, with the text selected for retyping.
            // The exception then leaves the field unwritten and goes to the caller; AfterExit
            // shows it as a warning.
            if (isEnabled() && focusPolicy() != Qt::NoFocus) {
                setFocus(Qt::OtherFocusReason);
                selectAll();
            }
            throw EConvertError(DateWriteErrorMessage(text()));
        }
        date = *parsed;
    }
    SetDate(date);
    // Typing puts the dataset into edit mode, so one that is browsing now has no edit open to
    // write into. The field's value is shown again in place of the text.
    if (m_link.DataSet()->State() == dsBrowse) {
        DataChange();
        return;
    }
    const QVariant value = DateFieldValue(date, field->Value());
    m_link.Write([&](TField& f) { f.SetValue(value); });
    setModified(false);
}

void TkvbDBDateEdit::AcceptDate(const QDate& date)
{
    TkvbDateEdit::AcceptDate(date);
    try {
        if (TField* field = m_link.Field()) {
            const QVariant value = DateFieldValue(date, field->Value());
            m_link.Write([&](TField& f) { f.SetValue(value); });
            // Once written, leaving the edit does not write again. After a failure the mark stays
            // set, so AfterExit makes another attempt.
            setModified(false);
        }
    } catch (const Exception& e) {
        MsgWarning(e.message(), this);
    }
}

void TkvbDBDateEdit::AfterExit()
{
    if (!isModified())
        return;
    try {
        // This runs inside a focus event, so a failure is shown here and does not leave the
        // handler as an exception.
        UpdateRecord();
    } catch (const Exception& e) {
        MsgWarning(e.message(), this);
    }
}

#pragma once

#include "coreui/ControlUtils.h"
#include "editing/controls/DateText.h"
#include "editing/controls/EditControl.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/FieldLink.h"

#include <QDate>
#include <QLineEdit>

class QAction;
class QCalendarWidget;

// An edit of a date typed in free form (DateText.h) with a calendar button.
// Typed separators become the locale's; leaving the edit (CheckOnExit) reads
// the text as a date and rewrites it, or warns "Дата "<text>" указана неверно",
// takes the focus back and cancels the exit. Colours follow the field
// convention (FieldColouring.h). "Today" is the clock's.
class TkvbDateEdit : public QLineEdit, public IEditControl
{
    Q_OBJECT
    // The read-only switch of the page routines goes through the colours.
    Q_PROPERTY(bool readOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TkvbDateEdit(QWidget* parent = nullptr);
    ~TkvbDateEdit() override;

    bool CheckOnExit = true;

    bool ReadOnly() const { return m_colouring.ReadOnly(); }
    // Read-only also disables the calendar button.
    void SetReadOnly(bool readOnly);
    bool Required() const { return m_colouring.Required(); }
    void SetRequired(bool required);
    const QColor& ReqColor() const { return m_colouring.ReqColor(); }
    void SetReqColor(const QColor& color) { m_colouring.SetReqColor(color); }
    int TwoDigitYearBasis() const { return m_basis; }
    void SetTwoDigitYearBasis(int basis) { m_basis = basis; }
    bool MaskedInput() const { return m_masked; }
    // The mask of the date's places on or off; the date shown stays.
    virtual void SetMaskedInput(bool masked);
    bool DefaultToday() const { return m_defaultToday; }
    // The free edit shows today when it is set while the text is empty.
    virtual void SetDefaultToday(bool defaultToday);
    // Applies read-only and then required again, as after the form has loaded.
    void Loaded();

    // The date of the text; invalid for an empty text or one that is no date.
    QDate Date() const;
    // Shows the date (invalid: the empty text).
    void SetDate(const QDate& date);
    // True when the text is the empty date (DateTextIsEmpty).
    bool IsEmpty() const;
    // What leaving the edit checks: true for an empty text or a date (then
    // rewritten); otherwise the focus back, the warning, and false.
    bool CheckExit();
    // The date the calendar opens on: today for an empty text, else the date
    // of the text (today when it is none).
    QDate CalendarStart() const;
    // Opens the calendar under the edit; a chosen date is taken as AcceptDate.
    void OpenCalendar();
    QCalendarWidget* Calendar() const { return m_calendar; }

    QString ShownText() const override { return text(); }

signals:
    // The edit was left with a valid text (or an empty one).
    void Exited();

protected:
    // A date chosen in the calendar.
    virtual void AcceptDate(const QDate& date);
    // The edit was left and its text checked.
    virtual void AfterExit() {}
    static QDate Today();

    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TFieldColouring m_colouring;
    int m_basis = DefaultTwoDigitYearBasis;
    bool m_masked = false;
    bool m_defaultToday = false;
    bool m_checking = false;
    QAction* m_button = nullptr;
    QWidget* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};

// The date edit over a field of a dataset. It shows the date part of the
// field's value (nothing for NULL) and writes a date back keeping the time of
// day the field holds; an empty text stores NULL.
class TkvbDBDateEdit : public TkvbDateEdit, public TFieldDataControl
{
    Q_OBJECT

public:
    explicit TkvbDBDateEdit(QWidget* parent = nullptr);
    ~TkvbDBDateEdit() override;

    void SetMaskedInput(bool masked) override;
    void SetDefaultToday(bool defaultToday) override;

    // Shows the field's value again (without a field: today with
    // DefaultToday, else nothing).
    void DataChange() override;
    // Writes the text into the field. A text that is no date takes the focus
    // with all its text selected and raises EConvertError "Дата "<text>"
    // указана неверно."; a browsing dataset shows the field again instead.
    void UpdateRecord();

protected:
    void AcceptDate(const QDate& date) override;
    void AfterExit() override;
};

#pragma once

#include "core/data/DataSet.h"
#include "editing/controls/FieldLink.h"
#include "coreui/ControlUtils.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/TimeText.h"

#include <QLineEdit>
#include <QTime>

// An edit of a time of day: typing takes digits, blanks and the locale's
// separators only (a second blank or separator in a row is refused with a
// beep); leaving it rewrites a valid text as "HH:NN" (or "HH:NN:SS" with
// ShowSeconds) and shows a warning for any other, giving the focus back with
// the text selected. Colours follow the field convention (FieldColouring.h).
class TkvbTimeEdit : public QLineEdit
{
    Q_OBJECT
    // The read-only switch of the page routines goes through the colours.
    Q_PROPERTY(bool readOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TkvbTimeEdit(QWidget* parent = nullptr);

    bool CheckOnExit = true;
    // Seconds taken when the text has none.
    int DefaultSeconds = 0;
    // Shown for an invalid text; empty: "Время указано неверно".
    QString WarningMessage;

    bool ReadOnly() const { return m_colouring.ReadOnly(); }
    void SetReadOnly(bool readOnly) { m_colouring.SetReadOnly(readOnly); }
    bool Required() const { return m_colouring.Required(); }
    void SetRequired(bool required) { m_colouring.SetRequired(required); }
    const QColor& ReqColor() const { return m_colouring.ReqColor(); }
    void SetReqColor(const QColor& color) { m_colouring.SetReqColor(color); }
    bool ShowSeconds() const { return m_showSeconds; }
    void SetShowSeconds(bool show);

    // The time of the text; invalid when the text is no valid time.
    QTime Time() const;
    // Writes the time in the edit's format (invalid: empty text); the edit is
    // marked modified when the time read back differs from the one before.
    void SetTime(const QTime& time);

    // What leaving the edit does (when CheckOnExit): true when the text is
    // empty or valid (then rewritten in the edit's format); otherwise the
    // warning, the focus back with all text selected, and false.
    bool CheckExit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QString Format(const QTime& time) const;

private:
    TFieldColouring m_colouring;
    bool m_showSeconds = false;
    bool m_checking = false;
};

// The time edit over a field of a dataset: it shows the field's time of day
// (nothing for NULL, and with HideEmpty nothing for 00:00:00) and writes a
// typed time back into the field's date.
class TkvbDBTimeEdit : public TkvbTimeEdit, public TFieldDataControl
{
    Q_OBJECT

public:
    explicit TkvbDBTimeEdit(QWidget* parent = nullptr);
    ~TkvbDBTimeEdit() override;

    bool HideEmpty = false;


    // Shows the field's value again.
    void DataChange() override;
    // Writes the text into the field. A text of blanks and separators only
    // leaves the field alone; an invalid text gets the focus back, selected,
    // and raises EConvertError ""<text>" is not a valid time.". A valid text
    // is rewritten and stored as the field's date plus the time (a field
    // without a date takes today's: the program never stores the zero date).
    void UpdateRecord();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_updating = false;
};

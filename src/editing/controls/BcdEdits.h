#pragma once

#include "core/text/Bcd.h"
#include "coreui/ControlUtils.h"
#include "editing/controls/BcdText.h"
#include "editing/controls/EditControl.h"
#include "editing/controls/FieldLink.h"

#include <QLineEdit>
#include <QVariant>

// The edits of exact decimals (BcdText.h): a key that would make the text no
// number of the edit's precision and scale is dropped with a beep; leaving
// the edit checks the whole text and, on failure, warns, takes the focus back
// and undoes the last change.

// What both edits share: the limits, the typing rule and the check on leaving.
class TCustomBCDEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TCustomBCDEdit(QWidget* parent = nullptr);

    int Precision() const { return m_limits.precision; }
    void SetPrecision(int precision) { m_limits.precision = precision; }
    int Scale() const { return m_limits.scale; }
    void SetScale(int scale) { m_limits.scale = scale; }
    bool PositiveOnly() const { return m_limits.positiveOnly; }
    void SetPositiveOnly(bool positiveOnly) { m_limits.positiveOnly = positiveOnly; }

    // What leaving the edit checks; false when the exit is refused (the
    // warning shown, the focus back and the last change undone).
    virtual bool CheckExit() = 0;

signals:
    // The edit was left with a valid text.
    void Exited();

protected:
    // The edit as the typing rule sees it.
    virtual TBcdTyping Typing() const;
    // The refusal on leaving: the message, the focus back, the last change undone.
    void RefuseExit(const QString& errorText);

    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    TBcdEditLimits m_limits;

private:
    bool m_checking = false;
};

// The free edit: it holds its value as a decimal and, with
// ShowGroupSeparated, shows it grouped ("1,234,567.5") while not focused and
// plain ("1234567,5") while focused.
class TBCDStringEdit : public TCustomBCDEdit
{
    Q_OBJECT

public:
    explicit TBCDStringEdit(QWidget* parent = nullptr);

    bool ShowGroupSeparated() const { return m_grouped; }
    void SetShowGroupSeparated(bool grouped);
    QChar BCDThousandSeparator = QLatin1Char(',');

    // The last accepted value (0 for an empty text).
    const TBcd& BcdValue() const { return m_value; }
    void SetBcdValue(const TBcd& value);
    // The value as a decimal variant; null for an empty text. While the edit
    // is focused the text is read again first (a text that is no number
    // leaves the last value).
    QVariant Value();
    // Takes a string only: its normalised form becomes the value and the
    // text; a variant of any other kind changes nothing.
    void SetValue(const QVariant& value);

    // Leaving: an empty text makes the value 0; a valid text becomes the
    // value and is shown as off focus.
    bool CheckExit() override;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void Show();

    TBcd m_value;
    bool m_grouped = false;
};

// The edit over a field of a dataset (a decimal field or a text field). A
// typed full stop or comma is the decimal separator; a text field is given
// the valid characters of the edit's limits; leaving the edit after a change
// of the user's normalises the text, checks it and writes it.
class TDBBCDStringEdit : public TCustomBCDEdit, public TFieldDataControl, public IEditControl
{
    Q_OBJECT

public:
    explicit TDBBCDStringEdit(QWidget* parent = nullptr);
    ~TDBBCDStringEdit() override;

    Qt::Alignment FieldAlignment() const { return m_fieldAlignment; }
    // Applied at the next binding or change of the record.
    void SetFieldAlignment(Qt::Alignment alignment) { m_fieldAlignment = alignment; }

    // The text as a decimal variant, null when empty; EConvertError for a
    // text that is no number.
    QVariant Value() const;

    // Shows the field's text again and applies the field settings.
    void DataChange() override;
    // Leaving after a change of the user's into a dataset that can be
    // modified: the text is normalised, checked and written.
    bool CheckExit() override;

    QString ShownText() const override { return text(); }
    bool SetOnChange(std::function<void()> handler) override;

protected:
    TBcdTyping Typing() const override;

private:
    void ApplyFieldSettings();
    void WriteField();

    Qt::Alignment m_fieldAlignment = Qt::AlignRight | Qt::AlignVCenter;
    std::function<void()> m_onChange;
};

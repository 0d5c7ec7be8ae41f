#pragma once

#include "coreui/ControlUtils.h"
#include "editing/controls/EditControl.h"
#include "editing/controls/FieldLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QStringList>

class QButtonGroup;

// The least bound controls the pages use besides the edits: each shows its
// field of the current row and writes what the user changes back into it.

// A text of several lines; written when the memo is left.
class TDBMemo : public QPlainTextEdit, public TFieldDataControl, public IEditControl
{
    Q_OBJECT

public:
    explicit TDBMemo(QWidget* parent = nullptr);
    ~TDBMemo() override;

    void DataChange() override;

    QString ShownText() const override { return toPlainText(); }

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// A combo box of items; with Values (one per item) the field holds the value
// of the chosen item, else its text. An editable box writes a typed text too.
class TDBComboBox : public QComboBox, public TFieldDataControl, public IEditControl
{
    Q_OBJECT

public:
    explicit TDBComboBox(QWidget* parent = nullptr);
    ~TDBComboBox() override;

    QStringList Values;

    void DataChange() override;

    QString ShownText() const override { return currentText(); }

private:
    void Write();
};

// A check box over a text field: ValueChecked when checked, ValueUnchecked
// when not; any other value (NULL too) shows it greyed.
class TDBCheckBox : public QCheckBox, public TFieldDataControl, public IEditControl
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TDBCheckBox(QWidget* parent = nullptr);
    ~TDBCheckBox() override;

    QString ValueChecked = QStringLiteral("Y");
    QString ValueUnchecked = QStringLiteral("N");
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    void DataChange() override;

    // The checked or unchecked value, empty when greyed.
    QString ShownText() const override;
    bool TextFollowsField() const override { return false; }
    TRequiredMark RequiredMark() const override { return TRequiredMark::None; }

protected:
    // A click toggles between checked and unchecked (never to greyed), and
    // does nothing while read-only.
    void nextCheckState() override;

private:
    bool m_readOnly = false;
};

// A group of radio buttons, one per item of Items; the field holds the value
// (Values, else the item's text) of the checked one.
class TDBRadioGroup : public QGroupBox, public TFieldDataControl, public IEditControl
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TDBRadioGroup(QWidget* parent = nullptr);
    ~TDBRadioGroup() override;

    void SetItems(const QStringList& items, const QStringList& values = {});
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // The value of the checked item; empty when none is checked.
    QString Value() const;
    // Checks the item of the value (none for an unknown value).
    void SetValue(const QString& value);

    void DataChange() override;

    QString ShownText() const override { return Value(); }
    TRequiredMark RequiredMark() const override { return TRequiredMark::None; }

private:
    QButtonGroup* m_buttons = nullptr;
    QStringList m_values;
    bool m_readOnly = false;
};

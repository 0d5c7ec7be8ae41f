/*
 * Binds four plain Qt widgets to a dataset field through the m_link they inherit. DataChange
 * copies the field's text into the widget, and the user's own input goes the other way through
 * WriteFieldText, where a dataset's Exception becomes a warning box. The memo writes when it loses
 * the focus, the others as soon as the user clicks, chooses or types. Each class keeps the two
 * directions apart, so that showing a row does not count as input and write the row back.
 */
#include "editing/controls/DBControls.h"

#include "core/MsgDialogs.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The field's text of the current row; empty without one.
QString FieldText_DBControls(const TFieldLink& link)
{
    const TField* field = link.Field();
    return field ? field->Text() : QString();
}

// Writes what the user chose; a refusal of the dataset is shown, not thrown
// out of the widget's event.
void WriteFieldText(TFieldLink& link, const QString& text, QWidget* control)
{
    try {
        link.Write([&](TField& field) { field.SetText(text); });
    } catch (const Exception& e) {
        MsgWarning(e.message(), control);
    }
}

} // namespace

TDBMemo::TDBMemo(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

TDBMemo::~TDBMemo() = default;

void TDBMemo::DataChange()
{
    setPlainText(FieldText_DBControls(m_link));
    // The modified mark stands for typing since the last load; focusOutEvent decides by it whether
    // there is anything to write.
    document()->setModified(false);
}

void TDBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (isReadOnly() || !document()->isModified())
        return;
    WriteFieldText(m_link, toPlainText(), this);
    document()->setModified(false);
}

// ---------------------------------------------------------------------------

TDBComboBox::TDBComboBox(QWidget* parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this] { Write(); });
    // editTextChanged also fires when the program sets the text. Qt clears the line edit's
    // modified mark on such a change, so only typed text gets through here; a choice from the list
    // arrives through activated instead.
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (lineEdit() && lineEdit()->isModified())
            Write();
    });
}

TDBComboBox::~TDBComboBox() = default;

void TDBComboBox::DataChange()
{
    const QString text = FieldText_DBControls(m_link);
    // With Values the field's text is looked up there and its position is the item's index: Values
    // {"A", "B"} and a field of "B" select item 1. An unknown text gives -1, which clears the
    // choice, and an editable box then shows the text itself.
    const int index = Values.isEmpty() ? findText(text) : int(Values.indexOf(text));
    setCurrentIndex(index);
    if (index < 0 && isEditable())
        setEditText(text);
}

void TDBComboBox::Write()
{
    const int index = currentIndex();
    // Typing in an editable box can leave the index on the item chosen before, so the index counts
    // only while its item's text is still the one shown. With items {"One", "Two"} and Values
    // {"1", "2"}, choosing "Two" writes "2", but typing on to "Twos" writes "Twos".
    const bool chosen = index >= 0 && itemText(index) == currentText();
    const QString value = chosen && index < Values.size() ? Values.at(index) : currentText();
    WriteFieldText(m_link, value, this);
}

// ---------------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
    setTristate(true);
    // clicked is not emitted by setCheckState, so DataChange can set the mark without causing a
    // write.
    connect(this, &QCheckBox::clicked, this, [this] { WriteFieldText(m_link, ShownText(), this); });
}

TDBCheckBox::~TDBCheckBox() = default;

void TDBCheckBox::DataChange()
{
    const QString text = FieldText_DBControls(m_link);
    setCheckState(text == ValueChecked     ? Qt::Checked
                  : text == ValueUnchecked ? Qt::Unchecked
                                           : Qt::PartiallyChecked);
}

QString TDBCheckBox::ShownText() const
{
    switch (checkState()) {
    case Qt::Checked:
        return ValueChecked;
    case Qt::Unchecked:
        return ValueUnchecked;
    default:
        return {};
    }
}

void TDBCheckBox::nextCheckState()
{
    // Greyed counts as not checked here, so the first click on a greyed box checks it.
    if (!m_readOnly)
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// ---------------------------------------------------------------------------

TDBRadioGroup::TDBRadioGroup(QWidget* parent)
    : QGroupBox(parent)
    , m_buttons(new QButtonGroup(this))
{
    new QVBoxLayout(this);
    // idClicked comes from clicks alone; the setChecked calls in SetValue do not lead to a write.
    connect(m_buttons, &QButtonGroup::idClicked, this, [this] { WriteFieldText(m_link, Value(), this); });
}

TDBRadioGroup::~TDBRadioGroup() = default;

void TDBRadioGroup::SetItems(const QStringList& items, const QStringList& values)
{
    // buttons() returns a list of its own, so the loop is not disturbed when a deleted button
    // drops out of the group.
    for (QAbstractButton* button : m_buttons->buttons())
        delete button;
    m_values.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        button->setEnabled(!m_readOnly);
        // The id is the item's index and must match its place in m_values, because Value and
        // SetValue translate between the two by it.
        m_buttons->addButton(button, i);
        layout()->addWidget(button);
        // An item without a value stands for its own text: items {"Yes", "No"} with values {"1"}
        // give {"1", "No"}.
        m_values.append(i < values.size() ? values.at(i) : items.at(i));
    }
    // The new buttons start unchecked, so the field's value has to be shown again.
    DataChange();
}

void TDBRadioGroup::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (QAbstractButton* button : m_buttons->buttons())
        button->setEnabled(!readOnly);
}

QString TDBRadioGroup::Value() const
{
    const int id = m_buttons->checkedId();
    return id >= 0 && id < m_values.size() ? m_values.at(id) : QString();
}

void TDBRadioGroup::SetValue(const QString& value)
{
    // An unknown value gives -1, which no button has as its id, so the code goes on to uncheck
    // them all. Of duplicate values the first item is checked.
    const int id = int(m_values.indexOf(value));
    if (QAbstractButton* button = m_buttons->button(id)) {
        button->setChecked(true);
        return;
    }
    // No item checked: the group lets go of its one checked button for a moment.
    m_buttons->setExclusive(false);
    for (QAbstractButton* other : m_buttons->buttons())
        other->setChecked(false);
    m_buttons->setExclusive(true);
}

void TDBRadioGroup::DataChange()
{
    SetValue(FieldText_DBControls(m_link));
}

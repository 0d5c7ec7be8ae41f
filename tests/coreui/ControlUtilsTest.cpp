/*
 * Exercises, on real widgets, the helpers that check a control for a value and those that switch
 * groups of controls between editable, read-only and disabled. A one-row data set and an edit
 * implementing IDataControl let a test set the bound field and the shown text independently.
 * Warnings go to a recording service whose list grows during the test, while other outcomes are
 * read back from widget state, palettes and the data set. In the state tests, later calls start
 * from what earlier ones left behind.
 */
#include "core/data/DataSet.h"
#include "core/MsgDialogs.h"
#include "coreui/ControlUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// One row with the text field "code" (NULL when the value is invalid).
class OneRowDataSet : public TDataSet
{
public:
    explicit OneRowDataSet(QVariant value) : m_value(std::move(value)) {}

protected:
    // The field has to be defined before the row is appended, because the row carries one value
    // for that one field.
    void InternalOpen() override
    {
        TFieldDef def;
        def.name = QStringLiteral("code");
        def.type = ftString;
        def.size = 20;
        DefineFields({def});
        AppendRow({m_value});
    }

private:
    QVariant m_value;
};

// An edit bound to a field.
class BoundEdit : public QLineEdit, public IDataControl
{
public:
    // The data set is borrowed: the edit hands the pointer out through DataSource() and does not
    // delete it.
    BoundEdit(TDataSet* dataSet, QString field, QWidget* parent = nullptr)
        : QLineEdit(parent), m_dataSet(dataSet), m_field(std::move(field))
    {
    }
    TDataSet* DataSource() const override { return m_dataSet; }
    QString DataField() const override { return m_field; }

private:
    TDataSet* m_dataSet;
    QString m_field;
};

// The expected message is this prefix, with its trailing blank, followed by the caption in double
// quotes.
const QString kRequired = QStringLiteral("Необходимо заполнить поле ");

} // namespace

TEST(CheckControlFilledTest, BlankTextsBoundFieldsAndOtherControls)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    QWidget window;
    auto* blank = new QLineEdit(QStringLiteral("   "), &window);
    auto* filled = new QLineEdit(QStringLiteral(" 12 "), &window);
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    auto* memo = new QPlainTextEdit(QStringLiteral("\n  \n"), &window);
    auto* plain = new QWidget(&window);
    // Braces matter here: with round brackets this would declare a function instead of an object.
    OneRowDataSet nullRow{QVariant()};
    nullRow.Open();
    OneRowDataSet valueRow{QStringLiteral("QX00")};
    valueRow.Open();
    // The two bound edits contradict their own text: this one shows text over a NULL field and
    // must fail, while boundValue shows nothing over a filled field and must pass.
    auto* boundNull = new BoundEdit(&nullRow, QStringLiteral("code"), &window);
    boundNull->setText(QStringLiteral("typed, but the field counts"));
    auto* boundValue = new BoundEdit(&valueRow, QStringLiteral("code"), &window);

    struct Case
    {
        const char* name;
        QString caption;
        QWidget* control;
        bool doCheck;
        bool expected;
        QString message; // empty: none
    };
    // A colon at the end of the caption is dropped from the message, so "Код депонента:" is
    // reported as "Код депонента". In the "not checked" case the blank edit still yields false;
    // doCheck being off silences the warning but does not turn the answer into true.
    const Case cases[] = {
        {"blanks only, caption with a colon", QStringLiteral("Код депонента:"), blank, true, false,
         kRequired + QStringLiteral("\"Код депонента\"")},
        {"filled", QStringLiteral("Код:"), filled, true, true, QString()},
        {"not checked", QStringLiteral("Код:"), blank, false, false, QString()},
        {"empty combo box", QStringLiteral("Вид"), combo, true, false, kRequired + QStringLiteral("\"Вид\"")},
        {"blank memo", QStringLiteral("Основание"), memo, true, false, kRequired + QStringLiteral("\"Основание\"")},
        {"a control without a value", QStringLiteral("Панель"), plain, true, true, QString()},
        {"bound to a NULL field", QStringLiteral("Код"), boundNull, true, false, kRequired + QStringLiteral("\"Код\"")},
        {"bound to a filled field", QStringLiteral("Код"), boundValue, true, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded list is not cleared between cases, so silence is proved by an unchanged
        // count and a warning by a count one higher.
        const size_t before = messages.Messages().size();
        EXPECT_EQ(CheckControlFilled(c.caption, c.control, c.doCheck), c.expected);
        if (c.message.isEmpty()) {
            EXPECT_EQ(messages.Messages().size(), before);
        } else {
            // Fatal on purpose, since back() on an empty list would be undefined.
            ASSERT_EQ(messages.Messages().size(), before + 1);
            EXPECT_EQ(messages.Messages().back().text, c.message);
            EXPECT_EQ(messages.Messages().back().kind, TMessageKind::Warning);
        }
    }
    QLabel label(QStringLiteral("Счет:"));
    EXPECT_FALSE(CheckLabeledControlFilled(&label, blank));
    EXPECT_EQ(messages.Messages().back().text, kRequired + QStringLiteral("\"Счет\""));
}

TEST(ControlStateTest, ReadOnlyWithColourLabelsTabStopAndChildren)
{
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* edit = new QLineEdit(panel);
    auto* label = new QLabel(QStringLiteral("Код"), panel);
    label->setBuddy(edit);
    auto* combo = new QComboBox(panel);
    auto* spin = new QSpinBox(panel);
    const QColor normal(Qt::yellow);

    // Only the panel is listed, so whatever changes on the edit, label, combo box and spin box
    // shows that the call descended to the children.
    SetControlListReadOnly({panel}, true, true, true, normal, true, true);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(spin->isReadOnly());
    // Read-only edits take the palette's Button colour as their background; the yellow passed in
    // is used only once the edit is writable again.
    EXPECT_EQ(edit->palette().color(QPalette::Base), edit->palette().color(QPalette::Button));
    EXPECT_FALSE(combo->isEnabled()) << "a combo box without a read-only switch is disabled";
    EXPECT_FALSE(label->isEnabled());
    // The policy is a set of flags, so the Tab bit is masked out rather than compared with a whole
    // policy value.
    EXPECT_FALSE(edit->focusPolicy() & Qt::TabFocus);

    SetControlListReadOnly({panel}, false, true, true, normal, true, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_EQ(edit->palette().color(QPalette::Base), normal);
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_TRUE(edit->focusPolicy() & Qt::TabFocus);

    // Without Recurse the children of a panel are not touched.
    SetControlListReadOnly({panel}, true);
    // The edit was left writable by the previous call, so it would read as read-only here if the
    // panel's call had reached it.
    EXPECT_FALSE(edit->isReadOnly());
    // Without UseColor the colour stays.
    SetControlListReadOnly({edit}, true, false);
    // Read-only is applied this time, yet the background is still the yellow set when the edit was
    // last made writable.
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->palette().color(QPalette::Base), normal);
}

// A composite edit types into an inner edit, its focus proxy, which keeps a
// background of its own: the colour must reach that edit, where the user sees it.
TEST(ControlStateTest, AComposedEditsColourReachesTheEditTypedInto)
{
    QWidget window;
    auto* composite = new QLineEdit(&window);
    auto* inner = new QLineEdit(composite);
    // An explicitly set Base colour is not overridden by the parent's palette, so colouring the
    // composite alone would leave the inner edit white.
    QPalette own = inner->palette();
    own.setColor(QPalette::Base, Qt::white);
    inner->setPalette(own);
    composite->setFocusProxy(inner);
    // Same parent and same palette as the inner edit, but not the focus proxy, so it shows whether
    // the colour spreads too far.
    auto* beside = new QLineEdit(composite);
    beside->setPalette(own);
    const QColor aqua(Qt::cyan);

    SetControlListReadOnly({composite}, false, true, false, aqua);
    EXPECT_EQ(inner->palette().color(QPalette::Base), aqua);
    EXPECT_EQ(beside->palette().color(QPalette::Base), QColor(Qt::white)) << "only the edit typed into";

    // With the colour arguments omitted, the read-only background is still applied and again
    // reaches the inner edit.
    SetControlListReadOnly({composite}, true);
    EXPECT_EQ(inner->palette().color(QPalette::Base), composite->palette().color(QPalette::Button));
}

TEST(ControlStateTest, DataControlsDisabledAndReset)
{
    QWidget window;
    auto* panel = new QWidget(&window);
    OneRowDataSet row{QStringLiteral("QX00")};
    row.Open();
    auto* bound = new BoundEdit(&row, QStringLiteral("code"), panel);
    auto* check = new QCheckBox(panel);
    check->setChecked(true);

    // The last argument asks for a reset along with the disabling: the check box loses its tick
    // and the bound field becomes NULL.
    SetDataControlsDisabled({panel}, true, true);
    EXPECT_FALSE(bound->isEnabled());
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(row.FieldByName(QStringLiteral("code")).IsNull()) << "the bound field is cleared";
    // Clearing the field puts the data set into edit mode, and the change is left there unposted.
    EXPECT_EQ(row.State(), dsEdit);

    // Ticked again so that the second reset has something to undo.
    check->setChecked(true);
    SetDataControlsDisabled({panel}, false, true);
    EXPECT_TRUE(bound->isEnabled());
    EXPECT_FALSE(check->isChecked()) << "reset also when enabling";
}

TEST(ControlStateTest, DisableControlsLeavesLabelsWhenAsked)
{
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* label = new QLabel(QStringLiteral("Код"), panel);
    auto* edit = new QLineEdit(panel);

    DisableControls({panel}, true, true, true);
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    // A child of a disabled panel reports isEnabled() as false in any case. WA_ForceDisabled is
    // set only when a widget is disabled itself, so it tells the two apart.
    EXPECT_FALSE(label->testAttribute(Qt::WA_ForceDisabled)) << "the label itself is left as it was";

    DisableControls({panel}, false, true, true);
    EXPECT_TRUE(edit->isEnabled());
    // Listed directly and with both trailing flags off, the label is disabled just like the edit.
    DisableControls({label, edit}, true, false, false);
    EXPECT_FALSE(label->isEnabled());
    EXPECT_FALSE(edit->isEnabled());
}

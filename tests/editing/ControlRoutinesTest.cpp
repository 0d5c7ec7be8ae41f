// The routines that read, find, colour, enable and clear the controls of a
// page, over a small page built here of every kind of control they know.
#include "editing/controls/ControlRoutines.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/Frame.h"
#include "editing/controls/kvbEditReadOnly.h"

#include "core/data/KVBClientDataSet.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

#include "QStringPrinter.h"

namespace {

// Checks the free routines that take a widget pointer and act by the kind of control behind it.
// The fixture builds one row of data and a page with both bound and unbound controls, so each test
// can compare what a routine returns or changes with the field, the widget and its palette. The
// state of the dataset matters throughout: it starts in browse state, and tests that write to
// fields call Edit first. Unsupported kinds are expected to raise an exception that names their
// class.
const QColor kAqua_ControlRoutinesTest(0, 255, 255);

// Reads the Base role, the one a text field is filled with. The colour comes from the widget's
// palette, so nothing has to be painted or shown.
QColor Background(const QWidget* w)
{
    return w->palette().color(QPalette::Base);
}

// A page of one row: text fields code, acc, memo, kind, flag, choice and a
// date field deadline, each control bound to its field.
class ControlRoutinesTest : public ::testing::Test
{
protected:
    // The row is filled and posted before any control is bound, so the controls have a current
    // record to show as soon as SetDataSource names their field.
    void SetUp() override
    {
        // The default locale belongs to the whole process. It is kept here and put back in
        // TearDown, so that tests run later do not inherit the Russian one.
        m_previousLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        for (const char* name : {"code", "acc", "memo", "kind", "flag", "choice"}) {
            TFieldDef def;
            def.name = QString::fromLatin1(name);
            def.type = ftString;
            def.size = 40;
            data.FieldDefs().push_back(def);
        }
        TFieldDef deadline;
        deadline.name = QStringLiteral("deadline");
        deadline.type = ftDate;
        data.FieldDefs().push_back(deadline);
        data.CreateDataSet();
        data.Append();
        data.FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("AB1"));
        data.FieldByName(QStringLiteral("acc")).SetAsString(QStringLiteral("40702"));
        data.FieldByName(QStringLiteral("memo")).SetAsString(QStringLiteral("две\nстроки"));
        data.FieldByName(QStringLiteral("kind")).SetAsString(QStringLiteral("B"));
        data.FieldByName(QStringLiteral("flag")).SetAsString(QStringLiteral("Y"));
        data.FieldByName(QStringLiteral("choice")).SetAsString(QStringLiteral("2"));
        data.FieldByName(QStringLiteral("deadline")).SetValue(QDate(2024, 3, 5));
        // Leaves the dataset browsing. The test of disabling relies on this to see that a field is
        // not cleared in that state.
        data.Post();

        auto* layout = new QVBoxLayout(&page);
        // The controls are children of page, which deletes them; the fixture's pointers to them
        // own nothing.
        code = new TDBCodeEdit(&page);
        code->SetDataSource(&data, QStringLiteral("code"));
        accLabel = new QLabel(QStringLiteral("Счёт:"), &page);
        acc = new TkvbDBEdit(&page);
        acc->SetDataSource(&data, QStringLiteral("acc"));
        // The buddy link is what ties the caption to the edit: when acc is disabled, accLabel is
        // expected to turn grey with it.
        accLabel->setBuddy(acc);
        memo = new TDBMemo(&page);
        memo->SetDataSource(&data, QStringLiteral("memo"));
        kind = new TDBComboBox(&page);
        kind->addItems({QStringLiteral("Акции"), QStringLiteral("Облигации")});
        // Values runs parallel to the items: the stored "B" is at index 1, so the box shows the
        // item at index 1, "Облигации". Items and values must be kept in the same order and
        // number.
        kind->Values = {QStringLiteral("A"), QStringLiteral("B")};
        kind->SetDataSource(&data, QStringLiteral("kind"));
        flag = new TDBCheckBox(&page);
        flag->SetDataSource(&data, QStringLiteral("flag"));
        choice = new TDBRadioGroup(&page);
        choice->SetItems({QStringLiteral("Первый"), QStringLiteral("Второй")}, {QStringLiteral("1"), QStringLiteral("2")});
        choice->SetDataSource(&data, QStringLiteral("choice"));
        deadlineEdit = new TkvbDBDateEdit(&page);
        deadlineEdit->SetDataSource(&data, QStringLiteral("deadline"));
        plainEdit = new QLineEdit(QStringLiteral("свободный"), &page);
        plainCombo = new QComboBox(&page);
        plainCombo->addItems({QStringLiteral("один"), QStringLiteral("два")});
        plainCode = new TCodeEdit(&page);
        // The trailing space is deliberate: the text must come back as "XY ", not trimmed.
        plainCode->SetText(QStringLiteral("XY "));
        label = new QLabel(QStringLiteral("Надпись"), &page);
        for (QWidget* w : std::initializer_list<QWidget*>{code, accLabel, acc, memo, kind, flag, choice, deadlineEdit,
                                                          plainEdit, plainCombo, plainCode, label})
            layout->addWidget(w);
    }
    void TearDown() override { QLocale::setDefault(m_previousLocale); }

    // Declared before page, and so destroyed after it: the bound controls go while their dataset
    // still exists.
    TKVBClientDataSet data;
    QWidget page;
    TDBCodeEdit* code = nullptr;
    QLabel* accLabel = nullptr;
    TkvbDBEdit* acc = nullptr;
    TDBMemo* memo = nullptr;
    TDBComboBox* kind = nullptr;
    TDBCheckBox* flag = nullptr;
    TDBRadioGroup* choice = nullptr;
    TkvbDBDateEdit* deadlineEdit = nullptr;
    QLineEdit* plainEdit = nullptr;
    QComboBox* plainCombo = nullptr;
    TCodeEdit* plainCode = nullptr;
    QLabel* label = nullptr;
    RecordingMessageService messages;
    // Holds a reference to messages, so it has to stay declared after it; members are destroyed in
    // reverse order.
    ScopedMessageService installed{messages};

private:
    QLocale m_previousLocale;
};

// What counts as the text differs by kind. The combo box gives the caption it shows, "Облигации",
// and not the stored "B", while the radio group and the check box give the stored value, "2" and
// "Y", and not a caption.
TEST_F(ControlRoutinesTest, TextsShownByEveryKind)
{
    const struct
    {
        QWidget* control;
        QString text;
    } cases[] = {
        {code, QStringLiteral("AB1")},         {acc, QStringLiteral("40702")},
        {memo, QStringLiteral("две\nстроки")}, {kind, QStringLiteral("Облигации")},
        {flag, QStringLiteral("Y")},           {choice, QStringLiteral("2")},
        {deadlineEdit, QStringLiteral("05.03.2024")}, {plainEdit, QStringLiteral("свободный")},
        {plainCombo, QStringLiteral("один")},  {plainCode, QStringLiteral("XY ")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTextFromComponent(c.control), c.text) << c.control->metaObject()->className();

    // The check box: its unchecked value, and nothing when greyed.
    flag->setCheckState(Qt::Unchecked);
    EXPECT_EQ(GetTextFromComponent(flag), QStringLiteral("N"));
    flag->setCheckState(Qt::PartiallyChecked);
    EXPECT_EQ(GetTextFromComponent(flag), QString());
    // From here the other direction is checked: a change in the field must reach the check box at
    // once. "N" unticks it, and a null field shows as the grey state, not as unticked.
    data.Edit();
    data.FieldByName(QStringLiteral("flag")).SetAsString(QStringLiteral("N"));
    EXPECT_EQ(flag->checkState(), Qt::Unchecked);
    data.FieldByName(QStringLiteral("flag")).Clear();
    EXPECT_EQ(flag->checkState(), Qt::PartiallyChecked);

    try {
        // A label is not a kind the routine reads, so it must throw; returning normally would
        // reach the failure line below.
        GetTextFromComponent(label);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Добавьте обработку класса QLabel в BaseOrderView.GetTextFromComponent"));
    }
}

TEST_F(ControlRoutinesTest, ADatasetWithItsControlsDisabledGivesTheFieldsText)
{
    // While controls are disabled, field changes are not passed on to the screen, so the field and
    // the control can differ. The code edit still shows AB1 when its field already holds ZZ9, and
    // the routine must return ZZ9.
    data.DisableControls();
    data.Edit();
    data.FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("ZZ9"));
    data.FieldByName(QStringLiteral("flag")).SetAsString(QStringLiteral("N"));
    EXPECT_EQ(code->Text(), QStringLiteral("AB1")); // the screen has not followed
    EXPECT_EQ(GetTextFromComponent(code), QStringLiteral("ZZ9"));
    EXPECT_EQ(GetTextFromComponent(flag), QStringLiteral("Y")); // a check box tells what it shows
    data.EnableControls();
}

TEST_F(ControlRoutinesTest, BindingsAreReadFromTheBoundControlsOnly)
{
    EXPECT_TRUE(IsDataAwareEdit(code));
    EXPECT_TRUE(IsDataAwareEdit(choice));
    EXPECT_FALSE(IsDataAwareEdit(plainEdit));
    EXPECT_FALSE(IsDataAwareEdit(plainCode));
    EXPECT_EQ(GetControlDataField(deadlineEdit), QStringLiteral("deadline"));
    EXPECT_EQ(GetControlDataField(plainEdit), QString());
    // Field names are matched without regard to case but as a whole: "ACC" finds acc, "acc2" does
    // not.
    EXPECT_TRUE(ControlHasDataField(acc, QStringLiteral("ACC")));
    EXPECT_FALSE(ControlHasDataField(acc, QStringLiteral("acc2")));
    // Compares addresses: the routine must return the dataset's own field object, not one with an
    // equal value.
    EXPECT_EQ(GetControlField(memo), &data.FieldByName(QStringLiteral("memo")));
    EXPECT_TRUE(IsBoundToOpenDataSet(memo));

    // Binding to an unknown name is accepted and leaves the edit without a field, so being bound
    // is not enough for IsBoundToOpenDataSet.
    TkvbDBEdit stray;
    stray.SetDataSource(&data, QStringLiteral("no_such_field"));
    EXPECT_FALSE(IsBoundToOpenDataSet(&stray));
    EXPECT_FALSE(IsBoundToOpenDataSet(plainEdit));
    // After closing, the binding of memo itself is unchanged, yet it no longer yields a field;
    // callers of GetControlField have to expect null.
    data.Close();
    EXPECT_FALSE(IsBoundToOpenDataSet(memo));
    EXPECT_EQ(GetControlField(memo), nullptr);
}

// Each handler adds its own amount, so the sum tells which of them ran: 1 + 10 = 11 after the
// first two edits, then 100 more makes 111. Had the first handler on acc stayed beside the second,
// the sum would be 112.
TEST_F(ControlRoutinesTest, OnChangeIsSetOnTheLineAndCodeEditsOnly)
{
    int changes = 0;
    SetOnChange(acc, [&] { ++changes; });
    SetOnChange(code, [&] { changes += 10; });
    acc->setText(QStringLiteral("1"));
    code->SetText(QStringLiteral("2"));
    EXPECT_EQ(changes, 11);
    // Set, not added: the second handler replaces the first.
    SetOnChange(acc, [&] { changes += 100; });
    acc->setText(QStringLiteral("3"));
    EXPECT_EQ(changes, 111);

    // Being a line edit is not enough: the plain QLineEdit is refused just as the date edit is,
    // with its class name at the end of the message.
    for (QObject* other : std::initializer_list<QObject*>{deadlineEdit, plainEdit}) {
        try {
            SetOnChange(other, [] {});
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Добавить в SetOnChange реализацию для ")
                                       + QString::fromLatin1(other->metaObject()->className()));
        }
    }
}

TEST_F(ControlRoutinesTest, RequiredColourOrTheControlsOwnFlag)
{
    SetRequiredColor(plainEdit, true);
    EXPECT_EQ(Background(plainEdit), kAqua_ControlRoutinesTest);
    SetRequiredColor(plainEdit, false);
    // Switching the flag off must bring back the application's colour for this widget, whatever
    // the style makes it, so no fixed colour is expected here.
    EXPECT_EQ(Background(plainEdit), QApplication::palette(plainEdit).color(QPalette::Base));

    // The code edit has no colour of its own to paint: its Required flag paints its edit.
    SetRequiredColor(code, true);
    EXPECT_TRUE(code->Required());
    EXPECT_EQ(Background(code->Edit()), kAqua_ControlRoutinesTest);

    // Check boxes and radio groups are left as they are.
    const QColor flagBefore = Background(flag);
    // Taken before the calls, because the usual background depends on the style; the test asks
    // only that it does not change.
    const QColor choiceBefore = Background(choice);
    SetRequiredColor(flag, true);
    SetRequiredColor(choice, true);
    EXPECT_EQ(Background(flag), flagBefore);
    EXPECT_EQ(Background(choice), choiceBefore);
}

// Follows acc through its states: disabled, required, then enabled but read-only. The arguments
// after the control are, by their effect, enabled, required, read-only and clear. Clearing is
// tried twice, first while browsing, where the field keeps 40702, then after Edit, where it is
// emptied.
TEST_F(ControlRoutinesTest, DisablingGreysTheControlAndItsLabelAndClearsOnlyOutsideBrowsing)
{
    acc->SetReadOnly(false);
    SetControlEnabled(acc, false, false, false, true);
    EXPECT_TRUE(acc->isReadOnly());
    EXPECT_EQ(Background(acc), QApplication::palette(acc).color(QPalette::Button));
    EXPECT_FALSE(accLabel->isEnabled());
    // Tests the single tab bit, since focus policies such as StrongFocus combine it with others.
    EXPECT_FALSE(acc->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(data.FieldByName(QStringLiteral("acc")).AsString(), QStringLiteral("40702")); // browsing

    data.Edit();
    // The list mixes bound and unbound controls. The bound ones are judged by their fields, the
    // unbound ones by what they show; for the combo box, empty means index -1, no item chosen.
    SetControlsEnabled({acc, deadlineEdit, flag, plainEdit, plainCombo, plainCode}, false, false, false, true);
    EXPECT_TRUE(data.FieldByName(QStringLiteral("acc")).AsString().isEmpty());
    EXPECT_TRUE(data.FieldByName(QStringLiteral("deadline")).IsNull());
    EXPECT_TRUE(data.FieldByName(QStringLiteral("flag")).AsString().isEmpty());
    EXPECT_EQ(plainEdit->text(), QString());
    EXPECT_EQ(plainCombo->currentIndex(), -1);
    EXPECT_EQ(plainCode->Text(), QString());

    SetControlEnabled(acc, true, true);
    EXPECT_FALSE(acc->isReadOnly());
    EXPECT_TRUE(accLabel->isEnabled());
    EXPECT_TRUE(acc->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(Background(acc), kAqua_ControlRoutinesTest);

    // Enabled but read-only differs from disabled in its look: the background is the normal Base
    // colour, not the Button grey, though the edit still refuses input and is left out of the tab
    // order.
    SetControlEnabled(acc, true, false, true);
    EXPECT_TRUE(acc->isReadOnly());
    EXPECT_FALSE(acc->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(Background(acc), QApplication::palette(acc).color(QPalette::Base));
}

// The hidden parent comes first and holds a matching edit, so a search that ignored hiding could
// stop there. The form itself is never shown, so isVisible() is false for everything on it; the
// search has to tell an explicitly hidden parent from one merely not on screen yet.
TEST_F(ControlRoutinesTest, AControlIsFoundByItsFieldThroughFramesAndVisibleParentsOnly)
{
    QWidget form;
    auto* hidden = new QWidget(&form);
    auto* inHidden = new TkvbDBEdit(hidden);
    inHidden->SetDataSource(&data, QStringLiteral("acc"));
    hidden->hide();
    auto* panel = new QWidget(&form);
    auto* onPanel = new TkvbDBEdit(panel);
    onPanel->SetDataSource(&data, QStringLiteral("ACC"));
    // One frame inside the other, with the edit a level deeper on a plain panel. Asking for
    // frmBank must therefore look through frmAccount as well, and asking for frmAccount must find
    // a frame that is not a direct child of the form.
    auto* outer = new TFrame(&form);
    outer->setObjectName(QStringLiteral("frmBank"));
    auto* inner = new TFrame(outer);
    inner->setObjectName(QStringLiteral("frmAccount"));
    auto* innerPanel = new QWidget(inner);
    auto* inFrame = new TkvbDBEdit(innerPanel);
    inFrame->SetDataSource(&data, QStringLiteral("acc"));
    auto* dateInFrame = new TkvbDBDateEdit(inner);
    dateInFrame->SetDataSource(&data, QStringLiteral("deadline"));

    const struct
    {
        const char* field;
        const char* frame;
        // An empty frame name searches the whole form, where onPanel is found for acc. An unknown
        // frame gives nothing, even though the field is present elsewhere; frame names, like field
        // names, ignore case.
        QWidget* found; // null: none
    } cases[] = {
        {"acc", "", onPanel},       {"Acc", "FRMBANK", inFrame},     {"acc", "frmAccount", inFrame},
        {"acc", "frmOther", nullptr}, {"deadline", "", dateInFrame}, {"memo", "", nullptr},
    };
    for (const auto& c : cases) {
        // Starts from a control that is not on this form, so the null expected in the failing
        // cases proves that the routine resets the variable and does not just leave it alone.
        QWidget* control = plainEdit;
        EXPECT_EQ(FindControlByDataField(&form, QString::fromLatin1(c.field), control, QString::fromLatin1(c.frame)),
                  c.found != nullptr)
            << c.field << " in " << c.frame;
        EXPECT_EQ(control, c.found) << c.field << " in " << c.frame;
    }
}

} // namespace

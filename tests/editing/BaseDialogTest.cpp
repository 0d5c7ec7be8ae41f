// The closing protocol of the OK/Cancel dialog: what each way of closing asks,
// checks and calls, driven without a user through the recording message service.
#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/forms/BaseDialog.h"
#include "editing/ports/HelpFiles.h"

#include "ProgramLogCapture.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "QStringPrinter.h"

namespace {

const QString kAskSave = QStringLiteral("Данные были изменены. Сохранить?");
const QString kErrorsFound =
    QStringLiteral("При проверке обнаружены ошибки, без устранения которых документ может быть не принят к исполнению.");

// A dialog that records the steps the protocol takes and fails where told.
class ProbeDialog : public TfrmBaseDialog
{
public:
    // By the time the constructor body runs, the members exist and virtual calls already reach the
    // overrides below, so "InitializeForm" is recorded here. A test that compares the later steps
    // has to clear calls first.
    ProbeDialog() { Prepare(); }

    // Step names in the order they were entered; a step that raises is still listed.
    QStringList calls;
    bool changed = false;
    // What ValidCheck returns. Empty means valid; any other text ends the save before SyntaxCheck
    // and is shown to the user.
    QString invalid;
    // What the syntax check adds to the error list.
    TErrorType finding = etSuccess;
    // The step that raises.
    QString raising;

    using TfrmBaseDialog::FModified;
    using TfrmBaseDialog::Modified;

protected:
    void InitializeForm() override
    {
        TfrmBaseDialog::InitializeForm();
        Step(QStringLiteral("InitializeForm"));
    }
    // Not recorded as a step, so the expected sequences do not depend on how often the dialog
    // asks.
    bool IsDataChanged() override { return changed; }
    QString ValidCheck() override
    {
        Step(QStringLiteral("ValidCheck"));
        return invalid;
    }
    void FixChanges() override { Step(QStringLiteral("FixChanges")); }
    bool SyntaxCheck() override
    {
        // Recorded first: if this step is told to raise, nothing reaches the error list.
        Step(QStringLiteral("SyntaxCheck"));
        if (finding != etSuccess)
            OrderSyntaxChecker().AddErrorInList(finding, QStringLiteral("Не заполнено поле"), kNoPage, nullptr);
        // The finding is already in the list when the base check runs, which is what leads to the
        // question about errors in the expected messages.
        return TfrmBaseDialog::SyntaxCheck();
    }
    void UpdateEdit() override { Step(QStringLiteral("UpdateEdit")); }
    void CancelEdit() override { Step(QStringLiteral("CancelEdit")); }

private:
    void Step(const QString& name)
    {
        // The name is added before the throw, so the raising step is the last entry of calls.
        calls << name;
        if (name == raising)
            throw Exception(QStringLiteral("Сбой шага ") + name);
    }
};

class BaseDialogTest : public ::testing::Test
{
protected:
    // The checker is shared by the whole program and outlives a test. Its list is released before
    // and after each one, so that no test sees the errors of its neighbour.
    void SetUp() override { OrderSyntaxChecker().FreeErrorListWindow(); }
    void TearDown() override { OrderSyntaxChecker().FreeErrorListWindow(); }

    // The first line of each message shown.
    QStringList Shown() const
    {
        // Cuts at the line feed only. kCannotSave holds a carriage return, so its reason "Код уже
        // занят" stays in the compared text.
        QStringList texts;
        for (const auto& message : messages.Messages())
            texts << message.text.section(QLatin1Char('\n'), 0, 0);
        return texts;
    }

    // Declared before scoped, which refers to it; members are destroyed in reverse order, so the
    // recorder outlives its registration.
    RecordingMessageService messages;
    ScopedMessageService scoped{messages};
};

enum class TClose { Ok, Cancel, TitleBar, Escape };

struct CloseCase
{
    const char* name;
    TClose how;
    bool changed;
    const char* invalid;
    TErrorType finding;
    // Replies queued in the order the questions come; a row that expects no question leaves this
    // empty.
    std::vector<int> answers;
    QStringList calls;
    QStringList shown;
    bool closed;
    // Compared only when closed is true; the rows that stay open carry a 0 nobody reads.
    int result;
};

// Lets a failing case print its name instead of the raw bytes of the structure.
std::ostream& operator<<(std::ostream& os, const CloseCase& c) { return os << c.name; }

class ClosingProtocol : public BaseDialogTest, public ::testing::WithParamInterface<CloseCase>
{
};

// The same names Step records, shortened so that a row of the table reads as a sequence.
const QString F = QStringLiteral("FixChanges"), V = QStringLiteral("ValidCheck"), S = QStringLiteral("SyntaxCheck"),
              U_BaseDialogTest = QStringLiteral("UpdateEdit"), C = QStringLiteral("CancelEdit");
const QString kCannotSave = QStringLiteral("Невозможно сохранить изменения - \rКод уже занят");

TEST_P(ClosingProtocol, TakesTheStepsOfItsWayOfClosing)
{
    const CloseCase& c = GetParam();
    ProbeDialog dialog;
    dialog.show();
    // Drops the "InitializeForm" left by the constructor, leaving only the steps of the closing.
    dialog.calls.clear();
    dialog.changed = c.changed;
    dialog.invalid = QString::fromUtf8(c.invalid);
    dialog.finding = c.finding;
    // Queued before the click, because the click runs the whole closing, questions included,
    // before it returns.
    for (int answer : c.answers)
        messages.Answer(answer);

    switch (c.how) {
    case TClose::Ok:
        dialog.btOk->click();
        break;
    case TClose::Cancel:
        dialog.btCancel->click();
        break;
    case TClose::TitleBar:
        dialog.close();
        break;
    case TClose::Escape:
        // QDialog answers the Escape key with reject(), so the call stands in for the key press.
        dialog.reject();
        break;
    }

    EXPECT_EQ(dialog.calls, c.calls);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(!dialog.isVisible(), c.closed);
    if (c.closed) {
        EXPECT_EQ(dialog.result(), c.result);
    }
    // A null pointer means the stack of override cursors is empty: each cursor set on the way was
    // restored, also where the closing was stopped.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor is gone";
}

// Yes has two meanings here. To kAskSave it means save; to kErrorsFound it means go back and
// correct. So {IDYES, IDYES} with etError runs F, V, S and stays open, while a warning answered
// IDNO goes on to UpdateEdit and closes as accepted. OK saves without asking, even when nothing
// changed.
INSTANTIATE_TEST_SUITE_P(
    BaseDialog, ClosingProtocol,
    ::testing::Values(
        CloseCase{"cancel unchanged", TClose::Cancel, false, "", etSuccess, {}, {C}, {}, true, QDialog::Rejected},
        CloseCase{"title bar unchanged", TClose::TitleBar, false, "", etSuccess, {}, {C}, {}, true, QDialog::Rejected},
        CloseCase{"escape unchanged", TClose::Escape, false, "", etSuccess, {}, {C}, {}, true, QDialog::Rejected},
        CloseCase{"cancel changed, yes", TClose::Cancel, true, "", etSuccess, {IDYES}, {F, V, S, U_BaseDialogTest}, {kAskSave},
                  true, QDialog::Accepted},
        CloseCase{"cancel changed, yes, invalid", TClose::Cancel, true, "Код уже занят", etSuccess, {IDYES}, {F, V},
                  {kAskSave, kCannotSave}, false, 0},
        CloseCase{"cancel changed, yes, errors corrected", TClose::TitleBar, true, "", etError, {IDYES, IDYES},
                  {F, V, S}, {kAskSave, kErrorsFound}, false, 0},
        CloseCase{"cancel changed, no", TClose::Cancel, true, "", etSuccess, {IDNO}, {C}, {kAskSave}, true,
                  QDialog::Rejected},
        CloseCase{"cancel changed, cancel", TClose::Cancel, true, "", etSuccess, {IDCANCEL}, {}, {kAskSave}, false,
                  0},
        CloseCase{"ok clean", TClose::Ok, false, "", etSuccess, {}, {F, V, S, U_BaseDialogTest}, {}, true, QDialog::Accepted},
        CloseCase{"ok invalid", TClose::Ok, false, "Код уже занят", etSuccess, {}, {F, V}, {kCannotSave}, false, 0},
        CloseCase{"ok warnings, go on", TClose::Ok, false, "", etWarning, {IDNO}, {F, V, S, U_BaseDialogTest}, {kErrorsFound}, true,
                  QDialog::Accepted},
        CloseCase{"ok warnings, correct", TClose::Ok, false, "", etWarning, {IDYES}, {F, V, S}, {kErrorsFound}, false,
                  0}),
    [](const ::testing::TestParamInfo<CloseCase>& info) {
        // GoogleTest wants parameter names without spaces or commas and without duplicates:
        // "cancel changed, yes" becomes "cancelchangedyes". New rows must still differ after this
        // stripping.
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

TEST_F(BaseDialogTest, ChosenCorrectionLeavesTheErrorListOpenOnTheDialog)
{
    ProbeDialog dialog;
    dialog.show();
    dialog.finding = etError;
    // Answers the question about the errors: correct them, so the dialog stays.
    messages.Answer(IDYES);
    dialog.btOk->click();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_NE(OrderSyntaxChecker().ErrorForm(), nullptr);
    // The cast yields the address of the interface part of the dialog, the pointer type the
    // checker hands out.
    EXPECT_EQ(OrderSyntaxChecker().CheckedForm(), static_cast<ICheckedForm*>(&dialog));

    // Trying again closes the list of the last attempt first.
    dialog.finding = etSuccess;
    // No answer is queued this time, since a clean check asks nothing.
    dialog.btOk->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(OrderSyntaxChecker().ErrorForm(), nullptr);
}

TEST_F(BaseDialogTest, AStepThatRaisesKeepsTheDialogOpenAndIsReported)
{
    ProgramLogCapture log;
    log.Start();
    // Covers a failure before the checks, within them and in the writing itself.
    for (const QString& step : {F, S, U_BaseDialogTest}) {
        SCOPED_TRACE(step.toStdString());
        ProbeDialog dialog;
        dialog.show();
        dialog.raising = step;
        dialog.btOk->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.calls.last(), C) << "a failed save is not discarded";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        ASSERT_FALSE(messages.Messages().empty());
        // The recorder collects over all three rounds, so only the newest message belongs to this
        // step.
        EXPECT_EQ(messages.Messages().back().text, QStringLiteral("Сбой шага ") + step);
        EXPECT_TRUE(log.Text().contains(QStringLiteral("Сбой шага ") + step));
    }
    log.Stop();
}

TEST_F(BaseDialogTest, AnInitializationThatRaisesGivesTheCursorBack)
{
    struct Failing : TfrmBaseDialog
    {
        void InitializeForm() override { throw Exception(QStringLiteral("нет данных")); }
    } dialog;
    // Called directly, Prepare lets the exception through to its caller, unlike the OK button,
    // where it turns into a message.
    EXPECT_THROW(dialog.Prepare(), Exception);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BaseDialogTest, ModifiedIsTheFlagOrTheDataChangedAndInitializingClearsTheFlag)
{
    ProbeDialog dialog;
    // Either source alone is enough: first the data with the flag down, then the flag with the
    // data unchanged.
    EXPECT_FALSE(dialog.Modified());
    dialog.changed = true;
    EXPECT_TRUE(dialog.Modified());
    dialog.changed = false;
    dialog.FModified = true;
    EXPECT_TRUE(dialog.Modified());

    ProbeDialog fresh;
    EXPECT_EQ(fresh.calls, QStringList{QStringLiteral("InitializeForm")}) << "initialized once";
    fresh.show();
    // Showing a prepared dialog must not initialize it again; otherwise the list would hold two
    // entries.
    EXPECT_EQ(fresh.calls, QStringList{QStringLiteral("InitializeForm")});
}

TEST_F(BaseDialogTest, TheHelpButtonShowsExactlyWithAHelpIndexAndOpensItsPage)
{
    ProbeDialog dialog;
    // A child of a hidden window never counts as visible, so the dialog must be shown before the
    // button's visibility means anything.
    dialog.show();
    EXPECT_EQ(dialog.btOk->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.btCancel->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(dialog.btHelp->text(), QStringLiteral("Подсказка"));
    EXPECT_FALSE(dialog.btHelp->isVisible());
    dialog.SetHelpIndex(QStringLiteral("H_DIR"));
    EXPECT_TRUE(dialog.btHelp->isVisible());

    QStringList opened;
    const THelpFileViewer previous = SetHelpFileViewer([&opened](const QString& id) { opened << id; });
    dialog.btHelp->click();
    // Restored before the expectation, because the viewer refers to the local list opened.
    SetHelpFileViewer(previous);
    EXPECT_EQ(opened, QStringList{QStringLiteral("H_DIR")});

    dialog.SetHelpIndex(QString());
    EXPECT_FALSE(dialog.btHelp->isVisible());
}

TEST_F(BaseDialogTest, EnabledOkIsTheOkButtons)
{
    ProbeDialog dialog;
    dialog.SetEnabledOk(false);
    EXPECT_FALSE(dialog.btOk->isEnabled());
    EXPECT_FALSE(dialog.EnabledOk());
}

TEST_F(BaseDialogTest, TheCheckOnDemandSaysNoErrorsOrOpensTheList)
{
    ProbeDialog dialog;
    dialog.show();
    dialog.calls.clear();
    dialog.CheckAndShowErrors();
    // The same checks as a save, but neither UpdateEdit nor CancelEdit follows.
    EXPECT_EQ(dialog.calls, (QStringList{F, V, S}));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Ошибок не обнаружено")});
    EXPECT_EQ(OrderSyntaxChecker().ErrorForm(), nullptr);

    dialog.invalid = QStringLiteral("Код уже занят");
    dialog.CheckAndShowErrors();
    EXPECT_EQ(Shown().last(), kCannotSave);

    dialog.invalid.clear();
    dialog.finding = etWarning;
    dialog.CheckAndShowErrors();
    // A warning is enough to open the list; it does not take an error.
    EXPECT_NE(OrderSyntaxChecker().ErrorForm(), nullptr);
    EXPECT_TRUE(dialog.isVisible()) << "the check on demand never closes";
}

TEST_F(BaseDialogTest, TheErrorListForgetsADialogThatIsGone)
{
    {
        ProbeDialog dialog;
        dialog.show();
        dialog.finding = etError;
        messages.Answer(IDYES);
        dialog.btOk->click();
        ASSERT_EQ(OrderSyntaxChecker().CheckedForm(), static_cast<ICheckedForm*>(&dialog));
    }
    // The dialog was destroyed at the brace above while the checker lives on, so a pointer kept
    // here would dangle.
    EXPECT_EQ(OrderSyntaxChecker().CheckedForm(), nullptr);
    EXPECT_EQ(OrderSyntaxChecker().ErrorForm(), nullptr);
}

} // namespace

// The extended message dialog: its button sets, the details pane and the
// entry points as the program shows them.
#include "editing/ExtDialog.h"

#include "ErrorOf.h"
#include "core/MsgDialogs.h"
#include "coreui/DialogRunner.h"
#include "editing/checks/ErrorListFrames.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row of the button table. The cancelResult counts only where cancelEnabled is true;
// escapeResult is the result that reject leaves.
struct FlagsCase {
    int flags;
    const char* ok;
    int okResult;
    const char* cancel;
    int cancelResult;
    bool cancelEnabled;
    int escapeResult;
};

class ExtDialogFlags : public ::testing::TestWithParam<FlagsCase>
{
};

TEST_P(ExtDialogFlags, TheButtonSetNamesTheButtonsTheirAnswersAndTheSafeAnswerOfEscape)
{
    const FlagsCase& c = GetParam();
    TfrmExtDialog dialog;
    dialog.SetFlags(c.flags);
    EXPECT_EQ(dialog.OKBtn->text(), QString::fromUtf8(c.ok));
    EXPECT_EQ(dialog.CancelBtn->text(), QString::fromUtf8(c.cancel));
    EXPECT_EQ(dialog.CancelBtn->isEnabled(), c.cancelEnabled);
    // The dialog is not run here; a click or a reject sets the result directly, and a later step
    // overwrites an earlier one.
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.result(), c.okResult);
    // A disabled button ignores click and the result stays that of OK, so the answer of Cancel is
    // compared under a condition.
    dialog.CancelBtn->click();
    if (c.cancelEnabled) {
        EXPECT_EQ(dialog.result(), c.cancelResult);
    }
    dialog.reject(); // Escape
    EXPECT_EQ(dialog.result(), c.escapeResult);
}

// The low four bits choose the set: 36 is 0x24 and gives 4, the same buttons as plain 4; 54 is
// 0x36 and gives 6. Escape does not simply repeat Cancel: for 54 it answers 6, the answer of the
// OK button, while for 36 it answers 7.
INSTANTIATE_TEST_SUITE_P(Table, ExtDialogFlags,
                         ::testing::Values(FlagsCase{64, "OK", 1, "Отмена", 2, false, 1},
                                           FlagsCase{65, "ОК", 1, "Отмена", 2, true, 1},
                                           FlagsCase{36, "Да", 6, "Нет", 7, true, 7},
                                           FlagsCase{4, "Да", 6, "Нет", 7, true, 7},
                                           FlagsCase{5, "Повтор", 4, "Отмена", 2, true, 2},
                                           FlagsCase{54, "Исправить", 6, "Продолжить", 7, true, 6},
                                           FlagsCase{7, "Продолжить", 6, "Отменить", 2, true, 2}));

TEST(ExtDialog, AnUnknownButtonSetIsRefusedWithItsNumbers)
{
    // The low four bits are 2, 3, 8 and 15, sets that the table above lacks. For 0x42 the message
    // names 66 and 2.
    for (const int flags : {0x42, 0x33, 0x08, 0x0F}) {
        TfrmExtDialog dialog;
        EXPECT_EQ(ErrorOf([&] { dialog.SetFlags(flags); }),
                  QStringLiteral("Функция TfrmExtDialog.SetFlags(%1), AFlags and MB_TYPEMASK = %2\rНеизвестное значение!")
                      .arg(flags)
                      .arg(flags & 0x0F));
    }
}

TEST(ExtDialog, TheDetailsPaneOpensAndClosesWithItsButton)
{
    TfrmExtDialog dialog;
    // Taken before the pane opens; closing it must return the dialog to exactly this height.
    const int closed = dialog.height();
    EXPECT_FALSE(dialog.Details());
    EXPECT_FALSE(dialog.DetailsPanel->isEnabled());
    dialog.DetailsBtn->click();
    EXPECT_TRUE(dialog.Details());
    EXPECT_TRUE(dialog.DetailsPanel->isEnabled());
    EXPECT_EQ(dialog.DetailsBtn->text(), QStringLiteral("<< Подробнее"));
    EXPECT_GT(dialog.height(), closed);
    dialog.DetailsBtn->click();
    EXPECT_FALSE(dialog.Details());
    EXPECT_EQ(dialog.DetailsBtn->text(), QStringLiteral("Подробнее >>"));
    EXPECT_EQ(dialog.height(), closed);
}

// Shows the entry point's dialog through the program's message service and
// hands it to the check before answering with Escape.
int Shown(const std::function<int()>& show, const std::function<void(TfrmExtDialog&)>& check)
{
    // Declared before scoped, so that it is destroyed after the object that was given it.
    TExtDialogMessageService service;
    ScopedMessageService scoped(service);
    // Catches an entry point that returns an answer without showing its dialog, since the check
    // would then not run at all.
    bool seen = false;
    ScopedDialogRunner runner([&](QDialog& dialog) {
        auto* ext = dynamic_cast<TfrmExtDialog*>(&dialog);
        // An ASSERT would return without a value, which a lambda giving an int does not allow; a
        // failed cast is noted here and the block below is skipped.
        EXPECT_NE(ext, nullptr);
        if (ext) {
            seen = true;
            check(*ext);
            // With the variable set, a picture of a dialog with open details is saved; later
            // dialogs overwrite it, as the file name is fixed.
            const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
            if (!folder.isEmpty() && ext->Details())
                ext->grab().save(folder + QStringLiteral("/ext-dialog-details.png"));
            // The answer of Shown is thus the Escape answer of the button set: 7 for 36, 6 for 54.
            ext->reject();
        }
        return dialog.result();
    });
    const int answer = show();
    EXPECT_TRUE(seen);
    return answer;
}

TEST(ExtDialogEntryPoints, EachShowsWhatItWasGiven)
{
    const QString msg = QStringLiteral("Документ содержит ошибки. Исправить их?");
    // The details text, open at once; the details button stays.
    EXPECT_EQ(Shown([&] { return ShowExtMessage(msg, QStringLiteral("Не заполнено поле \"Счет депо\"\nДата в будущем"),
                                                36, true, true); },
                    [&](TfrmExtDialog& d) {
                        EXPECT_EQ(d.lbText->text(), msg);
                        EXPECT_EQ(d.windowTitle(), ApplicationTitle());
                        EXPECT_TRUE(d.Details());
                        // isHidden tells whether the button itself was hidden, and holds even
                        // while the dialog is not on screen.
                        EXPECT_FALSE(d.DetailsBtn->isHidden());
                        EXPECT_FALSE(d.mmText->isHidden());
                        EXPECT_TRUE(d.lbMessageText->isHidden());
                        EXPECT_TRUE(d.mmText->toPlainText().startsWith(QStringLiteral("Не заполнено")));
                    }),
              7);
    // Blank details leave the memo empty; Cancel as the caller wants it.
    Shown([&] { return ShowExtMessage(msg, QStringLiteral("   \n "), 64, true, false); },
          [](TfrmExtDialog& d) {
              EXPECT_TRUE(d.mmText->toPlainText().isEmpty());
              // Set 0 disables Cancel by itself, as the table row for 64 shows; the caller's true
              // turns it on.
              EXPECT_TRUE(d.CancelBtn->isEnabled());
              EXPECT_FALSE(d.Details());
          });
    // A list of lines, collapsed.
    Shown([&] { return ShowExtMessageList(msg, {QStringLiteral("первая"), QStringLiteral("вторая")}, 49, false); },
          [](TfrmExtDialog& d) {
              EXPECT_FALSE(d.Details());
              EXPECT_TRUE(d.mmText->isHidden());
              EXPECT_EQ(d.lbMessageText->count(), 2);
              // 49 has the same low four bits as 65, whose Cancel is enabled, so the false passed
              // above is what disables it.
              EXPECT_FALSE(d.CancelBtn->isEnabled());
          });
    // No details at all: the button is gone, Escape goes back to the errors.
    EXPECT_EQ(Shown([&] { return ShowExtMessageNoDetails(msg, 54); },
                    [](TfrmExtDialog& d) {
                        EXPECT_TRUE(d.DetailsBtn->isHidden());
                        EXPECT_FALSE(d.Details());
                        EXPECT_TRUE(d.CancelBtn->isEnabled());
                        EXPECT_EQ(d.OKBtn->text(), QStringLiteral("Исправить"));
                    }),
              6);
}

// A plain list that tells when it was closed.
class ClosedList : public TfrmErrorList
{
public:
    // The flag belongs to the test, because the frame is gone by the time it is read.
    explicit ClosedList(bool& closed) : m_closed(closed)
    {
        AddError(QStringLiteral("[Ошибка] Не заполнен счёт"));
        AddError(QStringLiteral("[Предупреждение] Дата в прошлом"));
    }
    void CloseList() override
    {
        EXPECT_FALSE(m_closed) << "closed once";
        m_closed = true;
        TfrmErrorList::CloseList();
    }

private:
    bool& m_closed;
};

TEST(ExtDialogEntryPoints, TheErrorListFrameIsShownInTheOpenDetailsAndGoesWithTheDialog)
{
    const QString msg = QStringLiteral("При проверке обнаружены ошибки.");
    for (const bool cancelEnabled : {true, false}) {
        bool closed = false;
        // ShowExtMessageFrame takes over the frame, so the test must not delete it; the pointer
        // turns null once the frame is gone.
        QPointer<ClosedList> frame = new ClosedList(closed);
        QList<int> chosen;
        frame->OnErrorSelect = [&](QObject*, int index) { chosen << index; };
        EXPECT_EQ(Shown([&] { return ShowExtMessageFrame(msg, frame, 54, cancelEnabled); },
                        [&](TfrmExtDialog& d) {
                            EXPECT_EQ(d.lbText->text(), msg);
                            EXPECT_TRUE(d.Details());
                            EXPECT_TRUE(d.DetailsBtn->isHidden());
                            EXPECT_TRUE(d.mmText->isHidden());
                            EXPECT_TRUE(d.lbMessageText->isHidden());
                            EXPECT_EQ(d.CancelBtn->isEnabled(), cancelEnabled);
                            // In this void lambda a failed ASSERT ends the check but not Shown,
                            // which still rejects the dialog.
                            ASSERT_FALSE(frame.isNull());
                            EXPECT_TRUE(d.DetailsPanel->isAncestorOf(frame));
                            EXPECT_FALSE(closed);
                            // A line is chosen while the dialog is open.
                            frame->lbErrorList->setCurrentRow(1);
                            // Return reports the current line, counted from zero, so 1 is the
                            // warning. Selecting it reports nothing, since a single call is
                            // expected below.
                            QTest::keyClick(frame->lbErrorList, Qt::Key_Return);
                        }),
                  6);
        EXPECT_EQ(chosen, QList<int>{1});
        EXPECT_TRUE(closed);
        EXPECT_TRUE(frame.isNull());
    }
}

TEST(ExtDialogEntryPoints, AServiceWithoutWidgetsIsGivenTheListsLines)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    // This 7 must come back as the answer, which tells it from the 6 that Escape gives in the
    // dialog.
    messages.Answer(7);
    bool closed = false;
    QPointer<ClosedList> frame = new ClosedList(closed);
    EXPECT_EQ(ShowExtMessageFrame(QStringLiteral("Ошибки"), frame, 54, true), 7);
    ASSERT_EQ(messages.Messages().size(), 1u);
    // The lines are joined by a carriage return, with none after the last.
    EXPECT_EQ(messages.Messages()[0].details, QStringLiteral("[Ошибка] Не заполнен счёт\r[Предупреждение] Дата в прошлом"));
    EXPECT_EQ(messages.Messages()[0].flags, 54);
    // Though the frame was not shown, it is closed and deleted just as it is with the dialog.
    EXPECT_TRUE(closed);
    EXPECT_TRUE(frame.isNull());
}

} // namespace

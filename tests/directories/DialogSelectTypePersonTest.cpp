// The question of a person's kind: what each way of answering it gives.
#include "directories/editors/DialogSelectTypePerson.h"

#include "../testsupport/QStringPrinter.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the user does once the question is shown; a question still open
// afterwards is closed as cancelled, so that a failing test never waits.
void WhenAsked(std::function<void(TDialogSelectTypePerson&)> act)
{
    // The zero timer fires only when events are next processed, which is inside the modal loop of
    // the question opened afterwards. WhenAsked therefore has to be called before the question.
    // The action is captured by value because the parameter is gone by then.
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Top-level widgets include unrelated windows and dialogs not on screen, so both the
            // type and the visibility are checked.
            auto* dialog = dynamic_cast<TDialogSelectTypePerson*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            act(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        }
    });
}

TEST(SelectPersonKind, AnswersByTheWayTheQuestionWasClosed)
{
    // Every way of cancelling answers 2, even after a kind was chosen; a natural person gives 3, a
    // legal entity 4, and acceptance without a choice -1.
    const struct
    {
        const char* name;
        std::function<void(TDialogSelectTypePerson&)> act;
        int answer;
    } cases[] = {
        {"cancel", [](TDialogSelectTypePerson& d) { d.B_Cancel->click(); }, 2},
        {"cancel after a choice",
         [](TDialogSelectTypePerson& d) {
             d.rbLegl->click();
             d.B_Cancel->click();
         },
         2},
        {"title bar", [](TDialogSelectTypePerson& d) { d.close(); }, 2},
        {"natural person",
         [](TDialogSelectTypePerson& d) {
             d.rbFiz->click();
             d.B_Ok->click();
         },
         3},
        {"legal entity",
         [](TDialogSelectTypePerson& d) {
             // The later choice replaces the earlier one, so the answer is 4 and not 3.
             d.rbFiz->click();
             d.rbLegl->click();
             d.B_Ok->click();
         },
         4},
        // Only a caller that accepts the dialog itself gets here.
        {"accepted without a choice", [](TDialogSelectTypePerson& d) { d.accept(); }, -1},
    };
    for (const auto& c : cases) {
        QString shownMessage;
        // Capturing by reference is sound because the action runs while SelectPersonKind is still
        // waiting below. The message is read there too, as the dialog is within reach only during
        // that call.
        WhenAsked([&c, &shownMessage](TDialogSelectTypePerson& d) {
            shownMessage = d.lMessage->text();
            c.act(d);
        });
        EXPECT_EQ(SelectPersonKind(QStringLiteral("Клиент \"ZQ01\": тип не указан")), c.answer) << c.name;
        EXPECT_EQ(shownMessage, QStringLiteral("Клиент \"ZQ01\": тип не указан")) << c.name;
    }
}

TEST(SelectPersonKind, AcceptingWaitsForAKind)
{
    TDialogSelectTypePerson dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Выбор типа лица"));
    EXPECT_EQ(dialog.rgTypePerson->title(), QStringLiteral("Укажите тип "));
    EXPECT_EQ(dialog.B_Ok->text(), QStringLiteral("Принять"));
    EXPECT_EQ(dialog.B_Cancel->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(dialog.rbFiz->text(), QStringLiteral("Физическое лицо"));
    EXPECT_EQ(dialog.rbLegl->text(), QStringLiteral("Юридическое лицо"));

    // Without this flag the checks inside the callback could be skipped unnoticed if the dialog
    // never appeared.
    bool asked = false;
    WhenAsked([&asked](TDialogSelectTypePerson& d) {
        asked = true;
        EXPECT_FALSE(d.B_Ok->isEnabled());
        EXPECT_FALSE(d.GetIsFiz() || d.GetIsLegl());
        // Neither the button nor Enter closes it before a kind is chosen.
        d.B_Ok->click();
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        // The first choice enables the button; the next one shows that the two kinds exclude each
        // other.
        d.rbFiz->click();
        EXPECT_TRUE(d.B_Ok->isEnabled());
        EXPECT_TRUE(d.GetIsFiz());
        EXPECT_FALSE(d.GetIsLegl());
        d.rbLegl->click();
        EXPECT_TRUE(d.GetIsLegl());
        EXPECT_FALSE(d.GetIsFiz());
        d.B_Ok->click();
    });
    // Returns only after the callback's last click has accepted the dialog.
    EXPECT_EQ(dialog.ShowDialog(QStringLiteral("Укажите тип клиента")), QDialog::Accepted);
    EXPECT_TRUE(asked);
    EXPECT_EQ(dialog.lMessage->text(), QStringLiteral("Укажите тип клиента"));
}

} // namespace

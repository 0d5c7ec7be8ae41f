/*
 * Checks the yes/no dialog with "for all" answers from two sides. The first two tests run the real
 * dialog modally and let a queued event press a button or reject it, so exec() returns without a
 * user. The last test replaces the modal run with a scoped runner and goes through the message
 * service, to see which dialog a question reaches and with what text.
 */
#include "editing/forms/MessageDialogYesNoToAll.h"

#include "core/MsgDialogs.h"
#include "core/MsgSeries.h"
#include "coreui/DialogRunner.h"
#include "editing/ExtDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(MessageDialogYesNoToAll, EachButtonGivesItsResult)
{
    struct Case
    {
        // A pointer to member lets one loop reach a different button in each fresh dialog.
        QPushButton* TfrmMessageDialogYesNoToAll::*button;
        QString caption;
        int result;
    };
    const Case cases[] = {
        {&TfrmMessageDialogYesNoToAll::Button1, QStringLiteral("&Да"), 6},
        {&TfrmMessageDialogYesNoToAll::Button2, QStringLiteral("&Нет"), 7},
        {&TfrmMessageDialogYesNoToAll::Button3, QStringLiteral("Да для всех"), 10},
        {&TfrmMessageDialogYesNoToAll::Button4, QStringLiteral("Нет для всех"), 9},
        {&TfrmMessageDialogYesNoToAll::Button5, QStringLiteral("&Отменить"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        TfrmMessageDialogYesNoToAll dialog;
        dialog.SetTextMessage(QStringLiteral("Клиент уже есть в справочнике. Заменить?"));
        EXPECT_EQ(dialog.L_Message->text(), dialog.TextMessage());
        QPushButton* button = dialog.*c.button;
        EXPECT_EQ(button->text(), c.caption);
        // Queued before exec() because exec() blocks; its event loop delivers the click at once.
        // Without it the test would hang.
        QTimer::singleShot(0, button, &QPushButton::click);
        EXPECT_EQ(dialog.exec(), c.result);
    }
}

TEST(MessageDialogYesNoToAll, EscapeCancelsAndTheCaptionIsTheProgramsTitle)
{
    TfrmMessageDialogYesNoToAll dialog;
    EXPECT_EQ(dialog.windowTitle(), ApplicationTitle());
    EXPECT_FALSE(dialog.Img->pixmap().isNull());
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    EXPECT_EQ(dialog.exec(), IDCANCEL);
}

// The program's message service asks the question of a series that can be
// cancelled in this dialog; other questions stay plain boxes.
TEST(MessageDialogYesNoToAll, TheProgramsServiceAsksACancellableSeriesInIt)
{
    TExtDialogMessageService service;
    ScopedMessageService scoped(service);
    QString shown;
    // The runner stands in for exec(): it records the question's text, or a marker for another
    // dialog, and supplies the answer.
    ScopedDialogRunner runner([&](QDialog& dialog) {
        auto* question = dynamic_cast<TfrmMessageDialogYesNoToAll*>(&dialog);
        shown = question ? question->TextMessage() : QStringLiteral("another dialog");
        return question ? IDYESTOALL : int(QDialog::Rejected);
    });
    EXPECT_EQ(MsgYesNoToAllCancel(QStringLiteral("Клиент с таким кодом существует, заменить?")), IDYESTOALL);
    EXPECT_EQ(shown, QStringLiteral("Клиент с таким кодом существует, заменить?"));
    shown.clear();
    MsgYesNoToAll(QStringLiteral("Заменить все?"));
    // Passes whether the runner was not called, leaving the string empty, or was given another
    // dialog.
    EXPECT_NE(shown, QStringLiteral("Заменить все?"));
}

} // namespace

/*
 * Shows the main window with no database behind it and presses Ctrl+S, to prove that a shortcut
 * reaches its action without a menu entry. The log goes to a temporary directory and message boxes
 * go to a recording service.
 */
#include "core/MsgDialogs.h"
#include "core/log/ZeltLogFile.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/actions/ActionList.h"

#include "TempDir.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The window without a database: it is built whole, and its show handler
// only plans its close.
class MainFormTest : public ::testing::Test
{
protected:
    // The log gets its name before a test body builds the window. TearDown frees it before the
    // members go, so the file is let go before its directory.
    void SetUp() override { GetLogFile()->SetFileName(dir.file(QStringLiteral("zelt.log"))); }
    void TearDown() override { FreeLogFile(); }

    TempDir dir;
    RecordingMessageService messages;
    ScopedMessageService installed{messages};
};

TEST_F(MainFormTest, TheKeyboardReachesACommandThatStandsInNoMenu)
{
    TfrmMain window;
    QAction* signAll = window.AL().Action(QStringLiteral("acSignAllReadyOrders"));
    // Qt does not trigger a disabled action by its shortcut, so this is settled before the key is
    // pressed.
    ASSERT_TRUE(signAll->isEnabled());
    QSignalSpy triggered(signAll, &QAction::triggered);
    window.show();
    // Shortcuts work in the active window only, and activation arrives through the event loop. A
    // key pressed earlier could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
}

} // namespace

// The action protocol window and the extended message dialog.

#include "editing/LogViewer.h"

#include "ProgramLogCapture.h"
#include "core/log/ZeltLogFile.h"
#include "coreui/DialogRunner.h"
#include "exchange/ports/ActionLog.h"
#include "exchange/windows/ExchangeWindows.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

// These tests follow a line of the action protocol from its text to its style, into the window and
// into the program log. The window is created by the first line that may enter it and is then
// shared by the whole process, as are the online mode and the permission to show the window, so
// the fixture resets them around each test. Lines from a worker thread reach the program log
// directly, but the window only once the main thread handles its events. Finishing the protocol
// lets the user read the window and then empties it.
struct StyleCase {
    const char* line;
    bool bold;
    Qt::GlobalColor color; // Qt::transparent: the text's own colour
};

class ActionLogLineStyles : public ::testing::TestWithParam<StyleCase>
{
};

TEST_P(ActionLogLineStyles, OnlyATagAtTheStartColoursTheLine)
{
    const StyleCase& c = GetParam();
    const TLogLineStyle style = LogLineStyle(QString::fromUtf8(c.line));
    EXPECT_EQ(style.bold, c.bold) << c.line;
    // An invalid QColor means that the style sets no colour of its own.
    if (c.color == Qt::transparent)
        EXPECT_FALSE(style.color.isValid()) << c.line;
    else
        EXPECT_EQ(style.color, QColor(c.color)) << c.line;
}

// The tag is matched without regard to case, in Russian and in English, and only at the very first
// character: a single leading space is enough to leave the line plain.
INSTANTIATE_TEST_SUITE_P(
    Table, ActionLogLineStyles,
    ::testing::Values(StyleCase{"[Ошибка] Пакет не отправлен", true, Qt::red},
                      StyleCase{"[ERROR] in capitals", true, Qt::red},
                      StyleCase{"[Предупреждение] Файл пуст", true, Qt::blue},
                      StyleCase{"[warning] soon", true, Qt::blue},
                      StyleCase{" [ошибка] only after the first character", false, Qt::transparent},
                      StyleCase{"Пакет не отправлен [ошибка]", false, Qt::transparent},
                      StyleCase{"[ПРЕДУПРЕЖДЕНИЕ]", true, Qt::blue},
                      StyleCase{"Формирование исходящих сообщений", false, Qt::transparent}));

class ActionProtocol : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Capturing starts before any line is added, so that ProgramLog() sees all of a test's
        // lines.
        m_log.Start();
        SetOnlineModeActive(false);
        SetActionLogShowWindow(true);
    }
    void TearDown() override
    {
        // The window may be absent, since some tests delete it. If it exists it outlives the test,
        // so its lines are cleared here to keep them out of the next one.
        if (TLogViewerForm* window = ActionLogWindow()) {
            window->Clear();
            window->hide();
        }
        SetOnlineModeActive(false);
        m_log.Stop();
    }
    QString ProgramLog() const { return m_log.Text(); }
    ProgramLogCapture m_log;
};

TEST_F(ActionProtocol, LinesShowInTheirColoursAndReachTheProgramLog)
{
    AddToActionLog(QStringLiteral("Формирование исходящих сообщений"));
    AddToActionLog(QStringLiteral("[Ошибка] Пакет K12C0001.zip не отправлен"));
    AddToActionLog(QStringLiteral("[Предупреждение] Не заданы криптоключи КВБ"));
    AddToActionLog(QStringLiteral("Документы успешно отправлены"));

    TLogViewerForm* window = ActionLogWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Протокол действий"));
    EXPECT_EQ(GetActionLogLines().size(), 4);
    // Each line is one text block, counted from 0, so block 1 is the error, the second line added.
    const QTextBlock error = window->reLog->document()->findBlockByNumber(1);
    const QTextBlock warning = window->reLog->document()->findBlockByNumber(2);
    EXPECT_EQ(error.begin().fragment().charFormat().foreground().color(), QColor(Qt::red));
    EXPECT_EQ(error.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(warning.begin().fragment().charFormat().foreground().color(), QColor(Qt::blue));
    EXPECT_TRUE(ProgramLog().contains(QStringLiteral("[Ошибка] Пакет K12C0001.zip не отправлен")));
    // A picture to look at: the window as the user sees it.
    const QString picture = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    // Pictures are saved only when the environment variable names a directory; an ordinary run
    // writes none.
    if (!picture.isEmpty())
        window->grab().save(picture + QStringLiteral("/action-log.png"));

    // Closing only hides it; its lines stay until cleared.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(GetActionLogLines().size(), 4);
    ClearActionLog();
    EXPECT_TRUE(GetActionLogLines().isEmpty());
}

TEST_F(ActionProtocol, TheWindowShowsTheNewestLineWithTheStartsOfTheLinesInView)
{
    // The 300 extra characters make the line wider than the window, and the 60 lines below make
    // the text taller than it, so both scroll bars have somewhere to go.
    const QString longLine = QStringLiteral("Файл «K12C0001.zip» помещен в папку «") + QString(300, QLatin1Char('x')) +
                             QStringLiteral("/Ошибочные файлы/»");
    // Shown while the lines come, and shown only after they came.
    for (const bool shownWhileAdding : {true, false}) {
        // The second pass starts with the window hidden by the end of the first, so its lines
        // arrive while nothing is on screen.
        SetActionLogShowWindow(shownWhileAdding);
        for (int i = 0; i < 60; ++i)
            AddToActionLog(QStringLiteral("Строка %1").arg(i));
        AddToActionLog(longLine);
        TLogViewerForm* window = ActionLogWindow();
        ASSERT_NE(window, nullptr);
        window->show();
        QApplication::processEvents();

        const QScrollBar* across = window->reLog->horizontalScrollBar();
        const QScrollBar* down = window->reLog->verticalScrollBar();
        // The range is checked before the position: with a maximum of 0, a value of 0 would prove
        // nothing about scrolling.
        EXPECT_GT(across->maximum(), 0) << shownWhileAdding;
        EXPECT_EQ(across->value(), 0) << shownWhileAdding;
        EXPECT_GT(down->maximum(), 0) << shownWhileAdding;
        EXPECT_EQ(down->value(), down->maximum()) << shownWhileAdding;
        const QString picture = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
        if (!picture.isEmpty())
            window->grab().save(picture + QStringLiteral("/action-log-scrolled-%1.png").arg(shownWhileAdding));
        window->Clear();
        window->hide();
    }
}

TEST_F(ActionProtocol, AHiddenWindowStaysHiddenWhenLinesMayNotBringItUp)
{
    // The fixture allows showing, so this line brings the window up and the close below has
    // something to hide. The next line is still stored, only without showing the window.
    AddToActionLog(QStringLiteral("первая"));
    CloseActionLog();
    SetActionLogShowWindow(false);
    AddToActionLog(QStringLiteral("вторая"));
    EXPECT_FALSE(ActionLogWindow()->isVisible());
    EXPECT_EQ(GetActionLogLines(), (QStringList{QStringLiteral("первая"), QStringLiteral("вторая")}));
}

TEST_F(ActionProtocol, NoWindowBeforeTheFirstLineAndNoneWhileTheOnlineModeRuns)
{
    // Deleting the window makes ActionLogWindow() return null again, which puts the protocol back
    // to its state before the first line.
    delete ActionLogWindow();
    ASSERT_EQ(ActionLogWindow(), nullptr);
    EXPECT_TRUE(GetActionLogLines().isEmpty());
    int shown = 0;
    ScopedDialogRunner runner([&](QDialog&) { return ++shown; });
    // Without a window there is nothing to read, so finishing must not run a dialog.
    FinishActionLog();
    EXPECT_EQ(shown, 0);

    SetOnlineModeActive(true);
    AddToActionLog(QStringLiteral("Фоновая отправка"));
    EXPECT_EQ(ActionLogWindow(), nullptr);
    EXPECT_TRUE(ProgramLog().contains(QStringLiteral("Фоновая отправка")));
    SetOnlineModeActive(false);
    // The line from the online mode is not caught up on later: the new window holds only what came
    // after the mode ended.
    AddToActionLog(QStringLiteral("Отправка"));
    EXPECT_EQ(GetActionLogLines(), QStringList{QStringLiteral("Отправка")});
}

TEST_F(ActionProtocol, FinishLetsTheUserReadAllLinesThenEmptiesTheWindow)
{
    ClearActionLog();
    CloseActionLog();
    SetActionLogShowWindow(false);
    AddToActionLog(QStringLiteral("первая"));
    AddToActionLogFmt("Принято файлов: %d из %s", 3, QStringLiteral("«K12C0001.zip»"));
    ASSERT_FALSE(ActionLogWindow()->isVisible()) << "lines may not bring the window up";

    QStringList read;
    bool closeEnabled = false;
    {
        // The window is hidden, so finishing runs it as a dialog. The lines are copied inside the
        // callback because they are gone once FinishActionLog returns.
        ScopedDialogRunner runner([&](QDialog& dialog) {
            EXPECT_EQ(&dialog, ActionLogWindow());
            read = GetActionLogLines();
            closeEnabled = ActionLogWindow()->btnClose->isEnabled();
            return int(QDialog::Rejected);
        });
        ActionLogWindow()->LogStr(QStringLiteral("третья"), false);
        FinishActionLog();
    }
    EXPECT_EQ(read, (QStringList{QStringLiteral("первая"), QStringLiteral("Принято файлов: 3 из «K12C0001.zip»"),
                                 QStringLiteral("третья")}));
    EXPECT_TRUE(closeEnabled) << "the user can always close the window at the end";
    EXPECT_TRUE(GetActionLogLines().isEmpty());

    // A window already on screen is waited for until the user hides it.
    SetActionLogShowWindow(true);
    AddToActionLog(QStringLiteral("четвертая"));
    ASSERT_TRUE(ActionLogWindow()->isVisible());
    // FinishActionLog blocks while the window is visible, so the click is queued first. It runs
    // during the wait, and the count of 1 shows that clearing comes after the user closes the
    // window, not before.
    QTimer::singleShot(20, ActionLogWindow(), [] {
        EXPECT_EQ(GetActionLogLines().size(), 1) << "still there while the user reads";
        ActionLogWindow()->btnClose->click();
    });
    FinishActionLog();
    EXPECT_FALSE(ActionLogWindow()->isVisible());
    EXPECT_TRUE(GetActionLogLines().isEmpty());
}

TEST_F(ActionProtocol, AWorkersLinesReachTheLogAtOnceAndTheWindowOnlyThroughTheMainThread)
{
    // Starting without a window lets the test tell which thread creates it.
    delete ActionLogWindow();
    InstallExchangeWindows();
    int answer = 0;
    std::thread worker([&] {
        ActionLog().AddToActionLog(QStringLiteral("Из рабочего потока"), true);
        // The main thread is blocked in join() meanwhile, so the answer of 1 has to come back
        // without waiting for it to show anything.
        answer = ActionLog().ShowExtMessage(QStringLiteral("Итог"), QString(), 64, false, false);
        EXPECT_TRUE(ActionLog().GetActionLogLines().isEmpty()) << "the window is not read from another thread";
    });
    // The main thread handles no events until after the join, so the checks that follow see the
    // line in the program log but not yet in a window.
    worker.join();
    EXPECT_TRUE(ProgramLog().contains(QStringLiteral("Из рабочего потока")));
    EXPECT_EQ(ActionLogWindow(), nullptr) << "no window made on the worker";
    EXPECT_EQ(answer, 1);

    // This delivers the queued line, and the window is created here, on the main thread.
    QCoreApplication::processEvents();
    ASSERT_NE(ActionLogWindow(), nullptr);
    EXPECT_EQ(ActionLogWindow()->thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(GetActionLogLines(), QStringList{QStringLiteral("Из рабочего потока")});

    // Lines of the online mode, or on their way when it starts, stay out of the window.
    std::thread online([] {
        // This line is queued while the online mode is off but delivered after it is on. It stays
        // out of the window, so the mode that counts is the one at delivery.
        ActionLog().AddToActionLog(QStringLiteral("Уже в пути"), true);
        SetOnlineModeActive(true);
        ActionLog().AddToActionLog(QStringLiteral("Фоновый режим"), true);
    });
    online.join();
    QCoreApplication::processEvents();
    // Removes the log that InstallExchangeWindows put in place, so that later tests do not inherit
    // it.
    SetActionLog(nullptr);
    EXPECT_EQ(GetActionLogLines(), QStringList{QStringLiteral("Из рабочего потока")});
    EXPECT_TRUE(ProgramLog().contains(QStringLiteral("Фоновый режим")));
}

} // namespace

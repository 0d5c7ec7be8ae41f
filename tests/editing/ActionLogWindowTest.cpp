// The action protocol window and the extended message dialog.

#include "editing/ExtDialog.h"
#include "editing/LogViewer.h"

#include "ErrorOf.h"
#include "TempDir.h"
#include "core/log/ZeltLogFile.h"
#include "exchange/ports/ActionLog.h"
#include "exchange/windows/ExchangeWindows.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <thread>

namespace {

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
    if (c.color == Qt::transparent)
        EXPECT_FALSE(style.color.isValid()) << c.line;
    else
        EXPECT_EQ(style.color, QColor(c.color)) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ActionLogLineStyles,
    ::testing::Values(StyleCase{"[Ошибка] Пакет не отправлен", true, Qt::red},
                      StyleCase{"[ERROR] in capitals", true, Qt::red},
                      StyleCase{"[Предупреждение] Файл пуст", true, Qt::blue},
                      StyleCase{"[warning] soon", true, Qt::blue},
                      StyleCase{" [ошибка] only after the first character", false, Qt::transparent},
                      StyleCase{"Формирование исходящих сообщений", false, Qt::transparent}));

class ActionProtocol : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetLogFile()->SetFileName(m_dir.file(QStringLiteral("zelt.log")));
        SetActionLogQuiet(false);
        SetActionLogShowWindow(true);
    }
    void TearDown() override
    {
        if (TLogViewerForm* window = ActionLogWindow()) {
            window->Clear();
            window->hide();
        }
        SetActionLogQuiet(false);
        FreeLogFile();
    }
    QString ProgramLog() const
    {
        GetLogFile()->FlushBuffer();
        QFile log(m_dir.file(QStringLiteral("zelt.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    TempDir m_dir;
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
    const QTextBlock error = window->reLog->document()->findBlockByNumber(1);
    const QTextBlock warning = window->reLog->document()->findBlockByNumber(2);
    EXPECT_EQ(error.begin().fragment().charFormat().foreground().color(), QColor(Qt::red));
    EXPECT_EQ(error.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(warning.begin().fragment().charFormat().foreground().color(), QColor(Qt::blue));
    EXPECT_TRUE(ProgramLog().contains(QStringLiteral("[Ошибка] Пакет K12C0001.zip не отправлен")));
    // A picture to look at: the window as the user sees it.
    const QString picture = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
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
    const QString longLine = QStringLiteral("Файл «K12C0001.zip» помещен в папку «") + QString(300, QLatin1Char('x')) +
                             QStringLiteral("/Ошибочные файлы/»");
    // Shown while the lines come, and shown only after they came.
    for (const bool shownWhileAdding : {true, false}) {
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
    AddToActionLog(QStringLiteral("первая"));
    CloseActionLog();
    SetActionLogShowWindow(false);
    AddToActionLog(QStringLiteral("вторая"));
    EXPECT_FALSE(ActionLogWindow()->isVisible());
    EXPECT_EQ(GetActionLogLines(), (QStringList{QStringLiteral("первая"), QStringLiteral("вторая")}));
}

TEST_F(ActionProtocol, AQuietProtocolWritesTheProgramLogOnly)
{
    if (TLogViewerForm* window = ActionLogWindow())
        window->Clear();
    SetActionLogQuiet(true);
    AddToActionLog(QStringLiteral("Фоновая отправка"));
    EXPECT_TRUE(GetActionLogLines().isEmpty());
    EXPECT_TRUE(ProgramLog().contains(QStringLiteral("Фоновая отправка")));
}

TEST_F(ActionProtocol, TheExchangesLinesFromAWorkerThreadNeverReachTheWindow)
{
    InstallExchangeWindows();
    ActionLog().AddToActionLog(QStringLiteral("Из главного потока"), true);
    int answer = 0;
    std::thread worker([&] {
        ActionLog().AddToActionLog(QStringLiteral("Из рабочего потока"), true);
        ActionLog().ClearActionLog();
        answer = ActionLog().ShowExtMessage(QStringLiteral("Итог"), QString(), 64, false, false);
    });
    worker.join();
    SetActionLog(nullptr);

    EXPECT_EQ(GetActionLogLines(), QStringList{QStringLiteral("Из главного потока")});
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(ProgramLog().contains(QStringLiteral("Из рабочего потока")));
}

struct FlagsCase {
    int flags;
    const char* ok;
    int okResult;
    const char* cancel;
    bool cancelEnabled;
};

class ExtDialogFlags : public ::testing::TestWithParam<FlagsCase>
{
};

TEST_P(ExtDialogFlags, TheButtonSetNamesTheButtonsAndTheirAnswers)
{
    const FlagsCase& c = GetParam();
    TfrmExtDialog dialog;
    dialog.SetFlags(c.flags);
    EXPECT_EQ(dialog.OKBtn->text(), QString::fromUtf8(c.ok));
    EXPECT_EQ(dialog.CancelBtn->text(), QString::fromUtf8(c.cancel));
    EXPECT_EQ(dialog.CancelBtn->isEnabled(), c.cancelEnabled);
    // Esc answers as the first button does.
    dialog.reject();
    EXPECT_EQ(dialog.result(), c.okResult);
}

INSTANTIATE_TEST_SUITE_P(Table, ExtDialogFlags,
                         ::testing::Values(FlagsCase{64, "OK", 1, "Отмена", false},
                                           FlagsCase{65, "ОК", 1, "Отмена", true},
                                           FlagsCase{36, "Да", 6, "Нет", true},
                                           FlagsCase{5, "Повтор", 4, "Отмена", true},
                                           FlagsCase{54, "Исправить", 6, "Продолжить", true},
                                           FlagsCase{7, "Продолжить", 6, "Отменить", true}));

TEST(ExtDialog, AnUnknownButtonSetIsRefusedAndDetailsOpenAndClose)
{
    TfrmExtDialog dialog;
    EXPECT_EQ(ErrorOf([&] { dialog.SetFlags(0x42); }),
              QStringLiteral("Функция TfrmExtDialog.SetFlags(66), AFlags and MB_TYPEMASK = 2\rНеизвестное значение!"));
    EXPECT_FALSE(dialog.Details());
    dialog.DetailsBtn->click();
    EXPECT_TRUE(dialog.Details());
    EXPECT_EQ(dialog.DetailsBtn->text(), QStringLiteral("<< Подробнее"));
    dialog.DetailsBtn->click();
    EXPECT_EQ(dialog.DetailsBtn->text(), QStringLiteral("Подробнее >>"));
}

} // namespace

// The database shrink runs its statement without blocking the window, and
// "Стоп" cancels it on the server.
#include "mainwindow/settings/ShrinkDB.h"

#include "SettingsTestSupport.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Runs the shrink window against the test database with a statement chosen by the test and a fixed
// clock, so that the log can be compared as exact text. One test stops a long statement from
// inside the running operation, the other lets one statement succeed and one fail. Both finish
// with a plain query, because the connection must stay usable after a cancel or an error.
class ShrinkDBTest : public SettingsDbTest
{
protected:
    void Prepare(TShrinkDBFrm& window, const QString& statement)
    {
        window.Statement = statement;
        window.Now = [] { return QDateTime(QDate(2026, 12, 15), QTime(1, 2, 3)); };
    }
};

TEST_F(ShrinkDBTest, StopCancelsTheRunningStatementAndLogsTheInterruption)
{
    TShrinkDBFrm window;
    Prepare(window, QStringLiteral("select pg_sleep(600)"));
    EXPECT_EQ(window.State(), sstReady);
    EXPECT_FALSE(window.btStop->isEnabled());
    bool closable = true;
    // Queued before the start, because btStartClick returns only when the statement has ended. The
    // callback runs once events are processed during the ten-minute sleep, and its click on btStop
    // is what ends it.
    QTimer::singleShot(0, &window, [&] {
        EXPECT_EQ(window.State(), sstRunning);
        EXPECT_FALSE(window.btStart->isEnabled());
        EXPECT_FALSE(window.btClose->isEnabled());
        closable = window.close();
        window.btStop->click();
    });
    window.btStartClick();
    // closable began as true, so this also fails if the callback never ran.
    EXPECT_FALSE(closable);
    EXPECT_EQ(window.mmLog->toPlainText(),
              QStringLiteral("15.12.2026 01:02:03 Старт операции сжатия БД.\n"
                             "15.12.2026 01:02:03 Ошибка: Операция сжатия БД прервана пользователем."));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Ошибка: Операция сжатия БД прервана пользователем")));
    EXPECT_EQ(window.State(), sstReady);
    EXPECT_TRUE(window.btClose->isEnabled());
    // The connection serves the program afterwards.
    EXPECT_EQ(GetParamValue(QStringLiteral("select 7"), {}).toInt(), 7);
}

TEST_F(ShrinkDBTest, ACompletedRunAndAFailingOneAreLogged)
{
    TShrinkDBFrm window;
    // PostgreSQL refuses VACUUM inside a transaction block, so a success line also shows that the
    // statement ran outside one.
    Prepare(window, QStringLiteral("VACUUM FULL files_arh"));
    window.btStartClick();
    EXPECT_EQ(window.mmLog->toPlainText(),
              QStringLiteral("15.12.2026 01:02:03 Старт операции сжатия БД.\n"
                             "15.12.2026 01:02:03 Успешное завершение операции сжатия БД."));
    window.mmLog->clear();
    Prepare(window, QStringLiteral("VACUUM FULL no_such_table"));
    window.btStartClick();
    const QStringList lines = window.mmLog->toPlainText().split('\n');
    // One line for the start and one for the error, so the server's message must not break into
    // further lines.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("15.12.2026 01:02:03 Ошибка: ")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("no_such_table"))) << lines[1].toStdString();
    EXPECT_EQ(GetParamValue(QStringLiteral("select 7"), {}).toInt(), 7);
}

} // namespace

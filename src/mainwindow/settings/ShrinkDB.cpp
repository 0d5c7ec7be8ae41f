/*
 * Runs a long database statement from a modal window that stays responsive. btStartClick calls
 * Shrink, which starts the statement asynchronously and alternates between polling it and Wait, a
 * nested event loop that lets clicks through. "Стоп" only sets FTerminated and ends the current
 * wait; Shrink then cancels the statement and leaves by an exception that btStartClick logs.
 * FState guards the window against being closed or started again meanwhile.
 */
#include "mainwindow/settings/ShrinkDB.h"

#include "core/Exceptions.h"
#include "core/data/DU.h"
#include "core/log/ZeltLogFile.h"
#include "mainwindow/settings/AsyncStatement.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>

TShrinkDBFrm::TShrinkDBFrm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ShrinkDBFrm"));
    setWindowTitle(QStringLiteral("Сжатие базы данных"));
    auto* layout = new QVBoxLayout(this);
    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    layout->addWidget(lbStatus);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    layout->addWidget(pbProgress);
    mmLog = new QPlainTextEdit(this);
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setReadOnly(true);
    layout->addWidget(mmLog);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btStart = new QPushButton(QStringLiteral("Старт"), this);
    btStart->setObjectName(QStringLiteral("btStart"));
    btStop = new QPushButton(QStringLiteral("Стоп"), this);
    btStop->setObjectName(QStringLiteral("btStop"));
    btClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    for (QPushButton* button : {btStart, btStop, btClose})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(btStart, &QPushButton::clicked, this, [this] { btStartClick(); });
    connect(btStop, &QPushButton::clicked, this, [this] { btStopClick(); });
    // reject is virtual, so this button, like Escape, goes through the override that refuses while
    // the statement runs.
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    // Has to come last, as it sets the label, the buttons and the bar created above.
    SetState(sstReady);
}

TShrinkDBFrm::~TShrinkDBFrm() = default;

void TShrinkDBFrm::Execute(QWidget* parent)
{
    TShrinkDBFrm window(parent);
    window.exec();
}

void TShrinkDBFrm::SetState(TShrinkState state)
{
    FState = state;
    const bool running = state == sstRunning;
    lbStatus->setText(running ? QStringLiteral("Выполнение") : QStringLiteral("Ожидание"));
    btStart->setEnabled(!running);
    btClose->setEnabled(!running);
    btStop->setEnabled(running);
    pbProgress->setValue(0);
}

void TShrinkDBFrm::Log(const QString& text)
{
    // Both values are put in by one arg call, so a "%1" or "%2" inside a server message is left as
    // it is. The full stop is added here; callers pass the text without one.
    mmLog->appendPlainText(
        QStringLiteral("%1 %2.").arg(Now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), text));
    LogMsg(text);
}

void TShrinkDBFrm::reject()
{
    if (FState == sstReady)
        QDialog::reject();
}

void TShrinkDBFrm::closeEvent(QCloseEvent* event)
{
    if (FState == sstRunning)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TShrinkDBFrm::btStopClick()
{
    // The flag alone would be noticed only after the current pause, up to PollIntervalMs; ending
    // the loop makes Shrink look at it at once.
    FTerminated = true;
    if (FWaiting)
        FWaiting->quit();
}

void TShrinkDBFrm::Wait(int socket)
{
    QEventLoop loop;
    FWaiting = &loop;
    // With the loop as its context the timer is dropped when the loop is destroyed, so an early
    // wake-up leaves no late call to a dead object.
    QTimer::singleShot(PollIntervalMs, &loop, &QEventLoop::quit);
    QSocketNotifier notifier(socket, QSocketNotifier::Read);
    connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    loop.exec();
    // The loop lives on the stack, so btStopClick must not find its address after this function
    // ends.
    FWaiting = nullptr;
}

void TShrinkDBFrm::Shrink()
{
    TAsyncStatement statement(ThreadDU().prior());
    statement.Start(Statement);
    // Poll comes before the look at FTerminated: if the statement has finished by the time "Стоп"
    // is handled, the run counts as completed, not as cancelled.
    while (!statement.Poll()) {
        if (FTerminated) {
            statement.Cancel();
            // The thread's connection is used again afterwards, so the cancelled statement is
            // brought to its end before the exception leaves.
            statement.Drain();
            throw Exception(QStringLiteral("Операция сжатия БД прервана пользователем"));
        }
        // The bar shows activity, not a share of the work: one step a poll, and after 100 comes
        // (100 + 1) % 101 = 0.
        pbProgress->setValue((pbProgress->value() + 1) % (pbProgress->maximum() + 1));
        Wait(statement.Socket());
    }
}

void TShrinkDBFrm::btStartClick()
{
    // Wait processes events, so this method can be entered again while an earlier call is still in
    // Shrink.
    if (FState == sstRunning)
        return;
    // Cleared for each run; a flag left from an earlier "Стоп" would cancel the new statement
    // after its first poll.
    FTerminated = false;
    SetState(sstRunning);
    Log(QStringLiteral("Старт операции сжатия БД"));
    try {
        Shrink();
        Log(QStringLiteral("Успешное завершение операции сжатия БД"));
    } catch (const Exception& e) {
        // Cancelling by the user arrives here too and is logged in the same form as a database
        // error.
        Log(QStringLiteral("Ошибка: %1").arg(e.message()));
    }
    // Stands after the catch so that a failed or cancelled run also enables "Старт" and closing
    // again.
    SetState(sstReady);
}

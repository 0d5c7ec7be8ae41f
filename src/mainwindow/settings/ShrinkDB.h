#pragma once

#include <QDateTime>
#include <QDialog>

#include <functional>

class QEventLoop;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

enum TShrinkState { sstReady, sstRunning };

// "Сжатие базы данных": the database gives its free space back (VACUUM FULL
// sent without waiting on the thread's connection), "Стоп" cancels it on the
// server. The window cannot be closed while it runs.
class TShrinkDBFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TShrinkDBFrm(QWidget* parent = nullptr);
    ~TShrinkDBFrm() override;

    // Shows the window modally and frees it.
    static void Execute(QWidget* parent = nullptr);

    TShrinkState State() const { return FState; }
    void btStartClick();
    void btStopClick();

    // What runs, the clock of the log lines and the pause between two looks
    // at the statement (tests give theirs).
    QString Statement = QStringLiteral("VACUUM FULL");
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    int PollIntervalMs = 1000;

    QLabel* lbStatus = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btStart = nullptr;
    QPushButton* btStop = nullptr;
    QPushButton* btClose = nullptr;
    QPlainTextEdit* mmLog = nullptr;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetState(TShrinkState state);
    // "dd.mm.yyyy hh:nn:ss text." in the memo, the bare text in the program log.
    void Log(const QString& text);
    void Shrink();
    // Processes the interface's messages until the pause is over, the server
    // answered or "Стоп" was pressed.
    void Wait(int socket);

    TShrinkState FState = sstReady;
    bool FTerminated = false;
    QEventLoop* FWaiting = nullptr;
};

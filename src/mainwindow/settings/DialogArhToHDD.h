#pragma once

#include "mainwindow/settings/ArchiveTransfer.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The transfer of stored bodies between the database and the disk archive,
// in one direction, under the lock ltZeltUpdate. "Начать" runs it and becomes
// "Прервать" while it runs; the window closes after a transfer the user did
// not interrupt.
class TfrmDialogArhToHDD : public QDialog
{
    Q_OBJECT

public:
    TfrmDialogArhToHDD(TDirectionFileMove direction, QWidget* parent = nullptr);

    // Creates the window, shows it modally and frees it.
    static void Execute(TDirectionFileMove direction, QWidget* parent = nullptr);

    TDirectionFileMove DirectionFileMove() const { return FDirection; }
    bool FlagAbort() const { return FFlagAbort; }
    bool ModeRun() const { return FModeRun; }
    QString FileNameBackup() const;

    // "Начать", or while running "Прервать".
    void btStartClick();

    QLineEdit* edBackup = nullptr;
    QLineEdit* edFolder = nullptr;
    QLabel* lbProgress = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btStart = nullptr;
    QPushButton* btClose = nullptr;
    QLabel* lbWarning = nullptr;

protected:
    void reject() override;

private:
    void SetRunning(bool running);
    void Transfer();
    // The progress of either direction: the bar follows, the interface
    // processes its messages so that "Прервать" can be pressed.
    void Progress(int position, int total, bool& abort);

    TDirectionFileMove FDirection;
    bool FFlagAbort = false;
    bool FModeRun = false;
};

/*
 * Moves stored file bodies between the database and the disk folder from inside the click handler
 * of a modal window. The first click clears the abort flag, puts the controls into the running
 * state and calls the transfer, which takes the lock and runs the mover for the chosen direction.
 * Both movers report through one progress method that updates the bar, lets the interface process
 * its events and hands the abort flag back. A second click therefore arrives nested inside the
 * first and can only set that flag. The window closes by itself when the transfer returns without
 * the flag set, and stays open after an interruption or an error.
 */
#include "mainwindow/settings/DialogArhToHDD.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/locks/ZeltLocks.h"
#include "core/log/ZeltLogFile.h"
#include "documents/files/ArchiveMaintenance.h"
#include "documents/files/DiskArchive.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The idle text of the progress label, set on creation and put back by SetRunning when a run ends.
const char kOverallProgress[] = "Общий прогресс переноса файлов";

} // namespace

TfrmDialogArhToHDD::TfrmDialogArhToHDD(TDirectionFileMove direction, QWidget* parent)
    : QDialog(parent)
    , FDirection(direction)
{
    setObjectName(QStringLiteral("frmDialogArhToHDD"));
    setWindowTitle(direction == dfmBDToFile ? QStringLiteral("Перенос файлов на жесткий диск")
                                            : QStringLiteral("Перенос файлов в Базу Данных"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The desktop database's backup has no counterpart on the server: the field stays empty and disabled.
    edBackup = new QLineEdit(this);
    edBackup->setObjectName(QStringLiteral("edBackup"));
    edBackup->setPlaceholderText(QStringLiteral("Файлы Access|*.mdb|Все файлы (*.*)|*.*"));
    edBackup->clear();
    edBackup->setEnabled(false);
    form->addRow(QStringLiteral("Резервная копия текущей базы данных"), edBackup);
    edFolder = new QLineEdit(this);
    edFolder->setObjectName(QStringLiteral("edFolder"));
    edFolder->setReadOnly(true);
    edFolder->setText(GetDBFileFolder());
    form->addRow(QStringLiteral("Папка для хранения файлов"), edFolder);
    layout->addLayout(form);
    lbProgress = new QLabel(QString::fromUtf8(kOverallProgress), this);
    lbProgress->setObjectName(QStringLiteral("lbProgress"));
    layout->addWidget(lbProgress);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setValue(0);
    layout->addWidget(pbProgress);
    lbWarning = new QLabel(QStringLiteral("Предупреждение: \r\nРежим хранения на диске файлов БД MS Access отменить нельзя"), this);
    lbWarning->setVisible(false);
    layout->addWidget(lbWarning);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btStart = new QPushButton(QStringLiteral("Начать"), this);
    btStart->setObjectName(QStringLiteral("btStart"));
    btClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    buttons->addWidget(btStart);
    buttons->addWidget(btClose);
    layout->addLayout(buttons);
    connect(btStart, &QPushButton::clicked, this, [this] { btStartClick(); });
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDialogArhToHDD::Execute(TDirectionFileMove direction, QWidget* parent)
{
    TfrmDialogArhToHDD dialog(direction, parent);
    dialog.exec();
}

QString TfrmDialogArhToHDD::FileNameBackup() const
{
    return edBackup->text();
}

// Qt sends Escape and the window's own close button through reject() too, so the test here holds
// the window open for them as well; disabling btClose alone would not.
void TfrmDialogArhToHDD::reject()
{
    // A running transfer is stopped with its own button.
    if (!FModeRun)
        QDialog::reject();
}

void TfrmDialogArhToHDD::SetRunning(bool running)
{
    FModeRun = running;
    btClose->setEnabled(!running);
    if (running) {
        lbProgress->setText(FDirection == dfmBDToFile ? QStringLiteral("Перенос файлов на жесткий диск")
                                                      : QStringLiteral("Перенос файлов в базу данных"));
        btStart->setText(QStringLiteral("Прервать"));
        btStart->setFocus();
    } else {
        pbProgress->setMinimum(0);
        lbProgress->setText(QString::fromUtf8(kOverallProgress));
        btStart->setText(QStringLiteral("Старт"));
    }
}

void TfrmDialogArhToHDD::Progress(int position, int total, bool& abort)
{
    // The maximum goes first because QProgressBar ignores a value outside its range: with the
    // initial maximum of 100, position 150 of 300 would be dropped if it were set before the
    // maximum.
    pbProgress->setMaximum(total);
    pbProgress->setValue(position);
    // A click on the button is delivered inside this call, so the flag is read after it. The mover
    // then learns of the interruption in the same report and not one report later.
    QApplication::processEvents();
    abort = FFlagAbort;
}

void TfrmDialogArhToHDD::Transfer()
{
    // Held until the method returns or throws, so the lock covers the whole transfer in either
    // direction.
    std::unique_ptr<TLock> lock;
    // A refusal has been shown by the lock service.
    if (!TLock::CreateLock(lock, ltZeltUpdate))
        return;
    if (FDirection == dfmBDToFile) {
        MoveArchiveToDisk([this](int done, int total, bool& cancel, const QString&) { Progress(done, total, cancel); });
        return;
    }
    TUnloadFilesDataBase loader(GetDBFileFolder());
    loader.OnEventProgressUnloadFile = [this](int position, int total, bool& abort, const QString&) {
        Progress(position, total, abort);
    };
    // A missing disk file is passed over; the loader answers False for it.
    loader.OnEventFileNotFound = [](int, bool&) {};
    // The variable is rewritten only after a run that answered True; otherwise it keeps its
    // earlier value.
    if (loader.Run())
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("ARHIVEHDD"), QStringLiteral("NO"));
}

// While a transfer runs this is entered again from Progress. The transfer waits until the question
// is answered, and goes on if the answer is no.
void TfrmDialogArhToHDD::btStartClick()
{
    if (FModeRun) {
        if (MsgYesNo(FDirection == dfmBDToFile ? QStringLiteral("Прервать процесс переноса файлов на жесткий диск?")
                                               : QStringLiteral("Прервать процесс переноса файлов в базу данных?")))
            FFlagAbort = true;
        return;
    }
    // Cleared for each start; a flag left from an interrupted run would stop the new one at its
    // first progress report.
    FFlagAbort = false;
    SetRunning(true);
    bool failed = false;
    try {
        Transfer();
    } catch (const Exception& e) {
        failed = true;
        // The controls return to the idle state before the message, and the window stays open for
        // another attempt.
        SetRunning(false);
        LogMsgWarning(e.message());
    }
    if (failed)
        return;
    SetRunning(false);
    if (!FFlagAbort)
        accept();
}

#pragma once

#include "core/Exceptions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;
class TfrmLogo;

// The program updater: replaces the installed workstation, its update library and
// the manuals with the copies of the release it carries, in the folder where the
// workstation is installed. The database is not touched: the workstation brings
// it forward at its next start.

// The updater's own failure; it carries only its message.
ZELT_DECLARE_EXCEPTION(EZeltUpdateError, Exception);

// What the updater works with; Default() gives the program's, tests replace parts.
struct TZeltUpdateEnvironment
{
    // The command line without the program's own name.
    QStringList Arguments;
    // The updater's own file; its name names the program in the usage text.
    QString ProgramFileName;
    // Writes the carried release archive, byte for byte, into that file.
    std::function<void(const QString& fileName)> WritePayload;
    // True when a workstation is running.
    std::function<bool()> WorkstationRunning;
    // The folder dialog over the owner, starting at the folder; the chosen
    // folder, empty when cancelled.
    std::function<QString(QWidget* owner, const QString& initialFolder)> BrowseForFolder;
    // The pause between two opacity steps of the splash form.
    int FadeStepDelayMs = 2;

    // The running program's: its arguments and file, the archive appended to
    // its file, the process check, the desktop's folder dialog.
    static TZeltUpdateEnvironment Default();
};

class TZeltUpdater
{
public:
    explicit TZeltUpdater(TZeltUpdateEnvironment environment);
    ~TZeltUpdater();
    TZeltUpdater(const TZeltUpdater&) = delete;
    TZeltUpdater& operator=(const TZeltUpdater&) = delete;

    // The whole program: the usage text, or the update with dialogs or silently.
    // The exit code: 1 when the update failed silently, else 0.
    static int Run(TZeltUpdateEnvironment environment);

private:
    int run();
    // The update itself; every failure is an exception. False when the user
    // cancelled at the running-workstation question.
    bool update();
    // The installation folder, asked for in the dialog mode; empty when none.
    QString installationFolder();

    TZeltUpdateEnvironment FEnvironment;
    std::unique_ptr<TfrmLogo> FLogoForm;
    bool FSilentRun = false;
};

// The folder dialog of the dialog mode, over the owner, starting at the folder:
// folders and files shown, the path typed or picked.
std::unique_ptr<QFileDialog> CreateFolderDialog(QWidget* owner, const QString& initialFolder);
// True when the arguments hold the switch: "-" or "/" and the name, in any case.
bool HasUpdaterSwitch(const QStringList& arguments, const QString& name);
// The usage text naming the program (its file name without folder and extension, upper case).
QString UpdaterUsageText(const QString& programFileName);
// True when a process of the workstation (a program file named like it) is running.
bool IsWorkstationProcessRunning();
// Writes the ZIP archive appended to the program file into the target file,
// replacing it; a program without one gives an empty file (which fails to unpack).
void WriteAppendedArchive(const QString& programFileName, const QString& targetFileName);

/*
 * Keeps one process-wide runner in a function-local static; while it is empty, ExecDialog falls
 * back to QDialog::exec.
 */
#include "coreui/DialogRunner.h"

#include <QDialog>

namespace {

TDialogRunner& installed()
{
    static TDialogRunner runner;
    return runner;
}

} // namespace

TDialogRunner SetDialogRunner(TDialogRunner runner)
{
    // After the swap the parameter holds the replaced runner.
    std::swap(installed(), runner);
    return runner;
}

int ExecDialog(QDialog& dialog)
{
    if (const TDialogRunner& runner = installed())
        return runner(dialog);
    return dialog.exec();
}

#pragma once

#include <functional>

class QDialog;

// How a modal dialog of the workstation is run: normally QDialog::exec; a test
// installs a runner that fills the dialog in and answers at once, so that no test
// ever waits on a window.
using TDialogRunner = std::function<int(QDialog& dialog)>;

// Installs the runner (nullptr: QDialog::exec) and returns the one it replaces.
TDialogRunner SetDialogRunner(TDialogRunner runner);
// Runs the dialog modally through the installed runner; the dialog's result code.
int ExecDialog(QDialog& dialog);

// Installs a runner for the lifetime of a scope.
class ScopedDialogRunner
{
public:
    explicit ScopedDialogRunner(TDialogRunner runner) : m_previous(SetDialogRunner(std::move(runner))) {}
    ~ScopedDialogRunner() { SetDialogRunner(std::move(m_previous)); }
    ScopedDialogRunner(const ScopedDialogRunner&) = delete;
    ScopedDialogRunner& operator=(const ScopedDialogRunner&) = delete;

private:
    TDialogRunner m_previous;
};

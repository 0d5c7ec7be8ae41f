/*
 * Adds the open mode to the shared file dialog and keeps the arrow cursor up while it runs.
 */
#include "coreui/TabOpenDialog.h"

#include <QFileDialog>
#include <QGuiApplication>

namespace {

// The arrow over the program's cursor for a scope, when the program has put one up.
class TArrowCursor
{
public:
    // The state is remembered because the override cursors form a stack: the destructor may pop
    // only what this constructor pushed, or the program's own cursor would be lost.
    TArrowCursor() : m_over(QGuiApplication::overrideCursor() != nullptr)
    {
        if (m_over)
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~TArrowCursor()
    {
        if (m_over)
            QGuiApplication::restoreOverrideCursor();
    }
    TArrowCursor(const TArrowCursor&) = delete;
    TArrowCursor& operator=(const TArrowCursor&) = delete;

private:
    bool m_over;
};

} // namespace

void TabOpenDialog::SetUpMode(QFileDialog& dialog) const
{
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
}

int TabOpenDialog::Run(QFileDialog& dialog)
{
    if (auto* panel = dialog.findChild<QWidget*>(QStringLiteral("aPanel")))
        panel->setCursor(Qt::ArrowCursor);
    // Lives until the return below has its value, so the arrow covers the whole modal run.
    const TArrowCursor arrow;
    return TabFileDialog::Run(dialog);
}

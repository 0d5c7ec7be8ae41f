/*
 * Hosts an error list frame in a tool window of its own and ties the frame's life to it. Escape is
 * caught in eventFilter when a child has the focus and in keyPressEvent when the window has it.
 * Both call close, so closeEvent is the one place where the list is closed and OnClosed called.
 */
#include "editing/checks/ErrorListWindow.h"

#include "core/MsgDialogs.h"
#include "editing/checks/ErrorListFrames.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {

bool IsEscape(const QEvent* event)
{
    return event->type() == QEvent::KeyPress && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

} // namespace

TErrorListWindow::TErrorListWindow(TFrmErrorListCustom* frame)
    : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_frame(frame)
{
    setObjectName(QStringLiteral("frmErrorListWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ApplicationTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    resize(frame->width() + 20, frame->height() + 20);
    // Subtracting half the window's size centres it: a 452 by 145 frame gives a 472 by 165 window,
    // moved 235 left and 82 up from the screen's centre.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The window sees the keys before its controls do.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

TFrmErrorListCustom* TErrorListWindow::Frame() const
{
    // The cast holds because only the constructor sets m_frame, from a TFrmErrorListCustom.
    return static_cast<TFrmErrorListCustom*>(m_frame.data());
}

bool TErrorListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (IsEscape(event)) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TErrorListWindow::keyPressEvent(QKeyEvent* event)
{
    if (IsEscape(event)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TErrorListWindow::closeEvent(QCloseEvent* event)
{
    if (TFrmErrorListCustom* frame = Frame())
        frame->CloseList();
    if (OnClosed) {
        // Moved out and cleared before the call, so a further close event cannot run it twice.
        const auto closed = std::move(OnClosed);
        OnClosed = nullptr;
        closed();
    }
    event->accept();
}

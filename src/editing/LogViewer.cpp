/*
 * Keeps the action protocol: each line goes to the program log and, outside the online mode, to
 * one window that is created with the first line. The free functions may be called from a worker
 * thread; those that change the window pass their step through OnTheWindowsThread, which queues it
 * to the main thread when needed. The window holds its lines twice, as styled text in the edit and
 * as plain strings in m_lines, and both must be changed together.
 */
#include "editing/LogViewer.h"

#include "core/log/ZeltLogFile.h"
#include "coreui/ShowModalOrWait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QTextEdit>
#include <QVBoxLayout>

#include <atomic>

namespace {

// The two switches are atomic because AddToActionLog can read them on one thread while another
// sets them.
std::atomic<bool> gOnlineMode{false};
std::atomic<bool> gShowWindow{true};
// Turns null by itself when the window is destroyed, so the next line creates a new one.
QPointer<TLogViewerForm> gWindow;

bool StartsWithTag(const QString& line, const QString& tag)
{
    // A line shorter than the tag is compared whole and does not match. The tag has to be at the
    // very start: "[Error] x" matches "[error]", but a leading space prevents it.
    return line.left(tag.size()).compare(tag, Qt::CaseInsensitive) == 0;
}

bool OnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Runs the step on the main thread: at once there, else queued to it. Without
// an application there is no window to reach.
template <class Step>
void OnTheWindowsThread(Step step)
{
    // Queued steps of one thread run in the order they were posted, so a clear sent after some
    // lines also removes those lines.
    if (OnMainThread())
        step();
    else if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(step), Qt::QueuedConnection);
}

void AppendToWindow(const QString& line)
{
    // The online mode may have started while the line was on its way.
    if (gOnlineMode.load())
        return;
    if (!gWindow)
        gWindow = new TLogViewerForm();
    gWindow->LogStr(line, true);
}

} // namespace

TLogLineStyle LogLineStyle(const QString& line)
{
    if (StartsWithTag(line, QStringLiteral("[ошибка]")) || StartsWithTag(line, QStringLiteral("[error]")))
        return {true, QColor(Qt::red)};
    if (StartsWithTag(line, QStringLiteral("[предупреждение]")) || StartsWithTag(line, QStringLiteral("[warning]")))
        return {true, QColor(Qt::blue)};
    return {};
}

TLogViewerForm::TLogViewerForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LogViewerForm"));
    setWindowTitle(QStringLiteral("Протокол действий"));
    setModal(false);
    resize(640, 420);
    reLog = new QTextEdit(this);
    reLog->setReadOnly(true);
    reLog->setLineWrapMode(QTextEdit::NoWrap);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::hide);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(reLog);
    layout->addLayout(buttons);
}

void TLogViewerForm::LogStr(const QString& S, bool btnEnabled)
{
    const TLogLineStyle style = LogLineStyle(S);
    btnClose->setEnabled(btnEnabled);
    QTextCharFormat format;
    format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
    // The colour is set in both cases, so that a plain line after a red one does not take over its
    // red.
    if (style.color.isValid())
        format.setForeground(style.color);
    else
        format.setForeground(palette().color(QPalette::Text));
    QTextCursor cursor(reLog->document());
    cursor.movePosition(QTextCursor::End);
    // The first line uses the block an empty document already has; a break before it would leave a
    // blank line on top.
    if (!m_lines.isEmpty())
        cursor.insertBlock();
    cursor.insertText(S, format);
    m_lines << S;
    if (isHidden() && ActionLogShowWindow())
        show();
    ShowNewestLine();
    // Lets the window repaint during a long operation that does not return to the event loop.
    // Queued lines may arrive here and call LogStr again, so the text and m_lines have to be
    // complete before this call.
    QCoreApplication::processEvents();
}

void TLogViewerForm::ShowNewestLine()
{
    // The cursor at the newest line's start, not its end: a long line would
    // scroll the beginnings of all lines out of sight.
    QTextCursor cursor(reLog->document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock);
    reLog->setTextCursor(cursor);
    reLog->ensureCursorVisible();
    reLog->verticalScrollBar()->setValue(reLog->verticalScrollBar()->maximum());
    reLog->horizontalScrollBar()->setValue(0);
}

void TLogViewerForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Lines added while hidden were placed for a window of no size yet.
    ShowNewestLine();
}

void TLogViewerForm::Clear()
{
    reLog->clear();
    m_lines.clear();
}

QStringList TLogViewerForm::Lines() const
{
    return m_lines;
}

void TLogViewerForm::closeEvent(QCloseEvent* event)
{
    // The close is refused and turned into hiding, so the lines survive and the same window can
    // come up again.
    event->ignore();
    hide();
}

bool OnlineModeActive()
{
    return gOnlineMode.load();
}

void SetOnlineModeActive(bool active)
{
    gOnlineMode.store(active);
}

bool ActionLogShowWindow()
{
    return gShowWindow.load();
}

void SetActionLogShowWindow(bool show)
{
    gShowWindow.store(show);
}

void AddToActionLog(const QString& Line)
{
    LogMsg(Line);
    if (OnlineModeActive())
        return;
    // The line is captured by value, since the step may run after the caller has returned.
    OnTheWindowsThread([Line] { AppendToWindow(Line); });
}

void ClearActionLog()
{
    OnTheWindowsThread([] {
        if (gWindow)
            gWindow->Clear();
    });
}

void CloseActionLog()
{
    OnTheWindowsThread([] {
        if (gWindow)
            gWindow->hide();
    });
}

void FinishActionLog()
{
    // Only the main thread can let the user read the window.
    if (!OnMainThread() || !gWindow || gWindow->Lines().isEmpty())
        return;
    // LogStr may have left the button disabled, and the user needs it to end the reading.
    gWindow->btnClose->setEnabled(true);
    ShowModalOrWait(*gWindow);
    // Events run while the user reads, so the window may be gone by now.
    if (gWindow)
        gWindow->Clear();
}

QStringList GetActionLogLines()
{
    return OnMainThread() && gWindow ? gWindow->Lines() : QStringList();
}

TLogViewerForm* ActionLogWindow()
{
    return gWindow;
}

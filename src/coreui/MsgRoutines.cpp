/*
 * Puts questions and warnings to the user, brings the focus to a control and raises the program's
 * errors. The yes/no questions pass straight to the message routines, while the routines that end
 * an operation show their text first and then throw EAbort. One replaceable terminator, held in a
 * static, decides how a fatal error ends the application.
 */
#include "coreui/MsgRoutines.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"

#include <QCoreApplication>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace {

TApplicationTerminator& terminator()
{
    static TApplicationTerminator t;
    return t;
}

bool canFocus(const QWidget* w)
{
    // Visibility is asked relative to the window, so a control in a window not yet shown can still
    // pass, while one on a tab page that is not current fails.
    return w->isEnabled() && w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(w->window());
}

// The tab widget that shows the page as one of its tabs, or nullptr.
QTabWidget* tabWidgetOf(QWidget* page)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, which makes the tab widget the page's
    // grandparent.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

} // namespace

void FocusControl(QObject* control)
{
    auto* w = qobject_cast<QWidget*>(control);
    if (!w)
        return;
    if (canFocus(w)) {
        w->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QWidget* page = w->parentWidget(); page; page = page->parentWidget()) {
        QTabWidget* tabs = tabWidgetOf(page);
        if (!tabs)
            continue;
        const int index = tabs->indexOf(page);
        if (index >= 0 && tabs->isTabVisible(index)) {
            tabs->setCurrentIndex(index);
            // Asked again because switching the page cures a hidden control but not a disabled
            // one. The search ends at this nearest tab page either way; tab widgets further out
            // are not switched.
            if (canFocus(w))
                w->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
}

bool AskYesNo(const QString& text, QObject* control, int flags)
{
    return MsgYesNo(text, control, flags);
}

bool AskYesNoFmt(const QString& format, const QVariantList& args, int flags, QObject* control)
{
    return MsgYesNoFmt(format, args, flags, control);
}

TApplicationTerminator SetApplicationTerminator(TApplicationTerminator t)
{
    // After the swap the parameter holds the former terminator, so a caller can put it back later.
    // An empty one restores the default.
    std::swap(terminator(), t);
    return t;
}

void RaiseError(const QString& text, bool Fatal)
{
    if (!Fatal)
        throw mException(text);
    MsgWarning(text);
    // An installed terminator runs right here, before the throw. The default quit is queued
    // instead, so EAbort unwinds the current operation first and the quit takes effect once the
    // event loop runs again.
    if (const TApplicationTerminator& t = terminator())
        t();
    else if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    throw EAbort(QString());
}

void ShowErrorAndAbort(const QString& text, QObject* control)
{
    MsgWarning(text, control);
    throw EAbort(QString());
}

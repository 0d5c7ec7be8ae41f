#include "coreui/HintPause.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

namespace {

int g_pause_HintPause = -1;

// Shows the hint of the widget asked about for the program's pause. A widget
// without a hint of its own lets the question go on to its parent, as Qt does.
class THintPauseFilter final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || g_pause_HintPause < 0)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->toolTip().isEmpty() || widget->toolTipDuration() >= 0)
            return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), g_pause_HintPause);
        return true;
    }
};

} // namespace

int HintHidePause()
{
    return g_pause_HintPause;
}

void SetHintHidePause(int milliseconds)
{
    g_pause_HintPause = milliseconds < 0 ? -1 : milliseconds;
    // One filter for the application that runs; a later application gets its own.
    static QPointer<THintPauseFilter> filter;
    if (!filter && qApp) {
        filter = new THintPauseFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

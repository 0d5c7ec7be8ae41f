#include "coreui/AppFlasherU.h"

#include <QApplication>
#include <QMainWindow>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

// The window whose task-bar button is flashed: the main window when there is
// one, else the first visible top-level window.
QWidget* MainWindow()
{
    QWidget* first = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (qobject_cast<QMainWindow*>(w))
            return w;
        if (!first)
            first = w;
    }
    return first;
}

class TQtFlashHost : public IAppFlashHost
{
public:
    void SetHighlighted(bool on) override
    {
        // An alert lasts one cycle, so leaving it off is what puts the button back.
        if (!on)
            return;
        if (QWidget* w = MainWindow())
            QApplication::alert(w, TAppFlasher::CycleMs);
    }
    void Beep() override { QApplication::beep(); }
    void StartTicks(int intervalMs, std::function<void()> tick) override
    {
        m_timer = std::make_unique<QTimer>();
        m_timer->setInterval(intervalMs);
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), std::move(tick));
        m_timer->start();
    }
    void StopTicks() override { m_timer.reset(); }

private:
    std::unique_ptr<QTimer> m_timer;
};

IAppFlashHost* g_host = nullptr;
std::unique_ptr<TQtFlashHost> g_qtHost;
std::unique_ptr<TAppFlasher> g_flasher;

// Runs the work on the application's thread: at once when called there (or
// while no application exists), else queued to its event loop without waiting,
// so that a worker never touches a window and never waits for the main thread.
void OnApplicationThread(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

IAppFlashHost& Host()
{
    if (g_host)
        return *g_host;
    if (!g_qtHost)
        g_qtHost = std::make_unique<TQtFlashHost>();
    return *g_qtHost;
}

} // namespace

void SetAppFlashHost(IAppFlashHost* host)
{
    g_host = host;
}

TAppFlasher::TAppFlasher(IAppFlashHost& host)
    : m_host(host)
{
}

TAppFlasher::~TAppFlasher()
{
    Terminate();
}

void TAppFlasher::Resume()
{
    if (m_running)
        return;
    m_running = true;
    Execute();
    m_host.StartTicks(CycleMs, [this] { Execute(); });
}

void TAppFlasher::Terminate()
{
    if (!m_running)
        return;
    m_running = false;
    m_host.StopTicks();
    m_highlighted = false;
    m_host.SetHighlighted(false);
}

void TAppFlasher::Execute()
{
    if (!m_running)
        return;
    m_highlighted = !m_highlighted;
    m_host.SetHighlighted(m_highlighted);
    if (FBeep)
        m_host.Beep();
}

void StartAppFlasher(bool beep)
{
    OnApplicationThread([beep] {
        if (!g_flasher)
            g_flasher = std::make_unique<TAppFlasher>(Host());
        g_flasher->FBeep = beep;
        g_flasher->Resume();
    });
}

void StopAppFlasher()
{
    OnApplicationThread([] {
        if (!g_flasher)
            return;
        std::unique_ptr<TAppFlasher> flasher = std::move(g_flasher);
        flasher->Terminate();
    });
}

TAppFlasher* RunningAppFlasher()
{
    return g_flasher.get();
}

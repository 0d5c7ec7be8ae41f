#pragma once

#include <QString>

#include <vector>

// The shared progress window of the main thread ("Идет обработка..."), reached
// from code without widgets: long work reports where it is through the
// installed progress service. The program installs the one that shows the
// window; tests install a RecordingProgressService. With none installed,
// progress goes nowhere.

class IProgressService
{
public:
    virtual ~IProgressService() = default;
    // Shows or updates the window: how far the work is (0 to 100) and what it does now.
    virtual void ShowProgress(int percent, const QString& text) = 0;
    // Hides the window; harmless when it is not shown.
    virtual void HideProgress() = 0;
};

// Installs a service (nullptr: none) and returns the one it replaces; the caller
// keeps ownership.
IProgressService* SetProgressService(IProgressService* service);
IProgressService* GetProgressService();

// Through the installed service; nothing happens without one.
void ShowProgressWindow(int percent, const QString& text);
void HideProgressWindow();

// Hides the progress window when the scope ends, however it ends.
class ScopedProgressWindow
{
public:
    ScopedProgressWindow() = default;
    ~ScopedProgressWindow() { HideProgressWindow(); }
    ScopedProgressWindow(const ScopedProgressWindow&) = delete;
    ScopedProgressWindow& operator=(const ScopedProgressWindow&) = delete;
};

// A service for tests: records every call, and passes it on to another service
// when given one (the widget window, under the offscreen platform).
class RecordingProgressService : public IProgressService
{
public:
    struct Event
    {
        bool shown; // false: hidden
        int percent;
        QString text;
    };

    explicit RecordingProgressService(IProgressService* next = nullptr) : m_next(next) {}
    void ShowProgress(int percent, const QString& text) override;
    void HideProgress() override;
    const std::vector<Event>& Events() const { return m_events; }

private:
    IProgressService* m_next;
    std::vector<Event> m_events;
};

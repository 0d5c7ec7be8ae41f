#pragma once

#include <functional>
#include <memory>

// While the unattended exchange needs the user (an error, a document waiting for
// a decision) the workstation flashes its task-bar button every half second and,
// when asked, beeps. The flashing runs on the main thread's event loop: window
// services may only be called there, and a stop then takes effect at once rather
// than after a sleeping cycle.

// What the flasher asks of the desktop. The program's own host alerts the main
// window through the application and beeps; tests install one that records.
class IAppFlashHost
{
public:
    virtual ~IAppFlashHost() = default;
    // Highlights the task-bar button (on) or puts it back to normal (off).
    virtual void SetHighlighted(bool on) = 0;
    virtual void Beep() = 0;
    // Calls tick every intervalMs until StopTicks.
    virtual void StartTicks(int intervalMs, std::function<void()> tick) = 0;
    virtual void StopTicks() = 0;
};

// Installs the host used by flashers started afterwards (nullptr: the program's own).
void SetAppFlashHost(IAppFlashHost* host);

class TAppFlasher
{
public:
    // Milliseconds between two flashes.
    static constexpr int CycleMs = 500;

    explicit TAppFlasher(IAppFlashHost& host);
    // Stops and puts the button back to normal.
    ~TAppFlasher();
    TAppFlasher(const TAppFlasher&) = delete;
    TAppFlasher& operator=(const TAppFlasher&) = delete;

    // Beep at every flash.
    bool FBeep = false;

    // Starts the cycles (the first one at once); nothing when running already.
    void Resume();
    // Ends the cycles and puts the button back to normal; nothing when not running.
    void Terminate();
    bool Running() const { return m_running; }
    // One cycle: the button's highlight inverted, and a beep when FBeep is set.
    void Execute();

private:
    IAppFlashHost& m_host;
    bool m_running = false;
    bool m_highlighted = false;
};

// Creates the process-wide flasher when none exists, sets its beep flag (also
// when it existed) and starts it. Called from any thread: off the main thread
// the call is queued to the main thread's event loop and returns at once.
void StartAppFlasher(bool beep);
// Stops the process-wide flasher, puts the button back to normal and frees it;
// nothing when none exists. Called from any thread, as StartAppFlasher.
void StopAppFlasher();
// The process-wide flasher, nullptr when none runs. Main thread only.
TAppFlasher* RunningAppFlasher();

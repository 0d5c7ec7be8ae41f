#pragma once

// Flashing the main window's task-bar button while a question about a failure
// waits for the user. The program installs the window flasher at start; until
// then every call fails naming what is missing. Both calls may come from any
// thread (a check run by a background receive): an installed flasher touches
// windows only on the main thread, queuing a call from another thread to it
// without waiting.
class IAppFlasher
{
public:
    virtual ~IAppFlasher() = default;
    // Starts the flashing (with a beep at every flash when asked).
    virtual void StartAppFlasher(bool beep) = 0;
    // Stops it and puts the button back to normal.
    virtual void StopAppFlasher() = 0;
};

// The installed flasher, or the stand-in that fails.
IAppFlasher& AppFlasher();
// Installs the flasher (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IAppFlasher* SetAppFlasher(IAppFlasher* flasher);

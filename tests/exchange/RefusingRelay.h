#pragma once

#include <atomic>
#include <thread>

// A loopback relay in front of a server's port: it closes the first
// connections it accepts at once (as a server that drops them would), then
// carries every later one to the server, both ways.
class RefusingRelay
{
public:
    RefusingRelay(int targetPort, int refusals);
    ~RefusingRelay();
    RefusingRelay(const RefusingRelay&) = delete;
    RefusingRelay& operator=(const RefusingRelay&) = delete;

    int port() const { return m_port; }
    // The connections accepted so far.
    int accepted() const { return m_accepted; }

private:
    void run();

    int m_listener = -1;
    int m_port = 0;
    int m_targetPort;
    int m_refusals;
    std::atomic<int> m_accepted{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

/*
 * Accepts loopback connections on a port the system picks, closes the first few at once and joins
 * each later one to the target port on a thread of its own. The constructor has the listener ready
 * before it starts the accept loop, so the port is known as soon as the object exists. The
 * destructor sets the stop flag, wakes the loop and waits for it, and the loop in turn waits for
 * its pumps.
 */
#include "RefusingRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace {

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    return address;
}

// Carries bytes both ways until either side closes.
void Pump(int client, int server)
{
    char buffer[16384];
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    for (;;) {
        // Thirty seconds without an event on either side end the pump, as a close does.
        if (poll(fds, 2, 30000) <= 0)
            return;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (ssize_t done = 0; done < n;) {
                // A write may take fewer bytes than offered, so the rest is offered again.
                const ssize_t w = write(fds[1 - i].fd, buffer + done, size_t(n - done));
                if (w <= 0)
                    return;
                done += w;
            }
        }
    }
}

} // namespace

RefusingRelay::RefusingRelay(int targetPort, int refusals) : m_targetPort(targetPort), m_refusals(refusals)
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose; getsockname then reads the choice back.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(m_listener, 8) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the relay cannot listen");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

RefusingRelay::~RefusingRelay()
{
    m_stop = true;
    shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
    close(m_listener);
}

void RefusingRelay::run()
{
    std::vector<std::thread> pumps;
    while (!m_stop) {
        pollfd fd{m_listener, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0)
            continue;
        const int client = accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        // Refused connections count as accepted too: with two refusals, the third is the first one
        // carried.
        if (++m_accepted <= m_refusals) {
            close(client);
            continue;
        }
        pumps.emplace_back([this, client] {
            const int server = socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in target = Loopback(m_targetPort);
            if (server >= 0 && connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
                Pump(client, server);
            if (server >= 0)
                close(server);
            close(client);
        });
    }
    for (std::thread& pump : pumps)
        pump.join();
}

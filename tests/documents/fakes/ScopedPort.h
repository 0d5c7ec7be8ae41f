#pragma once

// A fake of a port installed for its lifetime, the port installed before put back afterwards.
template <class Port, Port* (*Install)(Port*)>
class ScopedPort : public Port
{
public:
    ScopedPort() : m_previous(Install(this)) {}
    ~ScopedPort() override { Install(m_previous); }
    ScopedPort(const ScopedPort&) = delete;
    ScopedPort& operator=(const ScopedPort&) = delete;

private:
    Port* m_previous;
};

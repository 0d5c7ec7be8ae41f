#pragma once

#include <atomic>

// Where a port's implementation is installed: the installed object, or the
// stand-in that fails naming what is missing. Installed at start, read from
// any thread.
template <class I>
class TPortSlot
{
public:
    explicit TPortSlot(I& missing) : m_missing(missing) {}

    I& Get() const
    {
        I* installed = m_installed.load();
        return installed ? *installed : m_missing;
    }
    // Installs (null: none) and returns the one installed before.
    I* Set(I* implementation) { return m_installed.exchange(implementation); }

private:
    I& m_missing;
    std::atomic<I*> m_installed{nullptr};
};

/*
 * Holds each exception's text as a QString and as UTF-8 for what(), and keeps one locked list of
 * class checks, which RegisterExpectedExceptionCheck fills and IsExpectedException asks.
 */
#include "core/Exceptions.h"

#include <mutex>
#include <typeindex>
#include <utility>
#include <vector>

// m_message is declared first, so it already holds the moved text when m_utf8 is made from it.
Exception::Exception(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

void Exception::SetMessage(QString message)
{
    m_message = std::move(message);
    // what() points into m_utf8, so a pointer taken from it earlier must not be used after this.
    m_utf8 = m_message.toUtf8();
}

namespace {

// The expected-exception classes, in the order of registration. The handler
// of the background exchange thread asks it too, so it is locked.
class ExpectedExceptions
{
public:
    ExpectedExceptions()
    {
        add(typeid(EInfoException),
            [](const std::exception& e) { return dynamic_cast<const EInfoException*>(&e) != nullptr; });
    }

    void add(const std::type_info& type, TExceptionClassCheck check)
    {
        const std::lock_guard lock(m_mutex);
        const std::type_index index(type);
        for (const auto& entry : m_checks)
            if (entry.first == index)
                return;
        m_checks.emplace_back(index, check);
    }

    bool matches(const std::exception& e) const
    {
        const std::lock_guard lock(m_mutex);
        // The checks run under the lock and the mutex is not recursive, so a check must not
        // register a class or call IsExpectedException itself.
        for (const auto& entry : m_checks)
            if (entry.second(e))
                return true;
        return false;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::type_index, TExceptionClassCheck>> m_checks;
};

ExpectedExceptions& expectedExceptions()
{
    static ExpectedExceptions list;
    return list;
}

} // namespace

void RegisterExpectedExceptionCheck(const std::type_info& type, TExceptionClassCheck check)
{
    expectedExceptions().add(type, check);
}

bool IsExpectedException(const std::exception& e)
{
    return expectedExceptions().matches(e);
}

#pragma once

#include <QString>

#include <exception>
#include <type_traits>
#include <typeinfo>

// Base of every exception the system raises: it carries the user text
// (Russian, shown and logged as it stands).
class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    // Replaces the text, for a handler that raises the same exception again with its own words.
    void SetMessage(QString message);

private:
    QString m_message;
    QByteArray m_utf8;
};

// Declares an exception class derived from a base, taking the message text.
#define ZELT_DECLARE_EXCEPTION(Name, Base)                       \
    class Name : public Base                                     \
    {                                                            \
    public:                                                      \
        explicit Name(QString message) : Base(std::move(message)) {} \
    }

// A text that is not a number, date or other value it should be.
ZELT_DECLARE_EXCEPTION(EConvertError, Exception);
// Misuse of an interface by the program itself (not a user error).
ZELT_DECLARE_EXCEPTION(EAssertionFailed, Exception);
// An index outside a list.
ZELT_DECLARE_EXCEPTION(EListError, Exception);

// A message for the user, not an error; expected from the start.
ZELT_DECLARE_EXCEPTION(EInfoException, Exception);
// A failure of the background exchange.
ZELT_DECLARE_EXCEPTION(EOnlineException, Exception);
// A lock refused where no message box can be shown (outside the main thread).
ZELT_DECLARE_EXCEPTION(ELockException, Exception);
// The user lacks the right that the action needs.
ZELT_DECLARE_EXCEPTION(ENoPermission, Exception);

// Expected exceptions carry a message meant for the user: the top-level
// handler shows them as information and logs them, and shows every other
// exception as an internal error. The registry is process-wide and locked;
// EInfoException is in it from the start.

// Tells whether an exception is an instance of one registered class (or of a class derived from it).
using TExceptionClassCheck = bool (*)(const std::exception&);

// Registers the class whose identity is type, tested by check; a class registered twice counts once.
void RegisterExpectedExceptionCheck(const std::type_info& type, TExceptionClassCheck check);

// Registers the exception class E: instances of E and of classes derived from it become expected.
template <class E>
void RegisterExpectedException()
{
    static_assert(std::is_base_of_v<std::exception, E>, "an exception class derived from std::exception");
    RegisterExpectedExceptionCheck(typeid(E), [](const std::exception& e) {
        return dynamic_cast<const E*>(&e) != nullptr;
    });
}

// True when the exception is an instance of a registered class or of a class derived from one.
bool IsExpectedException(const std::exception& e);

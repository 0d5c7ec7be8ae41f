#pragma once

#include <QString>

#include <exception>

// Base of every exception the system raises: it carries the user text
// (Russian, shown and logged as it stands).
class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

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

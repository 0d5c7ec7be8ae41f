#pragma once

#include "core/Exceptions.h"

#include <QString>

// The message of the exception of class E (by default any of the system's own)
// that the call raises; "(no error)" when it raises none. An exception of
// another class passes through and fails the test.
template <class E = Exception, class F>
QString ErrorOf(F&& call)
{
    try {
        call();
    } catch (const E& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

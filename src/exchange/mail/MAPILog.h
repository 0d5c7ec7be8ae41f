#pragma once

#include "core/Exceptions.h"
#include "exchange/mail/MapiDefs.h"

#include <QString>

#include <optional>

// The mail store's log and its error reports. Every failed call of the store
// is written to "MAPIlog.txt" in the program's folder, one line per entry,
// before it is raised.

// A failure of the mail store, raised by CheckMAPIError; Result is the call's code.
class EMAPIError : public Exception
{
public:
    EMAPIError(QString message, HRESULT result = MAPI_E_CALL_FAILED) : Exception(std::move(message)), Result(result) {}
    HRESULT Result;
};

// What the server last answered to a failed call of an object.
struct TMAPIErrorInfo
{
    quint32 ulVersion = 0;
    // The transport's own code (libcurl's), 0 when the server answered.
    quint32 ulLowLevelError = 0;
    quint32 ulContext = 0;
    // The server's answer, or what broke the connection.
    QString lpszError;
    // "IMAP" or "SMTP".
    QString lpszComponent;
};

// An object that can tell what went wrong with its last call.
class IMAPIErrorSource
{
public:
    virtual ~IMAPIErrorSource() = default;
    // The last failure; nothing when none is known.
    virtual std::optional<TMAPIErrorInfo> GetLastError() const = 0;
};

// The log's file: "MAPIlog.txt" in the program's folder unless a test named another.
QString MAPILogFileName();
// Names the log's file (empty: the program's folder again).
void SetMAPILogFileName(const QString& fileName);
// The size above which the log is zipped and started afresh.
constexpr qint64 kMAPILogLimit = 3145716;

// Appends "dd.mm.yyyy hh:nn:ss<TAB>text" (Windows-1251) to the log. A log above
// kMAPILogLimit is first zipped beside it as "MAPIlog" + "ddmmyy-hhnnss" + ".zip"
// and removed. Writers of several threads take turns. A log that cannot be
// written is let be: it never hides the failure being reported.
void MAPILog(const QString& text);

// The long form, after a failed call on an object: the object's last error
// (server's answer, component, codes) and the context in one text, logged;
// EMAPIError with it when the result is a failure (a warning is only logged).
// Without error information the text is the short form's.
void CheckMAPIError(HRESULT result, const IMAPIErrorSource* object, const QString& context);
// The long form's text.
QString MAPIErrorText(HRESULT result, const TMAPIErrorInfo& info, const QString& context);
// The short form: "Error code: $XXXXXXXX - context", logged; a plain Exception
// with it when the result is a failure.
void RaiseMAPIResult(HRESULT result, const QString& context);
// The short form's text.
QString MAPIResultText(HRESULT result, const QString& context);

/*
 * Keeps the one program log of the process and offers shortcuts that write a message to it and
 * also show it in a dialog. The log is created on first use by GetLogFile, and the free functions
 * reach it through that call. The formatting variants build their text and pass it to the plain
 * ones.
 */
#include "core/log/ZeltLogFile.h"

#include "core/text/FormatText.h"
#include "core/MsgDialogs.h"

#include <QMutex>

namespace {

// Guards the pointer below, not the writing done through it.
QMutex programLogMutex;
TZeltLogFile* programLog = nullptr;

// One entry of several lines keeps single LF breaks, whatever the text used.
QString normaliseLineBreaks(QString text)
{
    // The pairs go before the lone CR; otherwise CR LF would turn into two breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

TZeltLogFile::TZeltLogFile()
{
    SetMaxLogSize(20000);
    SetCompressOnTruncate(true);
}

TZeltLogFile::~TZeltLogFile() = default;

void TZeltLogFile::ZeltLog(const QString& message)
{
    if (LogType() == ltNone)
        return;
    LogStr(normaliseLineBreaks(message));
}

void TZeltLogFile::ZeltLogFmt(const QString& format, const QVariantList& args)
{
    // Tested before formatting, so a switched-off log costs no FormatText call.
    if (LogType() == ltNone)
        return;
    ZeltLog(FormatText(format, args));
}

TZeltLogFile* GetLogFile()
{
    QMutexLocker lock(&programLogMutex);
    if (!programLog)
        programLog = new TZeltLogFile;
    return programLog;
}

void FreeLogFile()
{
    TZeltLogFile* log = nullptr;
    {
        QMutexLocker lock(&programLogMutex);
        log = programLog;
        programLog = nullptr;
    }
    // Deleted after the mutex is released, so the destructor does not run under it. Pointers
    // handed out earlier dangle from here on, and a later GetLogFile creates a new log.
    delete log;
}

void LogMsg(const QString& text)
{
    GetLogFile()->ZeltLog(text);
}

void LogFmt(const QString& format, const QVariantList& args)
{
    GetLogFile()->ZeltLogFmt(format, args);
}

QString AnswerText(bool yes)
{
    return QStringLiteral("\nОтвет: ") + (yes ? QStringLiteral("Да") : QStringLiteral("Нет"));
}

void LogMsgInfo(const QString& text, QObject* control)
{
    LogMsg(text);
    MsgInfo(text, control);
}

void LogMsgInfoFmt(const QString& format, const QVariantList& args, QObject* control)
{
    LogMsgInfo(FormatText(format, args), control);
}

int LogMsgBox(const QString& text, QObject* control, int flags)
{
    // Logged before the box opens, so the entry does not wait for the user.
    LogMsg(text);
    return MsgBox(text, control, flags);
}

int LogMsgBoxFmt(const QString& format, const QVariantList& args, int flags, QObject* control)
{
    return LogMsgBox(FormatText(format, args), control, flags);
}

void LogMsgWarning(const QString& text, QObject* control)
{
    LogMsg(text);
    MsgWarning(text, control);
}

void LogMsgWarningFmt(const QString& format, const QVariantList& args, QObject* control)
{
    LogMsgWarning(FormatText(format, args), control);
}

bool LogMsgYesNo(const QString& text, QObject* control, int flags)
{
    // Asked first, unlike the other dialogs, so that question and answer form one entry.
    const bool yes = MsgYesNo(text, control, flags);
    LogMsg(text + AnswerText(yes));
    return yes;
}

bool LogMsgYesNoFmt(const QString& format, const QVariantList& args, int flags, QObject* control)
{
    return LogMsgYesNo(FormatText(format, args), control, flags);
}

bool LogAskYesNo(const QString& text, QObject* control, int flags)
{
    return LogMsgYesNo(text, control, flags);
}


#pragma once

#include "core/MsgDialogs.h"
#include "core/log/ZeltLogUtil.h"

#include <atomic>

// How much the program log records: nothing, the ordinary lines, or also the detail lines
// that some callers add (SQL results, web-service traces) when the level is extended.
enum TLogType { ltNone = 0, ltOrdinary = 1, ltExtended = 2 };

// The program log: limited to 20000 KB, zipped beside itself when it grows past that.
// A message of several lines is one entry whose line breaks are single LF characters.
class TZeltLogFile : public TLogFile
{
public:
    TZeltLogFile();
    ~TZeltLogFile() override;
    TLogType LogType() const { return m_logType.load(std::memory_order_relaxed); }
    void SetLogType(TLogType type) { m_logType.store(type, std::memory_order_relaxed); }
    // Writes the message (CR LF, LF CR and a lone CR each become LF); nothing at ltNone,
    // when the file is not even opened.
    void ZeltLog(const QString& message);
    // FormatText of the format and arguments through ZeltLog; at ltNone nothing is formatted.
    void ZeltLogFmt(const QString& format, const QVariantList& args);

private:
    std::atomic<TLogType> m_logType{ltOrdinary};
};

// The process-wide program log, created on first call (level ordinary, no file name yet).
TZeltLogFile* GetLogFile();
// Frees the program log, which writes its closing lines; the last step of shutdown.
void FreeLogFile();

// Writes to the program log.
void LogMsg(const QString& text);
void LogFmt(const QString& format, const QVariantList& args);

// Message boxes that also write what they show to the program log: the text before the box,
// or for a question the text and the answer after it.
void LogMsgInfo(const QString& text, QObject* control = nullptr);
void LogMsgInfoFmt(const QString& format, const QVariantList& args, QObject* control = nullptr);
int LogMsgBox(const QString& text, QObject* control = nullptr, int flags = MB_OK);
int LogMsgBoxFmt(const QString& format, const QVariantList& args, int flags = MB_OK, QObject* control = nullptr);
void LogMsgWarning(const QString& text, QObject* control = nullptr);
void LogMsgWarningFmt(const QString& format, const QVariantList& args, QObject* control = nullptr);
bool LogMsgYesNo(const QString& text, QObject* control = nullptr, int flags = MB_YESNO | MB_ICONQUESTION);
bool LogMsgYesNoFmt(const QString& format, const QVariantList& args, int flags = MB_YESNO | MB_ICONQUESTION,
                    QObject* control = nullptr);
// As LogMsgYesNo; callers pass Yes/No with the warning icon and No as the default button.
bool LogAskYesNo(const QString& text, QObject* control = nullptr,
                 int flags = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
// "\nОтвет: Да" or "\nОтвет: Нет".
QString AnswerText(bool yes);

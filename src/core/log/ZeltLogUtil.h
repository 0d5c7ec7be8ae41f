#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <memory>

// One parameter of a statement, as the logs list it.
struct TLogParam
{
    QString name;
    int paramType = 0;   // 1 input, 2 output, 3 input/output, 4 result, other unknown
    int dataType = 0;    // TFieldType code of the dataset layer (1 ftString ... 15 ftBlob ... 31 ftOraClob)
    QVariant value;      // isNull() for an SQL NULL
};

// A text log file: every line is "dd.mm.yyyy hh:nn:ss.zzz", a TAB and the text, ending with
// CR LF, in UTF-8; a text that begins with "^-^" continues the previous entry and is written
// after 19 blanks and a TAB. The file is opened by the first line (or Open) with a header and
// closed with a footer.
//
// Every operation holds the log's one lock, so any number of threads may share a log:
// their lines never interleave. Pause and Resume act for the calling thread only.
class TLogFile
{
public:
    TLogFile();
    virtual ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    // Opens the file (folder created, appended to) and writes the header; nothing when active.
    // Throws "Не указано имя лог-файла" without a file name.
    void Open();
    // Writes the footer and closes the file; nothing when not active.
    void Close();
    bool Active() const;
    void SetActive(bool active);

    QString FileName() const;
    // A name without extension gets ".log"; an active log is closed and reopened under it.
    void SetFileName(const QString& fileName);

    // Writes one line, without trailing blanks and control characters; nothing while the
    // calling thread has paused the log.
    virtual void LogStr(const QString& text);
    // Writes one line keeping its trailing blanks.
    virtual void LogStr2(const QString& text);
    // FormatText of the format and arguments, through LogStr.
    void LogStrFmt(const QString& format, const QVariantList& args);
    // With wrap set, writes the text in pieces of at most 110 characters, broken after the
    // last blank or comma; later pieces as continuation lines indented by four blanks.
    void LogWrapped(const QString& text, bool wrap);
    // The first line as it stands, the others as continuation lines.
    void LogStrings(const QStringList& lines, bool wrap);
    // Copies a file into the log byte for byte between two marker lines.
    void LogFile(const QString& fileName);
    // "<text> <exception class>: <message>".
    void LogException(const QString& text, const std::exception& e);
    // One continuation line per parameter, numbered from 1:
    // "Name: %s, DataType: %s, Value: %s" ("null" for NULL), or with typed set
    // "Name: %s, ParamType: %s, DataType: %s, Value: %s" ("null" for an empty value text).
    void LogQueryParams(const QList<TLogParam>& params, bool typed = false);
    // Names of field-type codes 1..29 ("ftString" ... "ftDataSet"), else "ftUnknown".
    static QString GetDataType(int fieldType);
    // "ptInput", "ptOutput", "ptInputOutput", "ptResult", else "ptUnknown".
    static QString GetParamType(int paramType);

    // Lines the calling thread writes while paused are dropped.
    void Pause();
    void Resume();
    bool Paused() const;
    // Hands the written data to the disk.
    void FlushBuffer();
    bool BufferedLog() const;
    // Off: every line is handed to the disk at once.
    void SetBufferedLog(bool buffered);
    // Size limit in KB (0: none). A new limit below the present one truncates an open log at once.
    int MaxLogSize() const;
    void SetMaxLogSize(int sizeKb);
    int PercentsPreservedWhenTruncate() const;
    // 0..100, else throws "Value of PercentsPreservedWhenTruncate must be between 0 and 100".
    void SetPercentsPreservedWhenTruncate(int percent);
    bool CompressOnTruncate() const;
    void SetCompressOnTruncate(bool compress);

    // Remembers the present end of the log; SaveMarkedBlock copies what was written since.
    void SetBookmark();
    void ClearBookmark();
    qint64 Bookmark() const;
    // Writes the exception's class and message (or a single blank without one), a rule of
    // 110 "=" and the log from the bookmark to its end into a file; clears the bookmark.
    void SaveMarkedBlock(const QString& fileName, const std::exception* e);

protected:
    // The lines written after opening; the program log's header.
    virtual QStringList HeaderLines() const;
    // Called when a line leaves the file above MaxLogSize KB (and when the limit is lowered).
    // This log zips itself beside the file as "zelt_dd-mm-yyyy_hh-nn-ss.zip" (the only such
    // archive kept) and starts empty, when CompressOnTruncate is set.
    virtual void TruncateLog(int sizeKb, int percent);

    // For TruncateLog of derived logs, called under the lock of an open log:
    qint64 FileSize() const;
    QByteArray ReadBytes(qint64 from, qint64 count) const;
    void EmptyLog();                      // size 0 (the bookmark is left alone)
    void AppendRaw(const QByteArray& bytes);
    void SetBookmarkPosition(qint64 position);

    // The shared line writer of LogStr and LogStr2.
    void WriteLine(const QString& text, bool trimRight);

private:
    void checkSize();
    struct Private;
    std::unique_ptr<Private> d;
};

// How a value is written in the logs: dates as "dd.mm.yyyy hh:nn:ss", floating numbers in
// the general format, anything else as its text; empty for NULL.
QString LogValueText(const QVariant& value);

// The per-thread trace log (none in every thread until set) and the trace handler that
// writes to it, of the trace hook's form (core/MiscUtil.h): with argHigh -1 the format is
// the message, otherwise the format is filled with the arguments ("Ошибка форматирования: "
// and the format when that fails). The message is written and flushed only when the thread
// has a trace log with a file name and the level is at most 10.
void SetThreadTraceLog(TLogFile* log);
TLogFile* ThreadTraceLog();
void TraceToThreadLog(void* userData, const QString& category, const QString& category2, int level,
                      const QString& context, int argHigh, const QStringList& args, const QString& format,
                      const QString& moduleName);
// The message text of a trace call, as above.
QString TraceMessageText(int argHigh, const QStringList& args, const QString& format);
// Start-up installs TraceToThreadLog as the process-wide trace handler unless one is
// installed already; shutdown removes it if it is still the installed one.
void InstallTraceToThreadLog();
void RemoveTraceToThreadLog();

// The name of an exception's class, for log lines ("EConvertError").
QString ExceptionClassName(const std::exception& e);

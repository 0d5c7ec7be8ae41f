/*
 * Writes text logs line by line: LogStr and LogStr2 lead to WriteLine, which drops the lines of
 * paused threads, opens the file when needed, adds the time, appends the bytes and then checks the
 * size limit. The helpers for wrapped text, exceptions and query parameters build their lines and
 * pass them to LogStr. One recursive mutex guards the state of a log, so these calls can nest
 * within a thread. Passing the limit leads to TruncateLog, which can zip the log and empty it. A
 * trace handler sends messages to the log set for the current thread.
 */
#include "core/log/ZeltLogUtil.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/text/FormatText.h"
#include "core/text/MiscUtil.h"
#include "core/settings/SystemFoldersLib.h"
#include "core/files/ZipUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRecursiveMutex>
#include <QSaveFile>

#include <cxxabi.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <thread>
#include <typeinfo>

namespace {

const int kWrapWidth = 110;
const int kTraceLevelLimit = 10;

// Borrowed, not owned: nothing here clears it when the log is destroyed, so the thread must set
// another log or null before that.
thread_local TLogFile* threadTraceLog = nullptr;

QString executablePath()
{
    return QCoreApplication::applicationFilePath();
}

// Cuts trailing blanks and all control characters, so tabs, CR and LF go too; leading blanks stay
// as indentation.
QString trimRight(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).unicode() <= ' ')
        --n;
    return text.left(n);
}

[[noreturn]] void throwFileError(const QString& what, const QFileDevice& file)
{
    throw Exception(QStringLiteral("%1 \"%2\". %3").arg(what, file.fileName(), file.errorString()));
}

// The four numbers of the program's version, when it has one.
bool appVersionNumbers(int (&numbers)[4])
{
    // Anything but four whole numbers counts as no version: "1.2.3" gives false and the header
    // leaves its version line out.
    const QStringList parts = GetAppVersion().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

struct TLogFile::Private
{
    // Recursive because locked methods call one another: WriteLine calls Open, which writes the
    // header through LogStr and so comes back to WriteLine.
    mutable QRecursiveMutex mutex;
    QString fileName;
    QFile file;
    bool active = false;
    int percentsPreserved = 0;
    int maxLogSize = 0;
    bool bufferedLog = true;
    bool compressOnTruncate = false;
    qint64 bookmark = 0;
    // Set while TruncateLog runs, so a line that an override writes there cannot start a second
    // truncation.
    bool truncating = false;
    std::set<std::thread::id> pausedThreads;
};

TLogFile::TLogFile() : d(std::make_unique<Private>()) {}

TLogFile::~TLogFile()
{
    try {
        // Virtual calls from here reach TLogFile's own versions, since the derived part is already
        // destroyed; an overridden LogStr takes no part in this footer.
        Close();
    } catch (...) {
        // A log that cannot write its footer any more is closed all the same.
    }
}

void TLogFile::Open()
{
    QMutexLocker lock(&d->mutex);
    if (d->active)
        return;
    if (d->fileName.isEmpty())
        throw Exception(QStringLiteral("Не указано имя лог-файла"));
    const QFileInfo info(d->fileName);
    QDir().mkpath(info.absolutePath());
    d->file.setFileName(d->fileName);
    // Appending (O_APPEND) keeps the lines of two programs writing the same log apart;
    // unbuffered, every line reaches the operating system as it is written.
    if (!d->file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
        throwFileError(QStringLiteral("Cannot open file"), d->file);
    // Set before the header is written: each header line passes through WriteLine, which calls
    // Open again and must find the log active.
    d->active = true;
    for (const QString& line : HeaderLines())
        LogStr(line);
}

void TLogFile::Close()
{
    QMutexLocker lock(&d->mutex);
    if (!d->active)
        return;
    // The footer goes out while the log still counts as active; with the flag cleared first,
    // WriteLine would try to open the file again.
    LogStr(QString());
    LogStr(QStringLiteral("Закончено ведение лог-журнала"));
    LogStr(executablePath());
    LogStr(QString());
    d->file.close();
    d->active = false;
}

bool TLogFile::Active() const
{
    QMutexLocker lock(&d->mutex);
    return d->active;
}

void TLogFile::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

QString TLogFile::FileName() const
{
    QMutexLocker lock(&d->mutex);
    return d->fileName;
}

void TLogFile::SetFileName(const QString& fileName)
{
    QString name = fileName;
    if (!name.isEmpty()) {
        // Only a dot behind the last slash counts as an extension: "logs.d/app" becomes
        // "logs.d/app.log", while "logs/app.txt" stays. Without a slash the search starts at index
        // 0.
        const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
        if (name.indexOf(QLatin1Char('.'), slash + 1) < 0)
            name += QStringLiteral(".log");
    }
    QMutexLocker lock(&d->mutex);
    if (d->active) {
        Close();
        d->fileName = name;
        Open();
    } else {
        d->fileName = name;
    }
}

void TLogFile::LogStr(const QString& text)
{
    WriteLine(text, true);
}

void TLogFile::LogStr2(const QString& text)
{
    WriteLine(text, false);
}

void TLogFile::WriteLine(const QString& text, bool trimRightBlanks)
{
    QMutexLocker lock(&d->mutex);
    // Tested before Open, so a line from a paused thread does not create the file.
    if (d->pausedThreads.count(std::this_thread::get_id()))
        return;
    Open();
    QString line;
    // The three marker characters are dropped, and trailing blanks stay here even when the call
    // came through LogStr.
    if (text.size() >= 3 && text.startsWith(QLatin1String("^-^"))) {
        line = QString(19, QLatin1Char(' ')) + QLatin1Char('\t') + text.mid(3);
    } else {
        line = Clock::now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz")) + QLatin1Char('\t')
            + (trimRightBlanks ? trimRight(text) : text);
    }
    line += QLatin1String("\r\n");
    AppendRaw(line.toUtf8());
    if (!d->bufferedLog)
        FlushBuffer();
    checkSize();
}

void TLogFile::checkSize()
{
    if (d->maxLogSize == 0 || d->truncating || !d->active)
        return;
    // Whole kilobytes are compared: at a limit of 20000, a file of 20000 KB and 1023 bytes still
    // passes, and one more byte triggers the truncation.
    if (d->file.size() / 1024 <= d->maxLogSize)
        return;
    d->truncating = true;
    try {
        TruncateLog(d->maxLogSize, d->percentsPreserved);
    } catch (...) {
        // Without the reset a failed truncation would switch the size check off for good; this way
        // the next line tries again.
        d->truncating = false;
        throw;
    }
    d->truncating = false;
}

void TLogFile::LogStrFmt(const QString& format, const QVariantList& args)
{
    LogStr(FormatText(format, args));
}

void TLogFile::LogWrapped(const QString& text, bool wrap)
{
    if (text.isEmpty() || !wrap) {
        LogStr(text);
        return;
    }
    // Held over the whole loop so that lines of other threads cannot come between the pieces.
    QMutexLocker lock(&d->mutex);
    QString rest = text;
    bool first = true;
    while (!rest.isEmpty()) {
        QString piece;
        // A text of exactly 110 characters is split too: with its last blank at index 100 it gives
        // pieces of 101 and 9. Without a blank or comma the cut falls at 110, so 250 unbroken
        // characters give 110, 110 and 30.
        if (rest.size() >= kWrapWidth) {
            qsizetype cut = kWrapWidth; // characters in the piece
            for (qsizetype i = kWrapWidth - 1; i >= 1; --i) {
                if (rest.at(i) == QLatin1Char(' ') || rest.at(i) == QLatin1Char(',')) {
                    cut = i + 1;
                    break;
                }
            }
            piece = rest.left(cut);
            rest = rest.mid(cut);
        } else {
            piece = rest;
            rest.clear();
        }
        LogStr(first ? piece : QStringLiteral("^-^    ") + piece);
        first = false;
    }
}

void TLogFile::LogStrings(const QStringList& lines, bool wrap)
{
    QMutexLocker lock(&d->mutex);
    // The marker is added before wrapping, so it takes three of the 110 characters of the first
    // piece.
    for (qsizetype i = 0; i < lines.size(); ++i)
        LogWrapped(i == 0 ? lines[i] : QStringLiteral("^-^") + lines[i], wrap);
}

void TLogFile::LogFile(const QString& fileName)
{
    QMutexLocker lock(&d->mutex);
    // AppendRaw does not look at paused threads, so without this test the content would be written
    // without its marker lines.
    if (Paused())
        return;
    QFile source(fileName);
    if (!source.open(QIODevice::ReadOnly))
        throwFileError(QStringLiteral("Cannot open file"), source);
    // Also opens the log if needed, which AppendRaw relies on. An unreadable source has thrown
    // before this, so no lone opening marker is left.
    LogStrFmt(QStringLiteral("<--------------- Содержимое файла %s"), {fileName});
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        // A failed read gives no bytes while atEnd may stay false; the break keeps the loop from
        // running forever.
        if (chunk.isEmpty())
            break;
        AppendRaw(chunk);
    }
    LogStr(QStringLiteral("Конец файла --------------->"));
}

void TLogFile::LogException(const QString& text, const std::exception& e)
{
    const auto* ours = dynamic_cast<const Exception*>(&e);
    const QString message = ours ? ours->message() : QString::fromUtf8(e.what());
    LogStrFmt(QStringLiteral("%s %s: %s"), {text, ExceptionClassName(e), message});
}

void TLogFile::LogQueryParams(const QList<TLogParam>& params, bool typed)
{
    QMutexLocker lock(&d->mutex);
    for (qsizetype i = 0; i < params.size(); ++i) {
        const TLogParam& p = params[i];
        if (typed) {
            // The two forms differ for an empty string that is not NULL: here it is shown as null,
            // in the shorter form as nothing.
            QString value = LogValueText(p.value);
            if (value.isEmpty())
                value = QStringLiteral("null");
            LogStrFmt(QStringLiteral("^-^%d. Name: %s, ParamType: %s, DataType: %s, Value: %s"),
                      {int(i + 1), p.name, GetParamType(p.paramType), GetDataType(p.dataType), value});
        } else {
            const QString value = p.value.isNull() ? QStringLiteral("null") : LogValueText(p.value);
            LogStrFmt(QStringLiteral("^-^%d. Name: %s, DataType: %s, Value: %s"),
                      {int(i + 1), p.name, GetDataType(p.dataType), value});
        }
    }
}

QString TLogFile::GetDataType(int fieldType)
{
    static const char* const names[] = {
        "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency", "ftBCD",
        "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo",
        "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar",
        "ftWideString", "ftLargeInt", "ftADT", "ftArray", "ftReference", "ftDataSet"};
    // Codes start at 1 and the array at 0, so code 15 reads index 14, "ftBlob"; 0 and codes from
    // 30 up are unknown.
    if (fieldType >= 1 && fieldType <= 29)
        return QLatin1String(names[fieldType - 1]);
    return QStringLiteral("ftUnknown");
}

QString TLogFile::GetParamType(int paramType)
{
    switch (paramType) {
    case 1: return QStringLiteral("ptInput");
    case 2: return QStringLiteral("ptOutput");
    case 3: return QStringLiteral("ptInputOutput");
    case 4: return QStringLiteral("ptResult");
    default: return QStringLiteral("ptUnknown");
    }
}

void TLogFile::Pause()
{
    QMutexLocker lock(&d->mutex);
    // A set, not a counter: two calls of Pause are undone by one Resume.
    d->pausedThreads.insert(std::this_thread::get_id());
}

void TLogFile::Resume()
{
    QMutexLocker lock(&d->mutex);
    d->pausedThreads.erase(std::this_thread::get_id());
}

bool TLogFile::Paused() const
{
    QMutexLocker lock(&d->mutex);
    return d->pausedThreads.count(std::this_thread::get_id()) != 0;
}

void TLogFile::FlushBuffer()
{
    QMutexLocker lock(&d->mutex);
    if (d->active)
        ::fdatasync(d->file.handle());
}

bool TLogFile::BufferedLog() const
{
    QMutexLocker lock(&d->mutex);
    return d->bufferedLog;
}

void TLogFile::SetBufferedLog(bool buffered)
{
    QMutexLocker lock(&d->mutex);
    d->bufferedLog = buffered;
    if (!buffered)
        FlushBuffer();
}

int TLogFile::MaxLogSize() const
{
    QMutexLocker lock(&d->mutex);
    return d->maxLogSize;
}

void TLogFile::SetMaxLogSize(int sizeKb)
{
    QMutexLocker lock(&d->mutex);
    // A log not opened yet is left alone: the limit is checked by its first line.
    if (sizeKb != 0 && sizeKb < d->maxLogSize && d->active && !d->truncating) {
        // The current size plays no part: lowering the limit from 20000 to 10000 truncates even a
        // small log. Going from 0 to a limit is no lowering, so the next line checks it.
        d->truncating = true;
        try {
            TruncateLog(sizeKb, d->percentsPreserved);
        } catch (...) {
            d->truncating = false;
            throw;
        }
        d->truncating = false;
    }
    // Stored last: when the truncation throws, the former limit stays in force.
    d->maxLogSize = sizeKb;
}

int TLogFile::PercentsPreservedWhenTruncate() const
{
    QMutexLocker lock(&d->mutex);
    return d->percentsPreserved;
}

void TLogFile::SetPercentsPreservedWhenTruncate(int percent)
{
    if (percent < 0 || percent > 100)
        throw Exception(QStringLiteral("Value of PercentsPreservedWhenTruncate must be between 0 and 100"));
    QMutexLocker lock(&d->mutex);
    d->percentsPreserved = percent;
}

bool TLogFile::CompressOnTruncate() const
{
    QMutexLocker lock(&d->mutex);
    return d->compressOnTruncate;
}

void TLogFile::SetCompressOnTruncate(bool compress)
{
    QMutexLocker lock(&d->mutex);
    d->compressOnTruncate = compress;
}

void TLogFile::SetBookmark()
{
    QMutexLocker lock(&d->mutex);
    d->bookmark = d->active ? d->file.size() : 0;
}

void TLogFile::ClearBookmark()
{
    QMutexLocker lock(&d->mutex);
    d->bookmark = 0;
}

qint64 TLogFile::Bookmark() const
{
    QMutexLocker lock(&d->mutex);
    return d->bookmark;
}

void TLogFile::SaveMarkedBlock(const QString& fileName, const std::exception* e)
{
    QMutexLocker lock(&d->mutex);
    QByteArray bytes;
    if (e) {
        const auto* ours = dynamic_cast<const Exception*>(e);
        const QString message = ours ? ours->message() : QString::fromUtf8(e->what());
        bytes = (ExceptionClassName(*e) + QLatin1String("\r\n") + message + QLatin1String("\r\n")
                 + QString(110, QLatin1Char('=')) + QLatin1String("\r\n\r\n"))
                    .toUtf8();
    } else {
        bytes = " ";
    }
    const qint64 size = FileSize();
    if (d->bookmark < size)
        bytes += ReadBytes(d->bookmark, size - d->bookmark);
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was. The bookmark is cleared after that, so a failed save can be repeated.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        throwFileError(QStringLiteral("Cannot create file"), out);
    if (out.write(bytes) != bytes.size() || !out.commit())
        throwFileError(QStringLiteral("Cannot write file"), out);
    d->bookmark = 0;
}

QStringList TLogFile::HeaderLines() const
{
    const QString rule(56, QLatin1Char('='));
    QStringList lines{QString(), executablePath(), rule};
    int v[4];
    if (appVersionNumbers(v))
        lines << FormatText(QStringLiteral("Версия сборки: %d.%d.%d.%d"), {v[0], v[1], v[2], v[3]});
    // This is the modification time of the executable file, so anything that changes that time
    // changes the logged build date.
    const QDateTime built = QFileInfo(executablePath()).lastModified();
    lines << QStringLiteral("Дата сборки: ") + built.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    lines << rule << GetOSVersionText() << QStringLiteral("Начато ведение лог-журнала") << QString();
    return lines;
}

// Archives the whole log instead of keeping a part, so neither the limit nor the percentage is
// used. Both callers hold the lock and have set truncating.
void TLogFile::TruncateLog(int, int)
{
    if (!d->compressOnTruncate)
        return;
    const QFileInfo log(d->fileName);
    QDir folder = log.absoluteDir();
    // Only the newest archive is kept. Read-only ones stay, as does whatever cannot be
    // removed (a folder with content): an old archive never stops the log from going on.
    const QFileInfoList old = folder.entryInfoList(
        {QStringLiteral("zelt_\?\?-\?\?-\?\?\?\?_\?\?-\?\?-\?\?.zip")},
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : old) {
        // Links are tested first because isDir and permissions answer for the target; this way
        // only the link itself is removed.
        if (entry.isSymLink())
            QFile::remove(entry.absoluteFilePath());
        else if (entry.isDir())
            folder.rmdir(entry.fileName());
        else if (entry.permissions() & QFileDevice::WriteOwner)
            QFile::remove(entry.absoluteFilePath());
    }
    const QString archive = folder.filePath(
        QStringLiteral("zelt") + Clock::now().toString(QStringLiteral("_dd-MM-yyyy_hh-mm-ss")) + QStringLiteral(".zip"));
    // A failure reaches the writer of the line, and the log is kept whole.
    ZipFile(log.absoluteFilePath(), archive, false, QString());
    EmptyLog();
    d->bookmark = 0;
}

qint64 TLogFile::FileSize() const
{
    QMutexLocker lock(&d->mutex);
    if (d->active)
        return d->file.size();
    return QFileInfo(d->fileName).size();
}

QByteArray TLogFile::ReadBytes(qint64 from, qint64 count) const
{
    // A second, read-only handle leaves the writing one untouched and still sees each finished
    // line, because writes are unbuffered.
    QFile in(d->fileName);
    if (!in.open(QIODevice::ReadOnly))
        throwFileError(QStringLiteral("Cannot open file"), in);
    if (!in.seek(from))
        throwFileError(QStringLiteral("Cannot read file"), in);
    return in.read(count);
}

void TLogFile::EmptyLog()
{
    if (d->active && !d->file.resize(0))
        throwFileError(QStringLiteral("Cannot truncate file"), d->file);
}

void TLogFile::AppendRaw(const QByteArray& bytes)
{
    QMutexLocker lock(&d->mutex);
    if (d->file.write(bytes) != bytes.size())
        throwFileError(QStringLiteral("Cannot write file"), d->file);
}

void TLogFile::SetBookmarkPosition(qint64 position)
{
    d->bookmark = position;
}

QString LogValueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    // Float is widened to double so that both types share one format.
    case QMetaType::Double:
    case QMetaType::Float:
        return FormatText(QStringLiteral("%g"), {value.toDouble()});
    default:
        return value.toString();
    }
}

void SetThreadTraceLog(TLogFile* log)
{
    threadTraceLog = log;
}

TLogFile* ThreadTraceLog()
{
    return threadTraceLog;
}

QString TraceMessageText(int argCount, const QStringList& args, const QString& format)
{
    if (argCount == -1)
        return format;
    try {
        return FormatTraceArgs(format, args);
    } catch (const std::exception&) {
        // A mismatch of format and arguments must not throw into the traced code, so the raw
        // format is logged instead.
        return QStringLiteral("Ошибка форматирования: ") + format;
    }
}

void TraceToThreadLog(void*, const QString&, const QString&, int level, const QString&, int argHigh,
                      const QStringList& args, const QString& format, const QString&)
{
    // An empty file name is caught here because LogStr would try to open the log and throw. Level
    // 10 still passes, 11 is dropped.
    TLogFile* log = threadTraceLog;
    if (!log || level > kTraceLevelLimit || log->FileName().isEmpty())
        return;
    log->LogStr(TraceMessageText(argHigh, args, format));
    // Synced even when BufferedLog is on, so the message is handed to the disk before the traced
    // code goes on.
    log->FlushBuffer();
}

void InstallTraceToThreadLog()
{
    if (!GetTraceHandler())
        SetTraceHandler(&TraceToThreadLog, nullptr);
}

void RemoveTraceToThreadLog()
{
    if (GetTraceHandler() == &TraceToThreadLog)
        SetTraceHandler(nullptr, nullptr);
}

QString ExceptionClassName(const std::exception& e)
{
    // typeid of the reference gives the class of the actual object, not std::exception. If
    // demangling fails the mangled name is used; the buffer comes from malloc, hence free, which
    // accepts null.
    const char* mangled = typeid(e).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
}

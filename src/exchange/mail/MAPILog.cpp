/*
 * Builds the texts of failed calls, appends them to a log file and raises them as exceptions.
 * CheckMAPIError and RaiseMAPIResult follow the same path: make the text, pass it to MAPILog, then
 * throw if the result is negative. MAPILog finds its file through MAPILogFileName and archives an
 * overgrown log before writing.
 */
#include "exchange/mail/MAPILog.h"

#include "core/Clock.h"
#include "core/files/ZipUtils.h"
#include "core/text/CodePages.h"
#include "exchange/mail/GuardedText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

// Writers of several threads take turns.
QMutex& LogMutex()
{
    static QMutex mutex;
    return mutex;
}

TGuardedText& LogFileOverride()
{
    static TGuardedText fileName;
    return fileName;
}

// The unsigned cast makes a negative code print as its bits: -2147467259 gives "80004005".
QString Hex8(HRESULT result) { return QStringLiteral("%1").arg(quint32(result), 8, 16, QLatin1Char('0')).toUpper(); }

} // namespace

QString MAPILogFileName()
{
    const QString fileName = LogFileOverride().Get();
    return fileName.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("MAPIlog.txt"))
                              : fileName;
}

void SetMAPILogFileName(const QString& fileName) { LogFileOverride().Set(fileName); }

void MAPILog(const QString& text)
{
    const QString fileName = MAPILogFileName();
    // Held from the size check to the end of the write, so two threads cannot archive the same log
    // or write in between zipping and removal.
    QMutexLocker lock(&LogMutex());
    const QDateTime now = Clock::now();
    const QFileInfo info(fileName);
    if (info.exists() && info.size() > kMAPILogLimit) {
        QString base = info.completeBaseName();
        // A log "MAPIlog.txt" archived on 17 July 2024 at 02:44:25 becomes
        // "MAPIlog170724-024425.zip" in the same folder.
        const QString archive = info.dir().filePath(base + now.toString(QStringLiteral("ddMMyy-HHmmss")) + QStringLiteral(".zip"));
        try {
            ZipFile(fileName, archive);
            // Reached only when ZipFile has not thrown, so a failed archive leaves the log in
            // place.
            QFile::remove(fileName);
        } catch (const std::exception&) {
            // The log keeps growing rather than lose what it holds.
        }
    }
    // Append mode creates the file when it is missing, as after archiving.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(UnicodeToAnsi(now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QLatin1Char('\t') + text + QStringLiteral("\r\n")));
}

QString MAPIResultText(HRESULT result, const QString& context)
{
    return QStringLiteral("Error code: $%1 - %2").arg(Hex8(result), context);
}

QString MAPIErrorText(HRESULT result, const TMAPIErrorInfo& info, const QString& context)
{
    // The parts are separated by a bare CR, while MAPILog ends an entry with CR LF, so a report of
    // several parts still counts as one entry.
    return QStringLiteral("ErrCode:") + Hex8(result) + QLatin1Char('\r') + QStringLiteral("ulVersion: ") +
           QString::number(info.ulVersion) + QLatin1Char('\r') + QStringLiteral("ulLowLevelError: ") +
           QString::number(info.ulLowLevelError) + QLatin1Char('\r') + QStringLiteral("ulContext: ") +
           QString::number(info.ulContext) + QLatin1Char('\r') + QStringLiteral("lpszError: ") + info.lpszError +
           QLatin1Char('\r') + QStringLiteral("lpszComponent: ") + info.lpszComponent + QLatin1Char('\r') + context;
}

void CheckMAPIError(HRESULT result, const IMAPIErrorSource* object, const QString& context)
{
    // A null object, or one with no error recorded, leads to the short form; a failure raises
    // EMAPIError either way.
    const std::optional<TMAPIErrorInfo> info = object ? object->GetLastError() : std::nullopt;
    const QString text = info ? MAPIErrorText(result, *info, context) : MAPIResultText(result, context);
    MAPILog(text);
    if (result < 0)
        throw EMAPIError(text, result);
}

void RaiseMAPIResult(HRESULT result, const QString& context)
{
    const QString text = MAPIResultText(result, context);
    MAPILog(text);
    // A handler for EMAPIError does not catch this plain Exception, and the code survives only
    // within the text.
    if (result < 0)
        throw Exception(text);
}

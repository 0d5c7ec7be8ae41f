/*
 * Repeats a transmission while it fails in a way its channel accepts as temporary, and derives the
 * encrypted files' names.
 */
#include "exchange/senders/SendAttempts.h"

#include "core/Exceptions.h"
#include "core/log/ZeltLogFile.h"
#include "crypto/VcertFiles.h"

#include <QThread>

namespace {

QString MessageOf_SendAttempts(const std::exception& e)
{
    // The program's own exceptions carry a QString; for others what() is read as UTF-8.
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

} // namespace

void SendWithAttempts(const QString& AttemptLine, const TRetriedFailure& retried, const std::function<void()>& transmit)
{
    for (int attempt = 1;; ++attempt) {
        LogFmt(AttemptLine, {attempt, kSendAttempts});
        try {
            transmit();
            LogMsg(QStringLiteral("Успешно!"));
            return;
        } catch (const std::exception& e) {
            // With three attempts there are at most two pauses, as the third failure leaves here.
            // The bare throw keeps the exception's original type for the caller.
            if (attempt >= kSendAttempts || !retried(e))
                throw;
            LogMsg(QStringLiteral("Неуспешно! ") + MessageOf_SendAttempts(e));
        }
        QThread::msleep(kSendAttemptPauseMs);
    }
}

QStringList CryFiles(const QStringList& Packages)
{
    // Only names are derived, with no look at the disk: "a.xml" gives "a.CRY".
    QStringList files;
    for (const QString& package : Packages)
        files << ChangeFileExt(package, QStringLiteral(".CRY"));
    return files;
}

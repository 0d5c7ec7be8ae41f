/*
 * Judges signature checks and words them as a Russian report. SignVerdict sorts a status into
 * three outcomes, and the report builds each entry's verdict and reason from it.
 * AllSignaturesValid is stricter: it accepts status 0 alone, so an unchecked signature fails it
 * too.
 */
#include "crypto/SignCheck.h"

#include "crypto/VcertAbi.h"

#include <QStringList>

#include <algorithm>

bool AllSignaturesValid(const TSignCheckArray& SignChecks)
{
    // all_of is true for an empty range, so without the first test data with no signatures would
    // pass.
    return !SignChecks.empty() &&
           std::all_of(SignChecks.begin(), SignChecks.end(), [](const TSignCheck& c) { return c.Status == 0; });
}

TSignVerdict SignVerdict(quint32 Status)
{
    switch (Status) {
    case VCERT_OK:
        return TSignVerdict::Valid;
    case VCERT_S_SIGNER_UNKNOWN:
    case VCERT_S_CHAIN_UNTRUSTED:
    case VCERT_S_CRL_MISSING:
    case VCERT_E_KEY_UNREADABLE:
        return TSignVerdict::NotChecked;
    // A code not listed above counts as an invalid signature, not as an unchecked one.
    default:
        return TSignVerdict::Invalid;
    }
}

namespace {

// The verdict's line, and the reason of any other than a valid signature.
QString VerdictText(const TSignCheck& check)
{
    const TSignVerdict verdict = SignVerdict(check.Status);
    if (verdict == TSignVerdict::Valid)
        return QStringLiteral("Подпись верна");
    // The provider's text wins; without it status 0x1F reads as 0x0000001F, padded to eight
    // digits.
    const QString reason = !check.StatusText.isEmpty()
                               ? check.StatusText
                               : QStringLiteral("код ошибки 0x%1").arg(QString::number(check.Status, 16).toUpper().rightJustified(8, QLatin1Char('0')));
    return (verdict == TSignVerdict::NotChecked ? QStringLiteral("Подпись не проверена")
                                                : QStringLiteral("Подпись неверна")) +
           QStringLiteral("\rПричина: ") + reason;
}

} // namespace

QString SignCheckReport(const TSignCheckArray& SignChecks, TSignReportStyle Style)
{
    QStringList lines;
    int position = 0;
    for (const TSignCheck& check : SignChecks) {
        ++position;
        const int number = Style == TSignReportStyle::File ? check.Number : position;
        // The file report names its zone, so its time is the universal one;
        // the memory report shows the signing time as the workstation's clock does.
        QString time = Style == TSignReportStyle::File
                           ? check.SignTime.toUTC().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral(" GMT")
                           : check.SignTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        // One arg call fills all five places in a single pass, so a "%1" inside a subject or
        // signer name stays as it is.
        lines << QStringLiteral("\r%1. %2 - %3\rДата %4\r%5")
                     .arg(QString::number(number), check.Subject, check.SignerName, time, VerdictText(check));
    }
    // Entries begin with their own \r, so joining leaves a blank line between them, and trimming
    // drops the leading one.
    return lines.join(QLatin1Char('\r')).trimmed();
}

#include "crypto/SignCheck.h"

#include <QStringList>

#include <algorithm>

bool AllSignaturesValid(const TSignCheckArray& SignChecks)
{
    return !SignChecks.empty() &&
           std::all_of(SignChecks.begin(), SignChecks.end(), [](const TSignCheck& c) { return c.Status == 0; });
}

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
        lines << QStringLiteral("\r%1. %2 - %3\rДата %4\r%5")
                     .arg(QString::number(number), check.Subject, check.SignerName, time,
                          check.Status == 0 ? QStringLiteral("Подпись верна") : QStringLiteral("Подпись неверна"));
    }
    return lines.join(QLatin1Char('\r')).trimmed();
}

/*
 * Turns day-first text into a date, yielding a null date for whatever cannot be read.
 */
#include "documents/manager/ListDates.h"

#include <QRegularExpression>
#include <QStringList>

QDate ParseListDate(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,\\-./]"));
    const QStringList pieces = text.split(separators);
    // Pieces after the third are ignored; "05.03.2024" gives 5, 3, 2024.
    if (pieces.size() < 3)
        return {};
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        parts[i] = pieces[i].trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    const QDate date(parts[2], parts[1], parts[0]);
    return date.isValid() ? date : QDate();
}

/*
 * Converts deadlines from a fixed UTC+3 to the zone of the workstation's clock. The rows are first
 * read into memory; each finish time is then parsed, joined with its date, converted and written
 * back by a statement of its own.
 */
#include "updatelib/steps/CorporateActionDeadlines.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "updatelib/UpdateContext.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QTime>
#include <QTimeZone>

#include <vector>

namespace {

// The depository keeps Moscow time all year round.
constexpr int kDepositoryOffsetSeconds = 3 * 3600;

// The finish time as the depository writes it ("18:00:00", "18:00"); an
// invalid time when the text is none of these.
QTime readFinishTime(const QString& text)
{
    const QString t = text.trimmed();
    // The formats are tried in turn: "18:00" fails the two with seconds and is read by "HH:mm".
    for (const char* format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime time = QTime::fromString(t, QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    return {};
}

struct Deadline {
    int id = 0;
    QDate date;
    QVariant time;
};

} // namespace

QDateTime DepositoryToLocalTime(const QDate& date, const QTime& time)
{
    // With the workstation at UTC+5, 23:00 becomes 01:00 of the next day, so the date has to be
    // converted together with the time.
    const QDateTime depository(date, time, QTimeZone(kDepositoryOffsetSeconds));
    return depository.toTimeZone(Clock::timeZone());
}

void ConvertCorpActionDeadlines()
{
    std::vector<Deadline> rows;
    QSqlQuery& q = OpenQuery(QStringLiteral(
        "select corp_action_id, finish_dat, tfinish_da from ol_corp_actions where finish_dat is not null order by corp_action_id"));
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toDateTime().date(), q.value(2)});
    // The query is closed before the updates start, which is why the rows were copied out.
    CloseQuery();

    for (const Deadline& row : rows) {
        // A missing or empty finish time means the start of the finish day.
        const QString text = row.time.isNull() ? QString() : row.time.toString();
        const bool timeGiven = !text.trimmed().isEmpty();
        QTime time(0, 0);
        if (timeGiven) {
            time = readFinishTime(text);
            // Stops at the first unreadable time; the updates for rows with lower ids have already
            // been executed.
            if (!time.isValid())
                throw Exception(QStringLiteral("Не удалось прочитать время окончания приёма \"%1\" корпоративного действия %2")
                                    .arg(text)
                                    .arg(row.id));
        }
        const QDateTime local = DepositoryToLocalTime(row.date, time);
        QString sql = QStringLiteral("update ol_corp_actions set cfinish_dat = timestamp '%1'")
                          .arg(local.date().toString(QStringLiteral("yyyy-MM-dd")));
        // Without a given time only the date is written, and ctfinish_da keeps what it held.
        if (timeGiven)
            sql += QStringLiteral(", ctfinish_da = '%1'").arg(local.time().toString(QStringLiteral("HH:mm:ss")));
        ExecuteStatement(sql + QStringLiteral(" where corp_action_id = %1").arg(row.id));
    }
}

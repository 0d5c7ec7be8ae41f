/*
 * Turns values into fragments of SQL text for PostgreSQL. The free functions hand their argument
 * to one shared TSqlDialect, which keeps no state, so calls may come in any order. Dates and
 * date-times first pass through toMoment, which reduces the accepted forms of a variant to a date
 * and a time or raises EConvertError, and only then are printed digit by digit. SQLEscape stands
 * apart from the dialect: it returns bare text, and the caller supplies the surrounding quotes.
 */
#include "core/data/SqlDialect.h"

#include "core/Exceptions.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

#include <optional>

namespace {

// The bare keyword without apostrophes, so that the server reads it as a missing value and not as
// a four-letter text.
const QString Null = QStringLiteral("NULL");

// Pads with zeros to a fixed width: 5 March 987 becomes 0987-03-05.
QString dateDigits(const QDate& d)
{
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// Chooses only the wording of the error for unreadable text; both kinds are parsed alike.
enum class Kind { Date, DateTime };

struct Moment
{
    QDate date;
    QTime time;
};

// The date and time of day that a value stands for; nullopt for an empty value.
// They are written through their numbers, never through a locale's format, so
// neither a two-digit year nor a format without seconds can bend them; and a
// bare date is never passed through the local time zone.
std::optional<Moment> toMoment(const QVariant& value, Kind kind)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;

    Moment result;
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        result = {value.toDate(), QTime(0, 0)};
        // A variant can be valid and still hold an invalid date; that counts as empty, not as an
        // error.
        if (!result.date.isValid())
            return std::nullopt;
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return std::nullopt;
        result = {dt.date(), dt.time()};
        break;
    }
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        // A bare date is read as a date: through QDateTime it would meet the local time zone.
        const bool bare = text.size() == 10;
        // Ten characters after trimming mean a bare date, so "2024-03-05" comes here and
        // "2024-03-05T14:07:09" goes to QDateTime. Ten characters that form no date leave both
        // results invalid and raise the error below.
        const QDate d = bare ? QDate::fromString(text, Qt::ISODate) : QDate();
        const QDateTime dt = bare ? QDateTime() : QDateTime::fromString(text, Qt::ISODate);
        if (d.isValid())
            result = {d, QTime(0, 0)};
        else if (dt.isValid())
            result = {dt.date(), dt.time()};
        else
            throw EConvertError(kind == Kind::Date
                                    ? QStringLiteral("'%1' is not a valid date").arg(text)
                                    : QStringLiteral("'%1' is not a valid date and time").arg(text));
        break;
    }
    // Numbers and a lone QTime end here too: they are refused, not interpreted as a date.
    default:
        throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (Date)")
                                .arg(QString::fromLatin1(value.typeName())));
    }

    // Checked for every accepted form, because the literals have room for exactly four year digits
    // and no sign.
    const int year = result.date.year();
    if (year < 1 || year > 9999)
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(dateDigits(result.date)));
    return result;
}

const TSqlDialect& dialect()
{
    static const TSqlDialect instance;
    return instance;
}

} // namespace

QString TSqlDialect::dateLiteral(const QVariant& value) const
{
    const auto m = toMoment(value, Kind::Date);
    if (!m)
        return Null;
    return QStringLiteral("date '%1'").arg(dateDigits(m->date));
}

QString TSqlDialect::dateTimeLiteral(const QVariant& value) const
{
    const auto m = toMoment(value, Kind::DateTime);
    if (!m)
        return Null;
    const QTime& t = m->time;
    // Only whole seconds are taken from the time: 14:07:09.950 gives 14:07:09.
    return QStringLiteral("timestamp '%1 %2:%3:%4'")
        .arg(dateDigits(m->date))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}

// The cast removes the time zone, giving local time by the session's TimeZone setting.
QString TSqlDialect::currentDateTime() const
{
    // The time of the statement, as the server's own clock function gives it;
    // localtimestamp would repeat the transaction's start for every statement.
    return QStringLiteral("cast(statement_timestamp() as timestamp)");
}

// The expression is inserted as it stands, neither quoted nor checked, so it must already be SQL,
// such as a column name.
QString TSqlDialect::dateAsText(const QString& expression) const
{
    return QStringLiteral("to_char(%1, 'DD.MM.YYYY')").arg(expression);
}

QString TSqlDialect::upperFunction() const
{
    return QStringLiteral("upper");
}

QString TSqlDialect::textLiteral(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return Null;
    // Built in one pass into one string: every quote doubled.
    const QString text = value.toString();
    QString literal;
    literal.reserve(text.size() + 8);
    literal += QLatin1Char('\'');
    qsizetype from = 0;
    // Each pass copies up to and including the next apostrophe, then adds a second one: O'Brien
    // yields O'' first, and the tail Brien follows after the loop.
    for (qsizetype quote; (quote = text.indexOf(QLatin1Char('\''), from)) >= 0; from = quote + 1) {
        literal += QStringView(text).sliced(from, quote + 1 - from);
        literal += QLatin1Char('\'');
    }
    // When the text ends in an apostrophe, from equals its length and this adds nothing.
    literal += QStringView(text).sliced(from);
    literal += QLatin1Char('\'');
    return literal;
}

QString DateToSQL(const QVariant& value)
{
    return dialect().dateLiteral(value);
}

QString DateTimeToSQL(const QVariant& value)
{
    return dialect().dateTimeLiteral(value);
}

QString SQLNow()
{
    return dialect().currentDateTime();
}

QString SQLDateText(const QString& expression)
{
    return dialect().dateAsText(expression);
}

QString SQLUpperFunc()
{
    return dialect().upperFunction();
}

QString TextToSQL(const QVariant& value)
{
    return dialect().textLiteral(value);
}

// Only the chosen quote is doubled; in doubleQuoteMode apostrophes pass unchanged, so that result
// belongs between double quotes.
QString SQLEscape(const QString& text, bool doubleQuoteMode, bool collapseBlanks)
{
    QString result;
    result.reserve(text.size() + 8);
    const QChar quote = doubleQuoteMode ? QLatin1Char('"') : QLatin1Char('\'');
    for (const QChar c : text) {
        if (c == quote) {
            result += c;
            result += c;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            result += QLatin1Char(' ');
        } else {
            result += c;
        }
    }
    // Runs after line breaks have become blanks, so a CR LF pair shrinks to one blank. Tabs are
    // kept, and a leading run leaves one blank, as nothing is trimmed.
    if (collapseBlanks) {
        QString collapsed;
        collapsed.reserve(result.size());
        for (const QChar c : result)
            if (c != QLatin1Char(' ') || collapsed.isEmpty() || collapsed.back() != QLatin1Char(' '))
                collapsed += c;
        result = collapsed;
    }
    return result;
}

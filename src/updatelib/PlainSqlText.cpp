#include "updatelib/PlainSqlText.h"

namespace {

// The end (one past the closing quote) of the literal or quoted name that
// starts at from, or -1 when it is not closed and holds no doubled quote.
qsizetype quotedEnd(const QString& sql, qsizetype from)
{
    const QChar quote = sql.at(from);
    const qsizetype n = sql.size();
    qsizetype lastDoubled = -1;
    for (qsizetype j = from + 1; j < n; ++j) {
        if (sql.at(j) != quote)
            continue;
        if (j + 1 < n && sql.at(j + 1) == quote) {
            lastDoubled = j;
            ++j;
            continue;
        }
        return j + 1;
    }
    // Unclosed: the first quote of the last doubled pair closes it.
    return lastDoubled < 0 ? -1 : lastDoubled + 1;
}

// The end of what starts at i and is made a blank (a literal, a quoted name,
// a comment), or -1 when nothing does.
qsizetype blankedEnd(const QString& sql, qsizetype i)
{
    const QChar ch = sql.at(i);
    if (ch == QLatin1Char('\'') || ch == QLatin1Char('"'))
        return quotedEnd(sql, i);
    const bool pair = i + 1 < sql.size();
    if (ch == QLatin1Char('-') && pair && sql.at(i + 1) == QLatin1Char('-')) {
        const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i + 2);
        return eol < 0 ? sql.size() : eol;
    }
    if (ch == QLatin1Char('/') && pair && sql.at(i + 1) == QLatin1Char('*')) {
        const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
        return close < 0 ? -1 : close + 2;
    }
    return -1;
}

bool isWord(QChar ch)
{
    return ch.isLetterOrNumber() || ch == QLatin1Char('_');
}

bool mayStartBlanked(QChar ch)
{
    return ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('-') || ch == QLatin1Char('/');
}

} // namespace

QString PlainSqlText(const QString& sql)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n && !mayStartBlanked(sql.at(i)))
        ++i;
    if (i == n)
        return sql;
    QString plain;
    plain.reserve(n);
    qsizetype copied = 0; // what lies before it is in plain
    for (; i < n; ++i) {
        if (!mayStartBlanked(sql.at(i)))
            continue;
        const qsizetype end = blankedEnd(sql, i);
        if (end < 0)
            continue;
        plain.append(QStringView(sql).mid(copied, i - copied));
        plain.append(QLatin1Char(' '));
        copied = end;
        i = end - 1;
    }
    plain.append(QStringView(sql).mid(copied));
    return plain;
}

std::optional<bool> EachNameBeforeParenthesis(const QString& s,
                                              const std::function<bool(const QString& before, QStringView name)>& visit)
{
    for (const QChar ch : s)
        if (ch.unicode() > 0x7f)
            return std::nullopt;
    for (qsizetype open = s.indexOf(QLatin1Char('(')); open >= 0; open = s.indexOf(QLatin1Char('('), open + 1)) {
        qsizetype nameEnd = open;
        while (nameEnd > 0 && s.at(nameEnd - 1).isSpace())
            --nameEnd;
        qsizetype nameStart = nameEnd;
        while (nameStart > 0 && (isWord(s.at(nameStart - 1)) || s.at(nameStart - 1) == QLatin1Char('.')))
            --nameStart;
        // The name starts where a word starts: not at a dot behind a blank.
        while (nameStart < nameEnd && s.at(nameStart) == QLatin1Char('.')
               && (nameStart == 0 || !isWord(s.at(nameStart - 1))))
            ++nameStart;
        if (nameStart == nameEnd)
            continue;
        qsizetype beforeEnd = nameStart;
        while (beforeEnd > 0 && s.at(beforeEnd - 1).isSpace())
            --beforeEnd;
        qsizetype beforeStart = beforeEnd;
        while (beforeStart > 0 && isWord(s.at(beforeStart - 1)))
            --beforeStart;
        const bool hasBefore = beforeEnd < nameStart && beforeStart < beforeEnd;
        const QString before = hasBefore ? s.mid(beforeStart, beforeEnd - beforeStart).toLower() : QString();
        if (!visit(before, QStringView(s).mid(nameStart, nameEnd - nameStart)))
            return false;
    }
    return true;
}

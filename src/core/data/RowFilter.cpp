#include "core/data/RowFilter.h"

#include "core/data/DataSet.h"

#include <QRegularExpression>

namespace {

// Splits at "and" outside apostrophes.
QStringList SplitAtAnd(const QString& text)
{
    static const QRegularExpression andWord(QStringLiteral("\\s+and\\s+"), QRegularExpression::CaseInsensitiveOption);
    QStringList parts;
    QString current;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted) {
            const QRegularExpressionMatch m =
                andWord.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                parts << current;
                current.clear();
                i = int(m.capturedEnd()) - 1;
                continue;
            }
        }
        current += text[i];
    }
    parts << current;
    return parts;
}

} // namespace

std::vector<TRowFilterCondition> ParseRowFilter(const QString& filter)
{
    std::vector<TRowFilterCondition> conditions;
    const QString text = filter.trimmed();
    if (text.isEmpty())
        return conditions;
    static const QRegularExpression comparison(
        QStringLiteral("^\\s*(?:\\[([A-Za-z_\\x{0400}-\\x{04FF}][\\w\\x{0400}-\\x{04FF}]*)\\]|"
                       "([A-Za-z_\\x{0400}-\\x{04FF}][\\w\\x{0400}-\\x{04FF}]*))\\s*(<>|<=|>=|=|<|>)\\s*"
                       "(?:'((?:[^']|'')*)'|(-?\\d+(?:\\.\\d+)?)|([Nn][Uu][Ll][Ll]))\\s*$"));
    for (const QString& part : SplitAtAnd(text)) {
        const QRegularExpressionMatch m = comparison.match(part);
        if (!m.hasMatch())
            throw EDatabaseError(QStringLiteral("Неверное условие фильтра: %1").arg(filter));
        TRowFilterCondition c;
        c.field = m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2);
        c.op = m.captured(3);
        if (m.capturedStart(4) >= 0) {
            c.kind = TRowFilterCondition::Text;
            c.text = m.captured(4).replace(QStringLiteral("''"), QStringLiteral("'"));
        } else if (m.capturedStart(5) >= 0) {
            c.kind = TRowFilterCondition::Number;
            c.number = m.captured(5).toDouble();
        } else {
            if (c.op != QLatin1String("=") && c.op != QLatin1String("<>"))
                throw EDatabaseError(QStringLiteral("Неверное условие фильтра: %1").arg(filter));
            c.kind = TRowFilterCondition::Null;
        }
        conditions.push_back(c);
    }
    return conditions;
}

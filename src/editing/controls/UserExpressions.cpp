/*
 * Builds a dataset filter from lines of the form "field=condition". ParseUserExpressions splits
 * each line at its first "=" and hands the halves to FieldPart, which cuts the condition at "and"
 * and "or" and has FieldFilterCondition write each piece as a comparison. The parts of the fields
 * are then joined with "and". The dataset is only asked for field types, and nothing is stored
 * between calls.
 */
#include "editing/controls/UserExpressions.h"

#include "core/data/DataSet.h"

#include <QRegularExpression>

namespace {

bool QuotedFieldType(TFieldType type)
{
    return IsStringFieldType(type) || type == ftDate || type == ftTime || type == ftDateTime;
}

// Position of the first whole word (words separated by blanks), -1 when absent.
qsizetype WordPosition(const QString& text, QLatin1StringView word)
{
    // An occurrence inside a longer word is passed over and the search goes on one character
    // later: in "Egor or Ivan" the "or" at 2 follows a "g", so the answer is 5.
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(word, from, Qt::CaseSensitive);
        if (at < 0)
            return -1;
        const bool startOk = at == 0 || text.at(at - 1) == QLatin1Char(' ');
        const qsizetype end = at + word.size();
        const bool endOk = end == text.size() || text.at(end) == QLatin1Char(' ');
        if (startOk && endOk)
            return at;
        from = at + 1;
    }
}

QString FieldPart(const QString& fieldName, const QString& condition, const TDataSet* dataSet)
{
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    QString rest = condition;
    rest.replace(QStringLiteral(".."), QStringLiteral("*"));
    // Apostrophes are doubled before the value gets its own pair in FieldFilterCondition; the
    // other way round the enclosing ones would be doubled too.
    rest.replace(QStringLiteral("'"), QStringLiteral("''"));
    rest = rest.trimmed();
    rest.replace(blanks, QStringLiteral(" "));
    QString part;
    while (!rest.isEmpty()) {
        const qsizetype andAt = WordPosition(rest, QLatin1StringView("and"));
        const qsizetype orAt = WordPosition(rest, QLatin1StringView("or"));
        if (andAt < 0 && orAt < 0) {
            part += QLatin1Char('(') + FieldFilterCondition(fieldName, rest, dataSet) + QLatin1Char(')');
            break;
        }
        // The nearer word is taken first: "1 or 2 and 3" is cut at "or" (2), then the rest "2 and
        // 3" at "and". No brackets group the pieces, so precedence is left to the filter.
        const bool isAnd = orAt < 0 || (andAt >= 0 && andAt < orAt);
        const qsizetype c = isAnd ? andAt : orAt;
        part += QLatin1Char('(') + FieldFilterCondition(fieldName, rest.left(c), dataSet) + QLatin1Char(')');
        part += isAnd ? QStringLiteral(" and ") : QStringLiteral(" or ");
        // Three characters cover "and", or "or" with the blank after it: in "a or b" the word is
        // at 2 and the rest starts at 5.
        qsizetype from = c + 3;
        while (from < rest.size() && rest.at(from) == QLatin1Char(' '))
            ++from;
        rest = rest.mid(from);
    }
    return part;
}

} // namespace

QString FieldFilterCondition(const QString& fieldName, const QString& text, const TDataSet* dataSet)
{
    const QString t = text.trimmed();
    QString op = QStringLiteral("=");
    QString operand = t;
    if (!t.isEmpty()) {
        const QChar first = t.at(0);
        if (first == QLatin1Char('>') || first == QLatin1Char('<') || first == QLatin1Char('=')) {
            // Only one character is taken as the operator. For a field without apostrophes ">=100"
            // is split into ">" and "=100" and comes out whole again.
            op = first;
            operand = t.mid(1);
        } else if (first == QLatin1Char('!')) {
            op = QStringLiteral("<>");
            operand = t.mid(1);
        }
    }
    // Without a dataset, or for a field it does not know, the value stays without apostrophes.
    const TField* field = dataSet ? dataSet->FindField(fieldName) : nullptr;
    if (field && QuotedFieldType(field->DataType()))
        operand = QLatin1Char('\'') + operand + QLatin1Char('\'');
    const QString name = fieldName.contains(QLatin1Char(' ')) ? QLatin1Char('"') + fieldName + QLatin1Char('"') : fieldName;
    return name + QLatin1Char(' ') + op + operand;
}

QString ExpressionFieldName(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

QString ExpressionCondition(const QString& line)
{
    // Only the first "=" divides, so "SUM==5" keeps "=5" as its condition. A line without "=" has
    // no condition and is skipped by ParseUserExpressions.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

QString ParseUserExpressions(const QStringList& lines, const TDataSet* dataSet)
{
    QStringList parts;
    for (const QString& line : lines) {
        const QString condition = ExpressionCondition(line);
        if (condition.isEmpty())
            continue;
        const QString part = FieldPart(ExpressionFieldName(line), condition, dataSet);
        // A condition of blanks alone passes the check above but is trimmed to nothing in
        // FieldPart.
        if (!part.isEmpty())
            parts << part;
    }
    // A single part needs no outer brackets. With no parts at all the join below gives an empty
    // filter.
    if (parts.size() == 1)
        return parts.front();
    for (QString& part : parts)
        part = QLatin1Char('(') + part + QLatin1Char(')');
    return parts.join(QStringLiteral(" and "));
}

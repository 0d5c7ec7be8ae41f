#include "updatelib/AddedColumn.h"

#include "updatelib/PlainSqlText.h"

#include <QRegularExpression>

#include <vector>

namespace {

// The types whose catalog name (pg_type.typname) and length follow from how
// they are written; the first group of the pattern, when there is one, is the
// length of a character type.
struct PlainType
{
    const char* pattern;
    const char* catalogName;
};

const PlainType kPlainTypes[] = {
    {"(?:character\\s+varying|varchar)\\s*\\(\\s*(\\d+)\\s*\\)", "varchar"},
    {"(?:character|char)\\s*\\(\\s*(\\d+)\\s*\\)", "bpchar"},
    {"(?:integer|int4|int)", "int4"},
    {"(?:smallint|int2)", "int2"},
    {"(?:bigint|int8)", "int8"},
    {"(?:numeric|decimal)(?:\\s*\\(\\s*\\d+\\s*(?:,\\s*\\d+\\s*)?\\))?", "numeric"},
    {"timestamp(?:\\s*\\(\\s*\\d+\\s*\\))?(?:\\s+without\\s+time\\s+zone)?", "timestamp"},
    {"(?:double\\s+precision|float8)", "float8"},
    {"(?:real|float4)", "float4"},
    {"(?:boolean|bool)", "bool"},
    {"text", "text"},
    {"citext", "citext"},
    {"date", "date"},
    {"bytea", "bytea"},
};

// A comma outside parentheses: a second clause.
bool hasSecondClause(const QString& s)
{
    int depth = 0;
    for (const QChar ch : s) {
        if (ch == QLatin1Char('('))
            ++depth;
        else if (ch == QLatin1Char(')'))
            --depth;
        else if (ch == QLatin1Char(',') && depth == 0)
            return true;
    }
    return false;
}

// The type patterns compiled once: for a column added (with its value rules
// behind) and for a column retyped (nothing behind).
const std::vector<QRegularExpression>& typePatterns(bool retype)
{
    const auto compile = [](const QString& rules) {
        std::vector<QRegularExpression> patterns;
        for (const PlainType& t : kPlainTypes)
            patterns.emplace_back(QStringLiteral("^%1%2\\s*$").arg(QLatin1String(t.pattern), rules),
                                  QRegularExpression::CaseInsensitiveOption);
        return patterns;
    };
    static const std::vector<QRegularExpression> added = compile(QStringLiteral(
        "(?:\\s+(?:null|not\\s+null|default(?:\\s+(?:-?\\d+(?:\\.\\d+)?|null|true|false))?))*"));
    static const std::vector<QRegularExpression> retyped = compile(QString());
    return retype ? retyped : added;
}

// The table's clause that leaves the names and types of its columns as they
// are (the first group is the table), or drops one (the second group is the
// column). A constraint's name may hold "$": any other "$" of the statement
// makes it unknown.
struct OtherClause
{
    TColumnChange change;
    QRegularExpression pattern;
    bool namesConstraint = false;
};

const std::vector<OtherClause>& otherClauses()
{
    static const QString table =
        QStringLiteral("^alter\\s+table\\s+(?:if\\s+exists\\s+)?(?:only\\s+)?([a-z_][a-z0-9_]*)\\s+");
    static const QString constraint = QStringLiteral("[a-z_][a-z0-9_$]*");
    const auto pattern = [](const QString& clause) {
        return QRegularExpression(table + clause + QStringLiteral("\\s*$"), QRegularExpression::CaseInsensitiveOption);
    };
    static const std::vector<OtherClause> clauses = {
        {TColumnChange::Dropped,
         pattern(QStringLiteral("drop\\s+(?:column\\s+)?(?:if\\s+exists\\s+)?([a-z_][a-z0-9_]*)(?:\\s+restrict)?"))},
        {TColumnChange::None,
         pattern(QStringLiteral("alter\\s+(?:column\\s+)?([a-z_][a-z0-9_]*)\\s+"
                                "(?:set\\s+default\\s+[^$]+|drop\\s+default|set\\s+not\\s+null|drop\\s+not\\s+null)"))},
        {TColumnChange::None,
         pattern(QStringLiteral("add\\s+(?:constraint\\s+%1\\s+)?(?:primary\\s+key|unique|foreign\\s+key)\\s*\\([^$]*").arg(constraint)),
         true},
        {TColumnChange::None,
         pattern(QStringLiteral("drop\\s+constraint\\s+(?:if\\s+exists\\s+)?%1(?:\\s+restrict)?").arg(constraint)), true},
    };
    return clauses;
}

// The column's name in lower case, unless it is a word that begins another clause.
std::optional<QString> columnKey(const QString& name)
{
    static const QStringList notColumns = {QStringLiteral("constraint"), QStringLiteral("primary"),
                                           QStringLiteral("unique"),     QStringLiteral("check"),
                                           QStringLiteral("foreign"),    QStringLiteral("exclude")};
    const QString key = name.toLower();
    if (notColumns.contains(key) || key.size() > 63)
        return std::nullopt;
    return key;
}

} // namespace

std::optional<TAddedColumn> AddedColumnOf(const QString& sql)
{
    // Most statements are no alter table at all: they are told apart at once.
    const QString start = sql.left(64).trimmed();
    if (!start.startsWith(QLatin1String("alter"), Qt::CaseInsensitive))
        return std::nullopt;
    if (sql.contains(QLatin1Char('"')) || sql.contains(QLatin1Char('\\')))
        return std::nullopt;
    QString s = PlainSqlText(sql).trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s = s.chopped(1).trimmed();
    if (s.contains(QLatin1Char(';')) || hasSecondClause(s))
        return std::nullopt;
    // A "$" may only stand in a constraint's name, where the clause's pattern allows it.
    if (sql.contains(QLatin1Char('$'))) {
        for (const OtherClause& clause : otherClauses())
            if (const QRegularExpressionMatch m = clause.namesConstraint ? clause.pattern.match(s) : QRegularExpressionMatch();
                m.hasMatch())
                return TAddedColumn{m.captured(1), QString(), {}, clause.change};
        return std::nullopt;
    }
    static const QRegularExpression added(
        QStringLiteral("^alter\\s+table\\s+(?:if\\s+exists\\s+)?(?:only\\s+)?([a-z_][a-z0-9_]*)\\s+add\\s+"
                       "(?:column\\s+)?(?:if\\s+not\\s+exists\\s+)?([a-z_][a-z0-9_]*)\\s+"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression retyped(
        QStringLiteral("^alter\\s+table\\s+(?:if\\s+exists\\s+)?(?:only\\s+)?([a-z_][a-z0-9_]*)\\s+alter\\s+"
                       "(?:column\\s+)?([a-z_][a-z0-9_]*)\\s+(?:set\\s+data\\s+)?type\\s+"),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = added.match(s);
    const bool retype = !m.hasMatch();
    if (retype)
        m = retyped.match(s);
    const std::optional<QString> key = m.hasMatch() ? columnKey(m.captured(2)) : std::nullopt;
    if (!key) {
        for (const OtherClause& clause : otherClauses()) {
            const QRegularExpressionMatch other = clause.pattern.match(s);
            if (!other.hasMatch())
                continue;
            if (clause.change == TColumnChange::None)
                return TAddedColumn{other.captured(1), QString(), {}, clause.change};
            if (const std::optional<QString> dropped = columnKey(other.captured(2)))
                return TAddedColumn{other.captured(1), *dropped, {}, clause.change};
        }
        return std::nullopt;
    }
    // The type, then nothing or (for a new column) what only sets its value
    // rules: a default that is a constant (one calling a function would run it).
    const QString rest = s.mid(m.capturedEnd());
    const std::vector<QRegularExpression>& types = typePatterns(retype);
    for (std::size_t i = 0; i < types.size(); ++i) {
        const PlainType& t = kPlainTypes[i];
        const QRegularExpression& type = types[i];
        const QRegularExpressionMatch typed = type.match(rest);
        if (!typed.hasMatch())
            continue;
        TAddedColumn column{m.captured(1), *key, {*key, QLatin1String(t.catalogName), 0},
                            retype ? TColumnChange::Retyped : TColumnChange::Added};
        if (typed.lastCapturedIndex() >= 1 && !typed.captured(1).isEmpty())
            column.column.length = typed.captured(1).toInt();
        return column;
    }
    return std::nullopt;
}

void KeepChangedColumn(const TAddedColumn& change)
{
    switch (change.change) {
    case TColumnChange::Added:
    case TColumnChange::Retyped:
        KeepAddedColumn(change.table, change.key, change.column, change.change == TColumnChange::Retyped);
        break;
    case TColumnChange::Dropped:
        KeepDroppedColumn(change.table, change.key);
        break;
    case TColumnChange::None:
        // A constraint's index goes with it, or takes its name.
        ForgetKeptIndexes();
        break;
    }
}

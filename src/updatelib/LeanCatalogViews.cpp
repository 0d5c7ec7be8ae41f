#include "updatelib/LeanCatalogViews.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

// The rows of information_schema.columns with the columns below, by the
// view's own expressions, without the joins that only its other columns need.
const char kLeanColumns[] =
    "select current_database()::information_schema.sql_identifier as table_catalog,"
    " nc.nspname::information_schema.sql_identifier as table_schema,"
    " c.relname::information_schema.sql_identifier as table_name,"
    " a.attname::information_schema.sql_identifier as column_name,"
    " a.attnum::information_schema.cardinal_number as ordinal_position,"
    " (case when a.attgenerated = '' then pg_get_expr(ad.adbin, ad.adrelid) else null::text end)"
    "::information_schema.character_data as column_default,"
    " (case when a.attnotnull or (t.typtype = 'd' and t.typnotnull) then 'NO' else 'YES' end)"
    "::information_schema.yes_or_no as is_nullable,"
    " (case when t.typtype = 'd' then case when bt.typelem <> 0 and bt.typlen = -1 then 'ARRAY'"
    " when nbt.nspname = 'pg_catalog' then format_type(t.typbasetype, null) else 'USER-DEFINED' end"
    " else case when t.typelem <> 0 and t.typlen = -1 then 'ARRAY'"
    " when nt.nspname = 'pg_catalog' then format_type(a.atttypid, null) else 'USER-DEFINED' end end)"
    "::information_schema.character_data as data_type,"
    " information_schema._pg_char_max_length(information_schema._pg_truetypid(a.*, t.*),"
    " information_schema._pg_truetypmod(a.*, t.*))::information_schema.cardinal_number as character_maximum_length,"
    " information_schema._pg_numeric_precision(information_schema._pg_truetypid(a.*, t.*),"
    " information_schema._pg_truetypmod(a.*, t.*))::information_schema.cardinal_number as numeric_precision,"
    " information_schema._pg_numeric_scale(information_schema._pg_truetypid(a.*, t.*),"
    " information_schema._pg_truetypmod(a.*, t.*))::information_schema.cardinal_number as numeric_scale,"
    " coalesce(bt.typname, t.typname)::information_schema.sql_identifier as udt_name"
    " from pg_catalog.pg_attribute a"
    " left join pg_catalog.pg_attrdef ad on a.attrelid = ad.adrelid and a.attnum = ad.adnum"
    " join (pg_catalog.pg_class c join pg_catalog.pg_namespace nc on c.relnamespace = nc.oid) on a.attrelid = c.oid"
    " join (pg_catalog.pg_type t join pg_catalog.pg_namespace nt on t.typnamespace = nt.oid) on a.atttypid = t.oid"
    " left join (pg_catalog.pg_type bt join pg_catalog.pg_namespace nbt on bt.typnamespace = nbt.oid)"
    " on t.typtype = 'd' and t.typbasetype = bt.oid"
    " where not pg_is_other_temp_schema(nc.oid) and a.attnum > 0 and not a.attisdropped"
    " and c.relkind in ('r', 'v', 'f', 'p')"
    " and (pg_has_role(c.relowner, 'USAGE') or has_column_privilege(c.oid, a.attnum, 'SELECT, INSERT, UPDATE, REFERENCES'))";

// The view's columns that the lean rows do not have.
const QRegularExpression& otherColumns()
{
    static const QRegularExpression names(
        QStringLiteral("\\b(character_octet_length|numeric_precision_radix|datetime_precision|interval_type|"
                       "interval_precision|character_set_\\w+|collation_\\w+|domain_\\w+|udt_catalog|udt_schema|"
                       "scope_\\w+|maximum_cardinality|dtd_identifier|is_self_referencing|is_identity|identity_\\w+|"
                       "is_generated|generation_expression|is_updatable)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return names;
}

bool isWordChar(QChar ch)
{
    return ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('$');
}

// The end of the quoted text or comment that starts at i, or i when none does.
qsizetype skipQuoted(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar ch = s.at(i);
    if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
        const bool escapes = ch == QLatin1Char('\'') && i > 0 && s.at(i - 1).toLower() == QLatin1Char('e') &&
                             (i < 2 || !isWordChar(s.at(i - 2)));
        qsizetype j = i + 1;
        while (j < n) {
            if (escapes && s.at(j) == QLatin1Char('\\')) {
                j += 2;
            } else if (s.at(j) != ch) {
                ++j;
            } else if (j + 1 < n && s.at(j + 1) == ch) {
                j += 2;
            } else {
                return j + 1;
            }
        }
        return n;
    }
    if (s.mid(i, 2) == QLatin1String("--")) {
        const qsizetype j = s.indexOf(QLatin1Char('\n'), i);
        return j < 0 ? n : j;
    }
    if (s.mid(i, 2) == QLatin1String("/*")) {
        const qsizetype j = s.indexOf(QLatin1String("*/"), i + 2);
        return j < 0 ? n : j + 2;
    }
    return i;
}

// The dollar-quote tag that starts at i ("$tag$" or "$$"), or empty.
QString dollarTag(const QString& s, qsizetype i)
{
    if (s.at(i) != QLatin1Char('$') || (i > 0 && isWordChar(s.at(i - 1))))
        return {};
    qsizetype j = i + 1;
    while (j < s.size() && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')) && !(j == i + 1 && s.at(j).isDigit()))
        ++j;
    if (j >= s.size() || s.at(j) != QLatin1Char('$'))
        return {};
    return s.mid(i, j - i + 1);
}

// What follows the view's name: a qualified column, an alias of the text's
// own, or nothing (the lean rows are then named as the view).
QString replacementFor(const QString& s, qsizetype after)
{
    static const QSet<QString> notAlias = {
        QStringLiteral("where"), QStringLiteral("join"), QStringLiteral("inner"), QStringLiteral("left"),
        QStringLiteral("right"), QStringLiteral("full"), QStringLiteral("cross"), QStringLiteral("natural"),
        QStringLiteral("on"), QStringLiteral("group"), QStringLiteral("order"), QStringLiteral("limit"),
        QStringLiteral("offset"), QStringLiteral("union"), QStringLiteral("except"), QStringLiteral("intersect"),
        QStringLiteral("having"), QStringLiteral("window"), QStringLiteral("for"), QStringLiteral("and"),
        QStringLiteral("or"), QStringLiteral("then"), QStringLiteral("loop"), QStringLiteral("using"),
        QStringLiteral("fetch"), QStringLiteral("returning"), QStringLiteral("lateral"), QStringLiteral("into"),
    };
    qsizetype j = after;
    while (j < s.size() && s.at(j).isSpace())
        ++j;
    qsizetype k = j;
    while (k < s.size() && isWordChar(s.at(k)))
        ++k;
    const QString word = s.mid(j, k - j).toLower();
    const QString lean = QStringLiteral("(%1)").arg(QLatin1String(kLeanColumns));
    if (!word.isEmpty() && !notAlias.contains(word))
        return lean; // "as <alias>" or "<alias>"
    return lean + QStringLiteral(" as columns");
}

// Copies the text: its literals, quoted names and comments as they are, each
// dollar-quoted text as dollarQuoted makes it (from the tag, the body and the
// copy so far), and at every other place what code appends, when it takes the
// characters there (it returns how many, 0 for none).
template <class DollarQuoted, class Code>
QString rewrite(const QString& s, DollarQuoted dollarQuoted, Code code)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const qsizetype quoted = skipQuoted(s, i);
        if (quoted > i) {
            out += s.mid(i, quoted - i);
            i = quoted;
            continue;
        }
        const QString tag = dollarTag(s, i);
        if (!tag.isEmpty()) {
            const qsizetype close = s.indexOf(tag, i + tag.size());
            if (close < 0) {
                out += s.mid(i);
                break;
            }
            out += tag + dollarQuoted(tag, s.mid(i + tag.size(), close - i - tag.size()), out) + tag;
            i = close + tag.size();
            continue;
        }
        if (const qsizetype taken = code(s, i, out)) {
            i += taken;
            continue;
        }
        out += s.at(i++);
    }
    return out;
}

// The code of a DO block with the view replaced where it stands as code.
QString leanBody(const QString& body)
{
    if (otherColumns().match(body).hasMatch())
        return body;
    static const QLatin1String view("information_schema.columns");
    const auto asWritten = [](const QString&, const QString& text, const QString&) { return text; };
    return rewrite(body, asWritten, [](const QString& s, qsizetype i, QString& out) -> qsizetype {
        const qsizetype after = i + view.size();
        if (s.mid(i, view.size()).compare(view, Qt::CaseInsensitive) != 0 ||
            (i > 0 && (isWordChar(s.at(i - 1)) || s.at(i - 1) == QLatin1Char('.') || s.at(i - 1) == QLatin1Char('"'))) ||
            (after < s.size() && isWordChar(s.at(after))))
            return 0;
        if (after < s.size() && s.at(after) == QLatin1Char('.'))
            out += QStringLiteral("columns");
        else
            out += replacementFor(s, after);
        return view.size();
    });
}

} // namespace

QString WithLeanCatalogViews(const QString& sql)
{
    if (!sql.contains(QLatin1String("information_schema.columns"), Qt::CaseInsensitive))
        return sql;
    // The body of a DO block is code that runs once; any other dollar-quoted
    // text (a function's body, a value) stays as written.
    static const QRegularExpression doBefore(QStringLiteral("\\bdo\\s*$"), QRegularExpression::CaseInsensitiveOption);
    return rewrite(
        sql,
        [](const QString&, const QString& body, const QString& before) {
            return doBefore.match(before).hasMatch() ? leanBody(body) : body;
        },
        [](const QString&, qsizetype, QString&) -> qsizetype { return 0; });
}

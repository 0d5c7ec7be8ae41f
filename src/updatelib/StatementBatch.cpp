#include "updatelib/StatementBatch.h"

#include "core/text/FormatText.h"
#include "updatelib/PlainSqlText.h"
#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The statement as PL/pgSQL takes it: without the semicolons and blanks it may end with.
QString statementBody(const QString& sql)
{
    QString s = sql;
    while (!s.isEmpty() && (s.back().isSpace() || s.back() == QLatin1Char(';')))
        s.chop(1);
    return s;
}

// A dollar-quote tag that none of the texts contains.
QString blockTag(const QString& body)
{
    QString tag = QStringLiteral("$zelt_batch$");
    for (int n = 1; body.contains(tag.left(tag.size() - 1)); ++n)
        tag = QStringLiteral("$zelt_batch%1$").arg(n);
    return tag;
}

// True for an insert of one row of values and nothing behind it: such an
// insert meets a duplicate key with that one row, all or nothing, so skipping
// the row (ON CONFLICT DO NOTHING) leaves what failing and being undone leaves.
bool insertsOneRow(const QString& body)
{
    if (!body.endsWith(QLatin1Char(')')))
        return false;
    const QString plain = PlainSqlText(body).trimmed();
    static const QRegularExpression head(
        QStringLiteral("^insert\\s+into\\s+[\\w.]+\\s*(\\([^()]*\\))?\\s*values\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(plain);
    if (!m.hasMatch())
        return false;
    int depth = 1;
    for (qsizetype i = m.capturedEnd(); i < plain.size(); ++i) {
        if (plain.at(i) == QLatin1Char('('))
            ++depth;
        else if (plain.at(i) == QLatin1Char(')') && --depth == 0)
            return i == plain.size() - 1;
    }
    return false;
}

// Where the one-row insert and the update can travel as one plain statement
// that does what the insert, and on a duplicate key the update, do: the
// insert skips a duplicate instead of failing, and the update runs only when
// the insert added no row, on the rows as they were before the statement (as
// the update after an undone insert finds them). Empty where the update's
// text is not one the condition can be joined to with certainty (anything but
// plain words, literals and parentheses: comments, dollar quotes, escapes; a
// second condition or a returning clause at its top level).
QString insertElseUpdate(const QString& insert, const QString& update)
{
    static const QLatin1String kInserted("zelt_inserted");
    if (update.contains(kInserted, Qt::CaseInsensitive) || insert.contains(kInserted, Qt::CaseInsensitive))
        return QString();
    qsizetype where = -1;
    int depth = 0;
    bool first = true;
    const qsizetype n = update.size();
    for (qsizetype i = 0; i < n;) {
        const QChar ch = update.at(i);
        const char16_t u = ch.unicode();
        if (u == '\'' || u == '"') {
            const qsizetype close = update.indexOf(ch, i + 1);
            if (close < 0)
                return QString();
            i = close + 1; // a doubled quote reads as two literals side by side
            continue;
        }
        if (u == '$' || u == '\\' || u == ';' || (u == '-' && i + 1 < n && update.at(i + 1) == QLatin1Char('-'))
            || (u == '/' && i + 1 < n && update.at(i + 1) == QLatin1Char('*')))
            return QString();
        if (u == '(') {
            ++depth;
        } else if (u == ')') {
            if (--depth < 0)
                return QString();
        } else if (ch.isLetter() || u == '_') {
            qsizetype end = i;
            while (end < n && (update.at(end).isLetterOrNumber() || update.at(end) == QLatin1Char('_')))
                ++end;
            const QStringView word = QStringView(update).sliced(i, end - i);
            // A literal with a prefix (E'', U&'', B'') reads differently.
            if (end < n && (update.at(end) == QLatin1Char('\'') || update.at(end) == QLatin1Char('&')))
                return QString();
            if (first && word.compare(QLatin1String("update"), Qt::CaseInsensitive) != 0)
                return QString();
            first = false;
            if (depth == 0) {
                if (word.compare(QLatin1String("returning"), Qt::CaseInsensitive) == 0
                    || word.compare(QLatin1String("with"), Qt::CaseInsensitive) == 0)
                    return QString();
                if (word.compare(QLatin1String("where"), Qt::CaseInsensitive) == 0) {
                    if (where >= 0)
                        return QString();
                    where = end;
                }
            }
            i = end;
            continue;
        } else if (ch.isNumber()) {
            while (i < n && (update.at(i).isLetterOrNumber() || update.at(i) == QLatin1Char('_')))
                ++i;
            continue;
        }
        ++i;
    }
    if (first || depth != 0)
        return QString();
    const QString onlyWhenNotInserted = QStringLiteral("not exists (select from zelt_inserted)");
    const QString guardedUpdate =
        where < 0 ? update + QStringLiteral(" where ") + onlyWhenNotInserted
                  : update.left(where) + QStringLiteral(" (") + update.mid(where) + QStringLiteral(") and ")
                        + onlyWhenNotInserted;
    return QStringLiteral("with zelt_inserted as (%1 on conflict do nothing returning 1) %2").arg(insert, guardedUpdate);
}

} // namespace

QString PlpgsqlUnit(const QString& body)
{
    const QString tag = blockTag(body);
    return QStringLiteral("do %1\nbegin\n%2end\n%1").arg(tag, body);
}

void TStatementBatch::Statement(const QString& sql)
{
    const QString body = statementBody(sql);
    if (body.isEmpty())
        return;
    add({Entry::Sql, body + QStringLiteral(";\n"), true, [sql] { ExecuteStatement(sql); },
                         leavesSchema(body)});
}

bool TStatementBatch::leavesSchema(const QString& sql) const
{
    // Told when added: what the unit may change is not asked again.
    return m_effects == seToldWhenRun && LeavesSchemaAsItIs(sql);
}

void TStatementBatch::Replayed(const QString& sql, std::function<void()> replay)
{
    const QString body = statementBody(sql);
    add({Entry::Sql, body.isEmpty() ? QString() : body + QStringLiteral(";\n"), true, std::move(replay),
                         true});
}

void TStatementBatch::StatementFmt(const QString& format, const QVariantList& args)
{
    Statement(FormatText(format, args));
}

void TStatementBatch::InsertOrUpdate(const QString& insertSql, const QString& updateSql)
{
    // A duplicate kept as it is needs no PL/pgSQL where the insert can skip it itself.
    if (updateSql.isEmpty() && insertsOneRow(statementBody(insertSql)) && ConflictClauseSkipsDuplicates()) {
        add({Entry::Sql, statementBody(insertSql) + QStringLiteral(" on conflict do nothing;\n"), true,
                             [insertSql] { ExecuteInsertOrUpdate(insertSql, QString()); },
                             leavesSchema(insertSql)});
        return;
    }
    if (!updateSql.isEmpty() && insertsOneRow(statementBody(insertSql)) && ConflictClauseSkipsDuplicates()) {
        const QString plain = insertElseUpdate(statementBody(insertSql), statementBody(updateSql));
        if (!plain.isEmpty()) {
            add({Entry::Sql, plain + QStringLiteral(";\n"), true,
                 [insertSql, updateSql] { ExecuteInsertOrUpdate(insertSql, updateSql); },
                 leavesSchema(insertSql) && leavesSchema(updateSql)});
            return;
        }
    }
    const QString update = updateSql.isEmpty() ? QStringLiteral("null") : statementBody(updateSql);
    add({Entry::Sql,
                         QStringLiteral("begin\n%1;\nexception when unique_violation then\n%2;\nend;\n")
                             .arg(statementBody(insertSql), update),
                         false, [insertSql, updateSql] { ExecuteInsertOrUpdate(insertSql, updateSql); },
                         leavesSchema(insertSql) && (updateSql.isEmpty() || leavesSchema(updateSql))});
}

void TStatementBatch::InsertOrUpdateFmt(const QString& insertFormat, const QVariantList& insertArgs,
                                        const QString& updateFormat, const QVariantList& updateArgs)
{
    InsertOrUpdate(FormatText(insertFormat, insertArgs),
                   updateFormat.isEmpty() ? QString() : FormatText(updateFormat, updateArgs));
}

void TStatementBatch::InsertOrUpdateSameArgs(const QString& insertFormat, const QString& updateFormat,
                                             const QVariantList& args)
{
    InsertOrUpdateFmt(insertFormat, args, updateFormat, args);
}

void TStatementBatch::Block(const QString& plpgsql, std::function<void()> replay, bool leavesSchema)
{
    if (plpgsql.isEmpty())
        add({Entry::Alone, QString(), false, std::move(replay), false});
    else
        add({Entry::Sql, plpgsql + QLatin1Char('\n'), false, std::move(replay), leavesSchema});
}

void TStatementBatch::Note(std::function<void()> action)
{
    add({Entry::Note, QString(), false, std::move(action), false});
}

void TStatementBatch::add(Entry entry)
{
    m_textSize += entry.plpgsql.size();
    m_entries.push_back(std::move(entry));
}

void TStatementBatch::Run()
{
    const std::vector<Entry> entries = takeEntries();
    const TExactStatements exact;
    auto from = entries.begin();
    while (from != entries.end()) {
        if (from->kind == Entry::Alone) {
            (from++)->replay();
            continue;
        }
        auto to = std::find_if(from, entries.end(), [](const Entry& e) { return e.kind == Entry::Alone; });
        runUnit(from, to);
        from = to;
    }
}

// Plain statements travel as they are, runs of those that need PL/pgSQL each
// in one block (PL/pgSQL compiles a block and prepares every statement in it:
// only what needs it goes there).
QString TStatementBatch::unitText(std::vector<Entry>::const_iterator from, std::vector<Entry>::const_iterator to,
                                  int& statements, bool& leavesSchema)
{
    QString text;
    QString block;
    const auto closeBlock = [&] {
        if (!block.isEmpty())
            text += PlpgsqlUnit(block) + QStringLiteral(";\n");
        block.clear();
    };
    statements = 0;
    leavesSchema = true;
    for (auto e = from; e != to; ++e)
        if (e->kind == Entry::Sql) {
            if (e->plpgsql.isEmpty())
                continue;
            if (e->plain) {
                closeBlock();
                text += e->plpgsql;
            } else {
                block += e->plpgsql;
            }
            ++statements;
            leavesSchema = leavesSchema && e->leavesSchema;
        }
    closeBlock();
    return text;
}

void TStatementBatch::runUnit(std::vector<Entry>::const_iterator from, std::vector<Entry>::const_iterator to) const
{
    int statements = 0;
    bool leavesSchema = true;
    const QString text = unitText(from, to, statements, leavesSchema);
    bool ran = false;
    if (statements > 1) {
        try {
            if (leavesSchema || m_effects == seToldWhenAdded)
                ExecuteSchemaKeepingStatements(text);
            else
                ExecuteStatement(text);
            ran = true;
        } catch (const EUpdateSqlError&) {
            // Undone as a whole: the statements tell one by one what went wrong.
        }
    }
    for (auto e = from; e != to; ++e)
        if (!ran || e->kind == Entry::Note)
            e->replay();
}

std::vector<TStatementBatch::Entry> TStatementBatch::takeEntries()
{
    std::vector<Entry> entries;
    entries.swap(m_entries);
    m_textSize = 0;
    return entries;
}

QString TStatementBatch::UnitText() const
{
    // Only a batch whose schema effects were told when added may skip telling them.
    if (m_effects != seToldWhenAdded)
        return QString();
    for (const Entry& e : m_entries)
        if (e.kind == Entry::Alone)
            return QString();
    int statements = 0;
    bool leavesSchema = true;
    const QString text = unitText(m_entries.cbegin(), m_entries.cend(), statements, leavesSchema);
    return statements > 0 ? text : QString();
}

void TStatementBatch::UnitRan()
{
    const std::vector<Entry> entries = takeEntries();
    const TExactStatements exact;
    for (const Entry& e : entries)
        if (e.kind == Entry::Note)
            e.replay();
}

void TStatementBatch::RunOneByOne()
{
    const std::vector<Entry> entries = takeEntries();
    const TExactStatements exact;
    for (const Entry& e : entries)
        e.replay();
}

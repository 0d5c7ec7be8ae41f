#include "updatelib/UpdateContext.h"

#include "core/text/CodePages.h"
#include "core/text/FormatText.h"
#include "core/MsgDialogs.h"
#include "core/text/VersionUtils.h"
#include "updatelib/AddedColumn.h"
#include "updatelib/ColumnCatalogCache.h"
#include "updatelib/LeanCatalogViews.h"
#include "updatelib/PgRowsResult.h"
#include "updatelib/PlainSqlText.h"
#include "updatelib/ScriptBatches.h"
#include "updatelib/StatementBatch.h"
#include "updatelib/SqlNames.h"
#include "updatelib/ZeltSSUtils.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>
#include <QResource>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include "core/data/PgConnection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The library's resources live in a static library: the linker keeps them only
// when something calls their initialiser, which must be named from the global
// namespace.
static void initUpdateResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(updatelib);
        return true;
    }();
    (void)done;
}

namespace {

const char kSavepoint[] = "zelt_update_statement";
void releasePreparedCatalogReads(pg_conn* conn);

struct PgResultDeleter
{
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

struct Failure
{
    QString sqlState;
    QString text;
    // The message points into the statement's text (it quotes the line).
    bool positioned = false;
};
using MaybeFailure = std::optional<Failure>;

// The results of a text sent whole, in order, up to its first failure.
struct Outcome
{
    MaybeFailure failure;
    std::vector<PgResult> results;
};

// A step's COMMIT, with the next transaction's BEGIN behind it, sent
// without waiting (CommitAndBeginUpdateTransactionAhead): the statements that
// travelled in front of it, and what to do once it has committed. Declared
// apart from Context: a member initializer of a class nested in Context is not
// usable by std::optional while Context is still being defined.
struct TravellingCommit
{
    TStatementBatch unit{TStatementBatch::seToldWhenAdded};
    bool withFront = false;
    // The savepoint was armed in front of them.
    bool armed = false;
    // The COMMIT and BEGIN alone, sent again should the statements in front fail.
    QByteArray text;
    std::function<void()> committed;
};

struct Context
{
    bool active = false;
    QSqlDatabase db;
    PGconn* conn = nullptr;
    // The savepoint is armed in the open transaction (see runText).
    bool armed = false;
    // Transactions commit without waiting for the disk (SetLazyUpdateCommits),
    // and one of them has since the last flush.
    bool lazyCommits = false;
    bool unflushedCommits = false;
    // The connection's level of server messages before the run, given back at its end.
    QByteArray clientMinMessages;
    // Statements kept back while a step runs, with the protocol lines among
    // them (see SetDeferredStatements): kept while keeping is on and no
    // TExactStatements scope is open.
    bool keeping = false;
    int exactScopes = 0;
    TStatementBatch kept{TStatementBatch::seToldWhenAdded};
    // Kept statements sent ahead, while the step goes on, whose answer is not
    // read yet (see sendAheadWhenDue): at most one unit.
    std::optional<TStatementBatch> ahead;
    // Its answer, read without waiting, when the unit failed: it is settled
    // where the database is next asked something, as if it were sent there.
    std::optional<Outcome> aheadAnswer;
    // The kept statements could not be sent ahead at this size: they are
    // tried again at twice the size.
    qsizetype aheadRefusedSize = 0;
    // A step's COMMIT sent without waiting (TravellingCommit).
    std::optional<TravellingCommit> travelling;
    // Its failure, raised again wherever the database is asked until the step
    // loop takes it (TakeFailedUpdateCommit).
    std::exception_ptr travellingFailure;
    // How many times kept statements that failed together ran one by one.
    int replays = 0;

    bool deferring() const { return keeping && exactScopes == 0; }
    std::unique_ptr<QSqlQuery> query;
    // The update query holds rows that came with the kept statements in front
    // of their query (TPgRowsResult), not a query of the driver.
    bool queryHoldsRows = false;
    TDBSupport dbSupport = dbsSQLServer;
    // The caller of ExecuteStatement knows its text leaves the schema as it is.
    bool nextLeavesSchema = false;
    // See ConflictClauseSkipsDuplicates.
    bool conflictClauseSkips = false;
    // Every table name was in ASCII when the context opened: a kept "create
    // table" finds its table without failing its unit.
    bool asciiTableNames = false;
    QString startVersion;
    QString reachedVersion;
    TUpdateTextSink protocol;
};

// Never destroyed: a run may still be open when the process ends.
Context& ctx()
{
    static Context* c = new Context;
    return *c;
}

Context& activeCtx()
{
    Context& c = ctx();
    if (!c.active)
        throw EAssertionFailed(QStringLiteral("Контекст обновления не открыт."));
    return c;
}

bool hasPosition(const PGresult* r)
{
    return r && PQresultErrorField(r, PG_DIAG_STATEMENT_POSITION);
}

Failure failureOf(PGconn* conn, const PGresult* r)
{
    Failure f;
    if (r) {
        f.sqlState = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        f.text = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        f.positioned = hasPosition(r);
    }
    if (f.text.isEmpty())
        f.text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    return f;
}

Failure failureOf(const QSqlError& e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return {e.nativeErrorCode(), text};
}

// Brings a connection left in a copy state back to idle; the runner does not
// carry data in or out with COPY.
void endCopy(PGconn* conn, ExecStatusType status)
{
    if (status == PGRES_COPY_IN)
        PQputCopyEnd(conn, "COPY is not supported here");
    if (status == PGRES_COPY_OUT) {
        char* buffer = nullptr;
        while (PQgetCopyData(conn, &buffer, 0) > 0)
            PQfreemem(buffer);
    }
    while (PGresult* r = PQgetResult(conn))
        PQclear(r);
}

bool succeeded(ExecStatusType status)
{
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
}

// Runs a text on the connection with libpq, which, unlike the Qt driver,
// reports the failure of any statement of a multi-statement text.
MaybeFailure execRaw(PGconn* conn, const QByteArray& sql, PgResult* keep = nullptr)
{
    PgResult r(PQexec(conn, sql.constData()));
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT) {
        endCopy(conn, status);
        return Failure{QString(), QStringLiteral("COPY is not supported here")};
    }
    if (!succeeded(status))
        return failureOf(conn, r.get());
    if (keep)
        *keep = std::move(r);
    return std::nullopt;
}

bool inTransaction(PGconn* conn)
{
    const PGTransactionStatusType s = PQtransactionStatus(conn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

// The results of a text sent whole, in order, up to its first failure.
Outcome collectAnswer(PGconn* conn)
{
    Outcome o;
    while (PGresult* raw = PQgetResult(conn)) {
        PgResult r(raw);
        const ExecStatusType status = PQresultStatus(raw);
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT) {
            endCopy(conn, status);
            if (!o.failure)
                o.failure = Failure{QString(), QStringLiteral("COPY is not supported here")};
            break;
        }
        if (o.failure)
            continue;
        if (succeeded(status))
            o.results.push_back(std::move(r));
        else
            o.failure = failureOf(conn, raw);
    }
    return o;
}

Outcome sendText(PGconn* conn, const QByteArray& text)
{
    if (!PQsendQuery(conn, text.constData()))
        return {failureOf(conn, nullptr), {}};
    return collectAnswer(conn);
}

// Inside a transaction a statement runs with the savepoint armed: set right
// after the last statement that completed, so that rolling back to it undoes
// that one statement alone. The statement travels in one text with the release
// and the new savepoint behind it, so a statement that succeeds costs one round
// trip; a failure stops the text where it happened, the savepoint still stands
// before the statement, and a second round trip rolls back to it. Whatever part
// of the text fails (its parsing too: a text the server cannot parse runs not
// at all) the transaction goes on as it was before the statement.
const char kArm[] = "\n;RELEASE SAVEPOINT zelt_update_statement;SAVEPOINT zelt_update_statement";
const char kRollbackToArmed[] = "ROLLBACK TO SAVEPOINT zelt_update_statement";
// The base tables on the search path, as TableInSchemaList finds them.
const char kTablesOfTheSchemasFrom[] = "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                       "where c.relkind in ('r', 'p') and n.nspname = any (current_schemas(false))";

// Two ranges of names (both ends included, in byte order), the name's first
// character in either case followed by the rest of it in upper case up to the
// rest in lower case, that hold every name equal to the name but for the case
// of its ASCII letters: the name index reads them at once.
QStringList asciiCaseRanges(const QString& name)
{
    const QString upper = name.toUpper(), lower = name.toLower();
    return {upper, QString(upper.at(0)) + lower.mid(1), QString(lower.at(0)) + upper.mid(1), lower};
}
// The places of the plain ASCII name's k and s, each with the character beyond
// ASCII that equals it but for case, the Kelvin sign (k) and the long s (s):
// the only characters beyond ASCII that a name equal to it may hold. Nothing
// when there are more of them than a look at the catalog takes.
constexpr std::size_t kPlacesBeyondAscii = 4;
std::optional<std::vector<std::pair<qsizetype, QChar>>> placesBeyondAscii(const QString& name)
{
    std::vector<std::pair<qsizetype, QChar>> places;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar ch = name.at(i).toLower();
        const QChar beyond = ch == QLatin1Char('k') ? QChar(0x212A) : ch == QLatin1Char('s') ? QChar(0x017F) : QChar();
        if (beyond.isNull())
            continue;
        if (places.size() == kPlacesBeyondAscii)
            return std::nullopt;
        places.emplace_back(i, beyond);
    }
    return places;
}

// The ranges of names (both ends included, in byte order) that hold every name
// equal to the plain ASCII name but for letter case, each as narrow as the
// name index reads it at once: the name's own letters in either case, and for
// each place beyond ASCII, the names whose first character beyond ASCII stands
// there, behind the name's letters before it in either case (the first of them
// in either case as the first character).
std::optional<QStringList> namesAlikeNarrowly(const QString& name)
{
    const auto places = placesBeyondAscii(name);
    if (!places)
        return std::nullopt;
    const QString upper = name.toUpper(), lower = name.toLower();
    QStringList ranges = asciiCaseRanges(name);
    for (const auto& [i, beyond] : *places) {
        const QString rest = QString(beyond) + QString::fromUcs4(U"\U0010FFFF");
        if (i == 0) {
            ranges << QString(beyond) << rest;
            continue;
        }
        for (const QChar first : {upper.at(0), lower.at(0)})
            ranges << first + upper.mid(1, i - 1) + beyond << first + lower.mid(1, i - 1) + rest;
    }
    return ranges;
}

// Behind kept statements that travel in front of a text (keptInFront).
const char kArmBehindFront[] = "\n;RELEASE SAVEPOINT zelt_update_statement;SAVEPOINT zelt_update_statement;\n";

// Arms the savepoint when the connection is in a transaction that has none
// yet (one begun outside the context); forgets it where there is no usable
// transaction.
MaybeFailure arm(PGconn* conn, bool& armed)
{
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    // Outside a transaction nothing is armed. A transaction that a statement run
    // past the runner has aborted stays aborted: every statement fails in it.
    if (status != PQTRANS_INTRANS) {
        armed = false;
        return std::nullopt;
    }
    if (armed)
        return std::nullopt;
    if (MaybeFailure f = execRaw(conn, QByteArray("SAVEPOINT ") + kSavepoint))
        return f;
    armed = true;
    return std::nullopt;
}

// Undoes the failed statement: back to the armed savepoint, which stays armed.
void rollBackToArmed(PGconn* conn, bool& armed)
{
    if (!inTransaction(conn)) {
        armed = false;
        return;
    }
    if (execRaw(conn, kRollbackToArmed))
        armed = false;
}

// How runText treats a failure inside the transaction, and what it keeps.
struct TextRun
{
    // The text before this one failed and its rollback was left pending: it
    // travels in front of this text.
    bool rollBackFirst = false;
    // A failure leaves its rollback pending, for the next text to carry.
    bool leaveFailed = false;
    // Receives the text's last result.
    PgResult* keep = nullptr;
    // The kept statements of this context travel in front of the text
    // (keptInFront gave them), the savepoint armed again behind them.
    Context* keptFront = nullptr;
    QByteArray front = {};
};

bool settleFront(Context& c, Outcome& o, const char* marker);
bool settleUnit(Context& c, TStatementBatch& unit, Outcome& o, const char* marker);

// Runs one SQL text (one statement or several) so that, inside a transaction,
// its failure undoes the whole text and nothing else, and leaves the
// transaction usable. The server's message about a failure is the one the
// text alone gets: where what travels with it would change the message (a text
// that does not parse, a message that points into the text), the text runs
// again alone to get it.
MaybeFailure runText(PGconn* conn, bool& armed, const QByteArray& sql, const TextRun& how = {})
{
    if (!how.rollBackFirst)
        if (MaybeFailure f = arm(conn, armed))
            return f;
    if (!armed)
        return execRaw(conn, sql, how.keep);
    QByteArray prefix = how.rollBackFirst ? QByteArray(kRollbackToArmed) + ';' : QByteArray();
    if (how.keptFront)
        prefix = how.front + kArmBehindFront;
    Outcome o = sendText(conn, prefix + sql + kArm);
    if (how.keptFront && !settleFront(*how.keptFront, o, "RELEASE")) {
        // The kept statements failed together and ran one by one since: the text goes alone.
        TextRun alone = how;
        alone.keptFront = nullptr;
        return runText(conn, armed, sql, alone);
    }
    if (how.keptFront) // the release and the savepoint behind the kept statements
        o.results.erase(o.results.begin(), o.results.begin() + std::min<qsizetype>(2, qsizetype(o.results.size())));
    if (!o.failure) {
        // The text's own last result comes before those of the release and the savepoint.
        if (how.keep && o.results.size() >= 3)
            *how.keep = std::move(o.results[o.results.size() - 3]);
        return std::nullopt;
    }
    if (!inTransaction(conn)) {
        // The text ended the transaction itself; only the release behind it failed.
        armed = false;
        if (o.failure->sqlState == QLatin1String("25P01"))
            return std::nullopt;
        return o.failure;
    }
    const bool nothingRan = o.results.empty();
    const bool alteredMessage = (nothingRan && o.failure->sqlState == QLatin1String("42601")) ||
                                ((how.rollBackFirst || how.keptFront) && o.failure->positioned);
    if (how.leaveFailed && !alteredMessage)
        return o.failure;
    rollBackToArmed(conn, armed);
    if (alteredMessage && armed) {
        MaybeFailure alone = execRaw(conn, sql);
        if (!alone) // it runs alone: what travelled with it was in the way
            return execRaw(conn, QByteArray("RELEASE SAVEPOINT ") + kSavepoint + ";SAVEPOINT " + kSavepoint);
        if (!how.leaveFailed)
            rollBackToArmed(conn, armed);
        return alone;
    }
    return o.failure;
}

// Runs one step of the caller (a query through the driver, a statement with
// parameters) under the armed savepoint and arms it again behind a success.
template <class Run>
MaybeFailure guarded(PGconn* conn, bool& armed, Run run)
{
    if (MaybeFailure f = arm(conn, armed))
        return f;
    MaybeFailure failure = run();
    if (!armed)
        return failure;
    if (failure) {
        rollBackToArmed(conn, armed);
        return failure;
    }
    if (!inTransaction(conn)) {
        armed = false;
        return std::nullopt;
    }
    return execRaw(conn, QByteArray("RELEASE SAVEPOINT ") + kSavepoint + ";SAVEPOINT " + kSavepoint);
}

// Runs a query that only reads under the armed savepoint: a failure rolls back
// to it; a success leaves it armed, since reading changed nothing to undo.
template <class Run>
MaybeFailure guardedRead(PGconn* conn, bool& armed, Run run)
{
    if (MaybeFailure f = arm(conn, armed))
        return f;
    MaybeFailure failure = run();
    if (failure && armed)
        rollBackToArmed(conn, armed);
    return failure;
}

QString statementErrorText(const QString& sql, const QString& error)
{
    return QStringLiteral("SQL statement: \r%1\rError info: \r%2").arg(sql, error);
}

[[noreturn]] void raiseStatementError(const QString& sql, const Failure& f)
{
    throw EUpdateSqlError(statementErrorText(sql, f.text), f.sqlState);
}

[[noreturn]] void raise(const Failure& f)
{
    throw EUpdateSqlError(f.text, f.sqlState);
}

bool isWordChar(QChar ch)
{
    return ch.isLetterOrNumber() || ch == QLatin1Char('_');
}

// True when the text ends in plain SQL, not inside a literal, a quoted name, a
// block comment or a dollar-quoted body: what follows it then starts afresh.
bool endsOutsideQuotes(const QString& sql)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = sql.at(i);
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const bool escapes = ch == QLatin1Char('\'') && i > 0 && sql.at(i - 1).toLower() == QLatin1Char('e')
                                 && (i < 2 || !isWordChar(sql.at(i - 2)));
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    return false;
                if (escapes && sql.at(j) == QLatin1Char('\\')) {
                    j += 2;
                } else if (sql.at(j) != ch) {
                    ++j;
                } else if (j + 1 < n && sql.at(j + 1) == ch) {
                    j += 2;
                } else {
                    break;
                }
            }
            i = j + 1;
        } else if (ch == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j;
        } else if (ch == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            int depth = 1;
            qsizetype j = i + 2;
            while (depth > 0) {
                if (j + 1 >= n)
                    return false;
                if (sql.at(j) == QLatin1Char('/') && sql.at(j + 1) == QLatin1Char('*')) {
                    ++depth;
                    j += 2;
                } else if (sql.at(j) == QLatin1Char('*') && sql.at(j + 1) == QLatin1Char('/')) {
                    --depth;
                    j += 2;
                } else {
                    ++j;
                }
            }
            i = j;
        } else if (ch == QLatin1Char('$') && (i == 0 || !isWordChar(sql.at(i - 1)))) {
            qsizetype j = i + 1;
            // A tag is a name: a digit may follow its first letter.
            while (j < n && sql.at(j) != QLatin1Char('$') && isWordChar(sql.at(j)) && !(j == i + 1 && sql.at(j).isDigit()))
                ++j;
            if (j >= n || sql.at(j) != QLatin1Char('$')) {
                i = j;
                continue;
            }
            const QString tag = sql.mid(i, j - i + 1);
            const qsizetype close = sql.indexOf(tag, j + 1);
            if (close < 0)
                return false;
            i = close + tag.size();
        } else {
            ++i;
        }
    }
    return true;
}

// The text starts with one of the words (any letter case), a whole word.
bool startsWithWord(const QString& s, std::initializer_list<const char*> words)
{
    qsizetype end = 0;
    while (end < s.size() && isWordChar(s.at(end)))
        ++end;
    const QStringView first = QStringView(s).left(end);
    return std::any_of(words.begin(), words.end(),
                       [first](const char* w) { return first.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; });
}

// The character as a pattern that ignores case compares it with an ASCII
// letter in lower case: the ASCII letters in either case, and the two
// characters beyond ASCII that equal one of them, the Kelvin sign (k) and the
// long s (s). Anything else is no letter here (zero).
char16_t foldedLetter(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'a' && c <= u'z')
        return c;
    if (c >= u'A' && c <= u'Z')
        return char16_t(c - u'A' + u'a');
    if (c == 0x212A)
        return u'k';
    if (c == 0x017F)
        return u's';
    return 0;
}

// The word (ASCII letters in lower case) stands in the text at the position,
// letter case ignored as a pattern ignores it.
bool wordAt(QStringView text, qsizetype at, QLatin1StringView word)
{
    if (at + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i)
        if (foldedLetter(text.at(at + i)) != char16_t(word.at(i).unicode()))
            return false;
    return true;
}

bool isAsciiWordChar(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// True when one of the words (ASCII letters in lower case) stands in the text
// as a whole word: what the pattern \b(word|...)\b finds ignoring case, the
// word's edges against characters that are not ASCII letters, digits or "_".
bool containsWholeWord(QStringView text, std::initializer_list<QLatin1StringView> words)
{
    const char16_t* const chars = text.utf16();
    const qsizetype n = text.size();
    bool afterWordChar = false;
    for (qsizetype at = 0; at < n; ++at) {
        const char16_t c = chars[at];
        const bool wordChar = isAsciiWordChar(QChar(c));
        if (wordChar && !afterWordChar)
            for (const QLatin1StringView word : words)
                if (char16_t(c | 0x20) == char16_t(word.front().unicode()) && wordAt(text, at, word)
                    && (at + word.size() == n || !isAsciiWordChar(text.at(at + word.size()))))
                    return true;
        afterWordChar = wordChar;
    }
    return false;
}

// The plain text of the last statement asked about (PlainSqlText): the same
// text is asked about more than once on its way.
QString plainTextOf(const QString& sql)
{
    static QString lastText;
    static QString lastPlain;
    if (sql.size() != lastText.size() || sql != lastText) {
        lastPlain = PlainSqlText(sql);
        lastText = sql;
    }
    return lastPlain;
}

// Every "$" of the text continues a name ("orders$PrimaryKey"): none can open
// a dollar-quoted body or stand for a parameter.
bool dollarsInNamesOnly(const QString& s)
{
    for (qsizetype at = s.indexOf(QLatin1Char('$')); at >= 0; at = s.indexOf(QLatin1Char('$'), at + 1)) {
        qsizetype start = at;
        while (start > 0 && (isWordChar(s.at(start - 1)) || s.at(start - 1) == QLatin1Char('$')))
            --start;
        if (start == at || !(s.at(start).isLetter() || s.at(start) == QLatin1Char('_')))
            return false;
    }
    return true;
}

// Statements that change the database and answer with no rows: they can
// wait for the others in a unit. Anything else (dollar quotes, a query,
// RETURNING, a statement that ends the transaction) runs when it is called.
bool keepable(const QString& sql)
{
    QString s = sql.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s = s.chopped(1).trimmed();
    if (s.isEmpty() || !dollarsInNamesOnly(s))
        return false;
    static const std::initializer_list<const char*> changes = {"insert", "update", "delete", "create", "alter",
                                                               "drop",   "comment", "grant", "revoke"};
    // Read where the server reads words: outside literals, quoted names and comments.
    const QString plain = plainTextOf(sql);
    if (containsWholeWord(plain, {QLatin1StringView("returning"), QLatin1StringView("concurrently"),
                                  QLatin1StringView("database"), QLatin1StringView("tablespace")}))
        return false;
    if (!s.contains(QLatin1Char(';')))
        return startsWithWord(s, changes);
    // Several statements, split where the server splits them: each of them changes the database.
    const QStringList parts = plain.split(QLatin1Char(';'));
    return std::all_of(parts.cbegin(), parts.cend(), [](const QString& part) {
        const QString statement = part.trimmed();
        return statement.isEmpty() || startsWithWord(statement, changes);
    });
}


// The text trimmed, without the semicolons it ends with.
QString withoutEnd(const QString& sql)
{
    QString s = sql.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s = s.chopped(1).trimmed();
    return s;
}

bool leavesSchemaOnce(const QString& sql);

// One statement that reads or changes rows, never the schema: a select, with,
// insert, update or delete that calls no function but the built-in ones that
// only compute a value. Anything else may change the schema.
bool leavesSchema(const QString& sql)
{
    // The same text is asked about more than once on its way (when kept, when sent).
    static QString lastText;
    static bool lastAnswer = false;
    if (sql.size() == lastText.size() && sql == lastText)
        return lastAnswer;
    lastAnswer = leavesSchemaOnce(sql);
    lastText = sql;
    return lastAnswer;
}

bool leavesSchemaOnce(const QString& sql)
{
    const QString text = withoutEnd(plainTextOf(sql));
    if (text.isEmpty() || text.contains(QLatin1Char('$')) || text.contains(QLatin1Char('\'')))
        return false;
    // Several statements leave it when each of them does.
    if (text.contains(QLatin1Char(';'))) {
        const QStringList parts = text.split(QLatin1Char(';'));
        return std::all_of(parts.cbegin(), parts.cend(), [](const QString& part) { return leavesSchemaOnce(part); });
    }
    const QString s = text;
    if (!startsWithWord(s, {"select", "with", "insert", "update", "delete"}))
        return false;
    // Words followed by a parenthesis: keywords, a table's column list, or calls.
    static const QRegularExpression call(QStringLiteral("(\\b\\w+\\s+)?\\b([\\w.]+)\\s*\\("));
    static const QSet<QString> harmless = {
        QStringLiteral("in"), QStringLiteral("exists"), QStringLiteral("values"), QStringLiteral("any"),
        QStringLiteral("all"), QStringLiteral("not"), QStringLiteral("and"), QStringLiteral("or"),
        QStringLiteral("on"), QStringLiteral("as"), QStringLiteral("from"), QStringLiteral("join"),
        QStringLiteral("where"), QStringLiteral("select"), QStringLiteral("distinct"), QStringLiteral("over"),
        QStringLiteral("using"), QStringLiteral("when"), QStringLiteral("then"), QStringLiteral("else"),
        QStringLiteral("by"), QStringLiteral("is"), QStringLiteral("array"), QStringLiteral("set"),
        QStringLiteral("count"), QStringLiteral("max"), QStringLiteral("min"), QStringLiteral("sum"),
        QStringLiteral("avg"), QStringLiteral("coalesce"), QStringLiteral("nullif"), QStringLiteral("lower"),
        QStringLiteral("upper"), QStringLiteral("length"), QStringLiteral("char_length"), QStringLiteral("cast"),
        QStringLiteral("trim"), QStringLiteral("substring"), QStringLiteral("substr"), QStringLiteral("to_char"),
        QStringLiteral("abs"), QStringLiteral("round"), QStringLiteral("greatest"), QStringLiteral("least"),
        QStringLiteral("string_agg"), QStringLiteral("unnest"), QStringLiteral("position"), QStringLiteral("replace"),
        QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("current_schema"),
        QStringLiteral("current_database"), QStringLiteral("to_regclass"), QStringLiteral("conflict"),
        QStringLiteral("nextval"), QStringLiteral("setval"), QStringLiteral("pg_get_serial_sequence"),
        QStringLiteral("ordinality"), QStringLiteral("now"), QStringLiteral("cast"), QStringLiteral("date_trunc"),
    };
    const auto callsHarmless = [&](const QString& before, QStringView name) {
        // insert into <table> (<columns>), <alias> as <name> (<columns>)
        if (before == QLatin1String("into") || before == QLatin1String("as"))
            return true;
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return harmless.contains(name.mid(dot + 1).toString().toLower());
    };
    if (const std::optional<bool> asciiAnswer = EachNameBeforeParenthesis(s, callsHarmless))
        return *asciiAnswer;
    for (auto m = call.globalMatch(s); m.hasNext();) {
        const QRegularExpressionMatch match = m.next();
        if (!callsHarmless(match.captured(1).trimmed().toLower(), match.captured(2)))
            return false;
    }
    return true;
}

// The plain text of a create table holds a query (its columns named before it).
bool madeFromQuery(const QString& plain)
{
    return containsWholeWord(plain, {QLatin1StringView("select"), QLatin1StringView("values"),
                                     QLatin1StringView("execute")});
}

// What one statement (its plain text, no semicolon inside) may change of what
// the schema probes keep is forgotten, and the answer is true, for a statement
// whose effects are known so; false for any other (the caller forgets
// everything). Known are: statements that leave the schema as it is; an alter
// table that adds, drops or alters (its table); a create table (the table, and,
// for a temporary one, whatever its name may now hide: the indexes and
// sequences it names after itself); a create index, comment, grant or revoke
// (nothing); a create or drop of a view (the view, and which columns views
// use); a drop of tables or sequences (those). Renames, cascades, partitions,
// inheritance and quoted names are not known.
bool forgetWhatStatementChanges(const QString& plain)
{
    const QString text = plain.trimmed();
    if (text.isEmpty() || leavesSchemaOnce(text))
        return true;
    if (containsWholeWord(text, {QLatin1StringView("rename"), QLatin1StringView("cascade"),
                                 QLatin1StringView("partition"), QLatin1StringView("inherits")}))
        return false;
    static const QRegularExpression altered(
        QStringLiteral("^alter\\s+table\\s+(?:if\\s+exists\\s+)?(?:only\\s+)?(?:[a-z_][a-z0-9_]*\\.)?([a-z_][a-z0-9_$]*)\\s+(?:add|drop|alter)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression created(
        QStringLiteral("^create\\s+(?:(temp|temporary)\\s+)?table\\s+(?:if\\s+not\\s+exists\\s+)?(?:[a-z_][a-z0-9_]*\\.)?([a-z_][a-z0-9_$]*)\\s*"
                       "(\\(|(?:on\\s+commit\\s+(?:drop|delete\\s+rows|preserve\\s+rows)\\s+)?as\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nothing(
        QStringLiteral("^(?:create\\s+(?:unique\\s+)?index\\b|comment\\s+on\\b|grant\\b|revoke\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression view(
        QStringLiteral("^create\\s+(?:or\\s+replace\\s+)?(?:(?:temp|temporary)\\s+)?view\\s+(?:[a-z_][a-z0-9_]*\\.)?([a-z_][a-z0-9_$]*)\\s*(?:\\(|as\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dropped(
        QStringLiteral("^drop\\s+(table|view|sequence|index)\\s+(?:if\\s+exists\\s+)?((?:[a-z_][a-z0-9_]*\\.)?[a-z_][a-z0-9_$]*"
                       "(?:\\s*,\\s*(?:[a-z_][a-z0-9_]*\\.)?[a-z_][a-z0-9_$]*)*)\\s*(?:restrict\\s*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression routineDropped(
        QStringLiteral("^drop\\s+(?:function|procedure)\\s+(?:if\\s+exists\\s+)?[a-z_][a-z0-9_.]*\\s*\\([^()]*\\)\\s*(?:restrict\\s*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    // Each pattern starts with its word: only the one the text starts with is tried.
    const auto startsWith = [&text](const char* word) { return wordAt(text, 0, QLatin1StringView(word)); };
    const bool alters = startsWith("alter"), creates = startsWith("create"), drops = startsWith("drop");
    const bool mayChangeNothing = creates || startsWith("comment") || startsWith("grant") || startsWith("revoke");
    if (!alters && !creates && !drops && !mayChangeNothing)
        return false;
    if (const QRegularExpressionMatch m = alters ? altered.match(text) : QRegularExpressionMatch(); m.hasMatch()) {
        ForgetColumnsOf(m.captured(1));
        return true;
    }
    if (const QRegularExpressionMatch m = creates ? created.match(text) : QRegularExpressionMatch(); m.hasMatch()) {
        // A table made from a query runs the query; with its columns named, the query is behind them.
        if (m.captured(3) != QLatin1String("(")
            && !leavesSchemaOnce(text.mid(m.capturedEnd(3))))
            return false;
        if (m.captured(3) == QLatin1String("(") && madeFromQuery(text))
            return false;
        ForgetColumnsOf(m.captured(2));
        if (!m.captured(1).isEmpty())
            ForgetColumnsBeginningWith(m.captured(2).toLower() + QLatin1Char('_'));
        return true;
    }
    if ((mayChangeNothing && nothing.match(text).hasMatch()) || (drops && routineDropped.match(text).hasMatch()))
        return true;
    if (const QRegularExpressionMatch m = creates ? view.match(text) : QRegularExpressionMatch(); m.hasMatch()) {
        ForgetColumnsOf(m.captured(1));
        ForgetViewUse();
        return true;
    }
    if (const QRegularExpressionMatch m = drops ? dropped.match(text) : QRegularExpressionMatch(); m.hasMatch()) {
        for (const QString& name : m.captured(2).split(QLatin1Char(',')))
            ForgetColumnsOf(name.trimmed().section(QLatin1Char('.'), -1));
        if (m.captured(1).compare(QLatin1String("view"), Qt::CaseInsensitive) == 0)
            ForgetViewUse();
        return true;
    }
    return false;
}

// One create function or procedure, its body in dollar quotes, and nothing
// else: it makes or replaces a routine and changes no relation.
bool createsRoutineOnly(const QString& sql)
{
    static const QRegularExpression head(
        QStringLiteral("create\\s+(?:or\\s+replace\\s+)?(?:function|procedure)\\s+[a-z_][a-z0-9_.]*\\s*\\([^;$]*?"
                       "\\bas\\s+(\\$[a-z_]*\\$)"),
        QRegularExpression::CaseInsensitiveOption);
    // Line comments in front of it are blanks.
    qsizetype from = 0;
    for (;;) {
        while (from < sql.size() && sql.at(from).isSpace())
            ++from;
        if (!QStringView(sql).mid(from).startsWith(QLatin1String("--")))
            break;
        from = sql.indexOf(QLatin1Char('\n'), from);
        if (from < 0)
            return false;
    }
    const QRegularExpressionMatch m = head.match(sql, from, QRegularExpression::NormalMatch,
                                                 QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch())
        return false;
    const qsizetype close = sql.indexOf(m.captured(1), m.capturedEnd(1));
    if (close < 0)
        return false;
    const QString rest = withoutEnd(PlainSqlText(sql.mid(close + m.capturedLength(1))));
    return !rest.contains(QLatin1Char(';')) && !rest.contains(QLatin1Char('$'));
}

// What is about to be sent may change the schema: what the probes keep that
// its statements may change is forgotten, each statement judged.
void schemaMayChange(const QString& sql)
{
    if (leavesSchema(sql) || createsRoutineOnly(sql))
        return;
    // A quoted name is a blank in the plain text: its statement is not known,
    // unless it stands among the columns of a table made anew (under a plain
    // name, from no query), where nothing runs on the rows it has not got.
    const QString plain = plainTextOf(sql);
    static const QRegularExpression madeAnew(
        QStringLiteral("^create\\s+(?:(?:temp|temporary)\\s+)?table\\s+(?:if\\s+not\\s+exists\\s+)?"
                       "(?:[a-z_][a-z0-9_]*\\.)?[a-z_][a-z0-9_$]*\\s*\\([^;]*$"),
        QRegularExpression::CaseInsensitiveOption);
    const bool quotedColumnsOnly = sql.contains(QLatin1Char('"')) && madeAnew.match(withoutEnd(plain)).hasMatch()
                                   && !madeFromQuery(plain);
    if ((sql.contains(QLatin1Char('"')) && !quotedColumnsOnly) || !dollarsInNamesOnly(plain)) {
        ForgetAllColumns();
        return;
    }
    for (const QString& statement : plain.split(QLatin1Char(';')))
        if (!forgetWhatStatementChanges(statement)) {
            ForgetAllColumns();
            return;
        }
}

// Reads the answer to the statements sent ahead, if any, as if they had
// travelled in front of what asks the database now: a failure undoes them and
// runs them one by one, raising what that raises. The statements kept since
// come after them.
void settleTravellingCommit(Context& c);

void settleAhead(Context& c)
{
    settleTravellingCommit(c);
    if (!c.ahead)
        return;
    Outcome o = c.aheadAnswer ? std::move(*c.aheadAnswer) : collectAnswer(c.conn);
    TStatementBatch unit = std::move(*c.ahead);
    c.ahead.reset();
    c.aheadAnswer.reset();
    // An answer that something else read off the connection cannot tell
    // whether the unit ran: running it again might run it twice.
    if (o.results.empty() && !o.failure)
        throw EAssertionFailed(QStringLiteral("Ответ сервера на отправленные операторы обновления утерян."));
    TStatementBatch later = std::exchange(c.kept, TStatementBatch(TStatementBatch::seToldWhenAdded));
    settleUnit(c, unit, o, "RELEASE");
    c.kept = std::move(later);
}

// The unit of kept statements that makes sending it ahead pay: the server
// runs it while the step goes on building the next one, at the cost of one
// message more.
constexpr qsizetype kAheadTextSize = 4096;

// Sends the kept statements ahead, without waiting for their answer, once
// they weigh enough and can travel as one unit in the usable transaction,
// unless the unit sent before is still running. A failure is not told here:
// where the database is next asked something, the unit is settled as if it
// had travelled in front (settleAhead).
void sendAheadWhenDue(Context& c)
{
    if (c.kept.TextSize() < std::max(kAheadTextSize, 2 * c.aheadRefusedSize) || c.aheadAnswer || c.travellingFailure)
        return;
    if (c.travelling) {
        if (PQconsumeInput(c.conn) && PQisBusy(c.conn))
            return;
        settleTravellingCommit(c);
    }
    if (c.ahead) {
        if (PQconsumeInput(c.conn) && PQisBusy(c.conn))
            return;
        c.aheadAnswer = collectAnswer(c.conn);
        if (c.aheadAnswer->failure)
            return;
        settleAhead(c);
    }
    c.aheadRefusedSize = c.kept.TextSize();
    if (!c.armed || PQtransactionStatus(c.conn) != PQTRANS_INTRANS)
        return;
    const QString unit = c.kept.UnitText();
    if (unit.isEmpty() || WithLeanCatalogViews(unit) != unit)
        return;
    c.aheadRefusedSize = 0;
    if (!PQsendQuery(c.conn, (unit.toUtf8() + kArm).constData()))
        return; // the connection tells what is wrong where it is next asked
    c.ahead = std::exchange(c.kept, TStatementBatch(TStatementBatch::seToldWhenAdded));
}

// Sends the kept statements and shows the protocol lines among them; a
// failure raises what running them one by one raises.
void sendKept(Context& c)
{
    settleAhead(c);
    c.aheadRefusedSize = 0;
    if (c.kept.IsEmpty())
        return;
    try {
        c.kept.Run();
    } catch (...) {
        // The columns its statements added were known before they ran.
        ForgetAllColumns();
        throw;
    }
}

// The kept statements as one text to send in front of another, when they
// can travel so: they make one unit, the transaction is usable with the
// savepoint armed, and no catalog probe in them is to be replaced. Otherwise
// they are sent now (raising what they raise) and the text is empty.
QByteArray keptInFront(Context& c)
{
    // Their text, empty when they cannot travel as one unit: made while what
    // was sent before may still run on the server (settling that leaves the
    // kept statements as they are, or raises).
    const auto travellingText = [&c] {
        const QString unit = c.kept.UnitText();
        return !unit.isEmpty() && WithLeanCatalogViews(unit) == unit ? unit.toUtf8() : QByteArray();
    };
    std::optional<QByteArray> text;
    if ((c.ahead || c.travelling) && !c.kept.IsEmpty())
        text = travellingText();
    settleAhead(c);
    c.aheadRefusedSize = 0;
    if (c.kept.IsEmpty())
        return {};
    if (c.armed && PQtransactionStatus(c.conn) == PQTRANS_INTRANS) {
        if (!text)
            text = travellingText();
        if (!text->isEmpty())
            return *text;
    }
    sendKept(c);
    return {};
}

// Settles the kept statements that travelled in front of a text: when the
// result of the command behind them (its status begins with marker) is there,
// they ran whole: their results go, their protocol lines are shown, and the
// answer is true. Otherwise the text was refused or failed before that
// command: it is undone back to the armed savepoint, the kept statements run
// one by one (raising what they raise), and the answer is false: the caller
// sends its own text again.
// The kept statements in front of the next text run, if they can travel so.
TextRun withKeptInFront(Context& c)
{
    TextRun how;
    how.front = keptInFront(c);
    if (!how.front.isEmpty())
        how.keptFront = &c;
    return how;
}

bool settleFront(Context& c, Outcome& o, const char* marker)
{
    return settleUnit(c, c.kept, o, marker);
}

bool settleUnit(Context& c, TStatementBatch& unit, Outcome& o, const char* marker)
{
    const auto behind = std::find_if(o.results.begin(), o.results.end(), [marker](const PgResult& r) {
        return qstrncmp(PQcmdStatus(r.get()), marker, qstrlen(marker)) == 0;
    });
    if (behind != o.results.end()) {
        o.results.erase(o.results.begin(), behind);
        unit.UnitRan();
        return true;
    }
    if (inTransaction(c.conn))
        rollBackToArmed(c.conn, c.armed);
    ++c.replays;
    try {
        unit.RunOneByOne();
    } catch (...) {
        ForgetAllColumns();
        throw;
    }
    return false;
}

bool isDuplicateKey(const QString& state)
{
    return state == QLatin1String("23505");
}

bool isObjectExists(const QString& state)
{
    static const char* const states[] = {
        "42P07", // relation (table, view, index, sequence)
        "42710", // constraint, trigger, type and other objects
        "42701", // column
        "42P06", // schema
        "42723", // function or procedure
    };
    for (const char* s : states)
        if (state == QLatin1String(s))
            return true;
    return false;
}

// The bytes of the resource under its name or, failing that, its name in
// upper case; null when there is neither. Read straight from the resource
// tree: a step reads dozens of them, and the file layer around it costs more
// than the reading.
QByteArray resourceBytes(const QString& name)
{
    initUpdateResources();
    for (const QString& path : {QStringLiteral(":/kestrin/") + name, QStringLiteral(":/kestrin/") + name.toUpper()}) {
        const QResource resource(path);
        // A folder of resources has no data.
        if (!resource.isValid() || !resource.data())
            continue;
        QByteArray bytes = resource.uncompressedData();
        if (bytes.isNull()) // an empty file is found as well
            bytes = QByteArray("");
        return bytes;
    }
    return QByteArray();
}

// The resources read while a context is open, by name: the steps of a run
// read some of them more than once. Forgotten when the context closes.
QHash<QString, QByteArray>& runResources()
{
    static QHash<QString, QByteArray> resources;
    return resources;
}

} // namespace

EUpdateSqlError::EUpdateSqlError(QString message, QString sqlState)
    : Exception(std::move(message))
    , m_sqlState(std::move(sqlState))
{
}

void InitUpdateContext(const QSqlDatabase& connection)
{
    DoneUpdateContext();
    if (!connection.isValid() || !connection.isOpen())
        throw Exception(QStringLiteral("Нет открытого соединения с базой данных."));
    PGconn* conn = PgConnectionOf(connection);
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        throw Exception(QStringLiteral("Обновление базы данных требует открытого соединения с PostgreSQL."));
    if (PQtransactionStatus(conn) != PQTRANS_IDLE)
        throw Exception(QStringLiteral("Соединение для обновления базы данных передано с открытой транзакцией."));
    RequireStandardConformingStrings(connection);
    // Both catalogs are read afresh for every run; one that cannot be read ends the run here.
    CreateUpdateCatalogs();
    // The server's notices ("... already exists, skipping") are no news to the
    // run and would land on the program's standard error: only warnings and
    // errors come through while the connection is lent to the update.
    PgResult level;
    if (MaybeFailure f = execRaw(conn, "select current_setting('client_min_messages')", &level))
        raiseStatementError(QStringLiteral("client_min_messages"), *f);
    const QByteArray previousLevel = PQgetvalue(level.get(), 0, 0);
    if (MaybeFailure f = execRaw(conn, "set client_min_messages = warning"))
        raiseStatementError(QStringLiteral("set client_min_messages = warning"), *f);
    PgResult plainTables;
    if (MaybeFailure f = execRaw(conn,
                                 QByteArray("select not exists (select 1 from pg_trigger where not tgisinternal) "
                                            "and not exists (select 1 from pg_constraint where contype = 'x') "
                                            "and not exists (select 1 from pg_rewrite r join pg_class c on c.oid = r.ev_class "
                                            "where c.relkind in ('r', 'p')), not exists (select 1 ")
                                     + kTablesOfTheSchemasFrom + " and c.relname::text ~ '[^[:ascii:]]')",
                                 &plainTables))
        raiseStatementError(QStringLiteral("pg_trigger"), *f);
    Context& c = ctx();
    c.conflictClauseSkips = qstrcmp(PQgetvalue(plainTables.get(), 0, 0), "t") == 0;
    c.asciiTableNames = qstrcmp(PQgetvalue(plainTables.get(), 0, 1), "t") == 0;
    c.clientMinMessages = previousLevel;
    c.db = connection;
    c.conn = conn;
    c.armed = false;
    c.query = std::make_unique<QSqlQuery>(connection);
    c.queryHoldsRows = false;
    c.dbSupport = dbsSQLServer;
    c.startVersion.clear();
    c.reachedVersion.clear();
    ForgetAllColumns();
    c.active = true;
}

void DoneUpdateContext()
{
    Context& c = ctx();
    // Statements sent ahead and never settled belong to a run that failed: their answer goes unread.
    if (c.ahead && c.conn && !c.aheadAnswer)
        collectAnswer(c.conn);
    if (c.travelling && c.conn)
        collectAnswer(c.conn);
    c.travelling.reset();
    c.travellingFailure = nullptr;
    c.ahead.reset();
    c.aheadAnswer.reset();
    c.aheadRefusedSize = 0;
    if (c.query)
        c.query->finish();
    c.query.reset();
    c.queryHoldsRows = false;
    if (c.conn && !c.clientMinMessages.isEmpty() && PQstatus(c.conn) == CONNECTION_OK) {
        const QByteArray value = c.clientMinMessages;
        const char* values[1] = {value.constData()};
        PQclear(PQexecParams(c.conn, "select set_config('client_min_messages', $1, false)", 1, nullptr, values, nullptr,
                             nullptr, 0));
    }
    c.clientMinMessages.clear();
    releasePreparedCatalogReads(c.conn);
    c.db = QSqlDatabase();
    c.conn = nullptr;
    c.armed = false;
    c.lazyCommits = false;
    c.unflushedCommits = false;
    c.keeping = false;
    c.exactScopes = 0;
    c.kept = TStatementBatch(TStatementBatch::seToldWhenAdded);
    c.startVersion.clear();
    c.reachedVersion.clear();
    c.active = false;
    runResources().clear();
    ForgetAllColumns();
    FreeUpdateCatalogs();
}

bool UpdateContextActive()
{
    return ctx().active;
}

TDBSupport UpdateDBSupport()
{
    return activeCtx().dbSupport;
}

namespace {

QByteArray beginText(const Context& c)
{
    return c.lazyCommits ? QByteArray("BEGIN;SET LOCAL synchronous_commit TO off;SAVEPOINT ") + kSavepoint
                         : QByteArray("BEGIN;SAVEPOINT ") + kSavepoint;
}

// The transaction was begun (with the savepoint armed).
void begun(Context& c)
{
    c.armed = true;
    c.unflushedCommits = c.unflushedCommits || c.lazyCommits;
}

// Settles the kept statements (unit) that travelled in front of the COMMIT
// text: true when they ran (the COMMIT's own failure included), false when
// they were undone and ran one by one (raising what they raise), and the
// COMMIT is still to be sent.
bool settleInFrontOfCommit(Context& c, TStatementBatch& unit, Outcome& o)
{
    if (o.failure && !inTransaction(c.conn)) {
        // The COMMIT failed: the statements in front of it had run.
        o.results.clear();
        unit.UnitRan();
        return true;
    }
    return settleUnit(c, unit, o, "COMMIT");
}

// What the server answered to the COMMIT (and the BEGIN behind it when
// beginning): a transaction the server rolls back instead is never followed by
// a new one, and its failure is raised as COMMIT's.
void settleCommitAnswer(Context& c, const Outcome& o, bool beginNext, bool beginning)
{
    c.armed = false;
    const bool committed = !o.results.empty();
    if (o.failure && !committed)
        raiseStatementError(QStringLiteral("COMMIT"), *o.failure);
    // A transaction that a failed statement aborted ends in ROLLBACK, not in an error.
    if (qstrcmp(PQcmdStatus(o.results.front().get()), "ROLLBACK") == 0)
        raiseStatementError(QStringLiteral("COMMIT"),
                            {QStringLiteral("25P02"), QStringLiteral("Транзакция прервана ошибкой и отменена сервером.")});
    if (o.failure) {
        // Committed, but the next transaction could not be opened.
        if (inTransaction(c.conn))
            execRaw(c.conn, "ROLLBACK");
        raiseStatementError(QStringLiteral("BEGIN"), *o.failure);
    }
    if (beginning)
        begun(c);
    else if (beginNext)
        BeginUpdateTransaction();
}

// Commits, the kept statements travelling in front of the COMMIT, and with
// beginNext opens the next transaction behind it in the same text. What the
// server says of the COMMIT is raised as COMMIT's failure; a transaction the
// server rolls back instead is never followed by a new one. With committed,
// a COMMIT that opens the next transaction goes without waiting for its
// answer (see CommitAndBeginUpdateTransactionAhead).
void commitTransaction(Context& c, bool beginNext, std::function<void()> committed = {})
{
    const QByteArray front = keptInFront(c);
    c.query->finish();
    const bool usable = PQtransactionStatus(c.conn) == PQTRANS_INTRANS;
    const bool beginning = beginNext && usable;
    QByteArray text = "COMMIT";
    if (beginning)
        text += ';' + beginText(c);
    const QByteArray whole = front.isEmpty() ? text : front + "\n;" + text;
    if (committed && beginning && PQsendQuery(c.conn, whole.constData())) {
        c.travelling.emplace();
        c.travelling->armed = std::exchange(c.armed, false);
        c.travelling->unit = std::exchange(c.kept, TStatementBatch(TStatementBatch::seToldWhenAdded));
        c.travelling->withFront = !front.isEmpty();
        c.travelling->text = text;
        c.travelling->committed = std::move(committed);
        return;
    }
    Outcome o;
    const bool sent = !front.isEmpty() && settleInFrontOfCommit(c, c.kept, o = sendText(c.conn, whole));
    if (!sent)
        o = sendText(c.conn, text);
    settleCommitAnswer(c, o, beginNext, beginning);
    if (committed)
        committed();
}

// Reads the answer to the COMMIT sent without waiting, as if the COMMIT were
// sent now: the statements kept since wait behind it; a failure is raised
// here and again wherever the database is asked until the step loop takes it.
void settleTravellingCommit(Context& c)
{
    if (c.travellingFailure)
        std::rethrow_exception(c.travellingFailure);
    if (!c.travelling)
        return;
    TravellingCommit commit = std::move(*c.travelling);
    c.travelling.reset();
    TStatementBatch later = std::exchange(c.kept, TStatementBatch(TStatementBatch::seToldWhenAdded));
    try {
        Outcome o = collectAnswer(c.conn);
        c.armed = commit.armed;
        const bool sent = !commit.withFront || settleInFrontOfCommit(c, commit.unit, o);
        if (!sent)
            o = sendText(c.conn, commit.text);
        settleCommitAnswer(c, o, true, true);
    } catch (...) {
        c.kept = std::move(later);
        c.travellingFailure = std::current_exception();
        throw;
    }
    c.kept = std::move(later);
    if (commit.committed)
        commit.committed();
}

} // namespace

void BeginUpdateTransaction()
{
    Context& c = activeCtx();
    sendKept(c);
    if (MaybeFailure f = execRaw(c.conn, beginText(c)))
        raiseStatementError(QStringLiteral("BEGIN"), *f);
    begun(c);
}

void SetLazyUpdateCommits(bool on)
{
    activeCtx().lazyCommits = on;
}

void FlushUpdateCommits()
{
    Context& c = activeCtx();
    settleAhead(c);
    if (!c.unflushedCommits || inTransaction(c.conn))
        return;
    // A commit that waits for the disk waits for everything written before
    // it; it waits only when its transaction wrote something, so it writes
    // the stamped version over itself, unchanged.
    if (MaybeFailure f = execRaw(c.conn, "BEGIN;SET LOCAL synchronous_commit TO on;"
                                         "UPDATE control SET VarValue = VarValue "
                                         "WHERE systemid = 'SYS' AND varname = 'SCHEMA_VERSION';COMMIT")) {
        if (inTransaction(c.conn))
            execRaw(c.conn, "ROLLBACK");
        raiseStatementError(QStringLiteral("COMMIT"), *f);
    }
    c.unflushedCommits = false;
}

void CommitUpdateTransaction()
{
    commitTransaction(activeCtx(), false);
}

void CommitAndBeginUpdateTransaction()
{
    commitTransaction(activeCtx(), true);
}

void CommitAndBeginUpdateTransactionAhead(std::function<void()> committed)
{
    if (!committed)
        committed = [] {};
    commitTransaction(activeCtx(), true, std::move(committed));
}

bool UpdateCommitTravelling()
{
    return activeCtx().travelling.has_value();
}

void SettleUpdateCommit()
{
    settleTravellingCommit(activeCtx());
}

std::exception_ptr TakeFailedUpdateCommit()
{
    Context& c = activeCtx();
    std::exception_ptr failure = std::exchange(c.travellingFailure, nullptr);
    if (failure) {
        // What was kept since belongs to a step that, for the database, never began.
        c.kept = TStatementBatch(TStatementBatch::seToldWhenAdded);
        c.keeping = false;
        ForgetAllColumns();
    }
    return failure;
}

void RollbackUpdateTransaction()
{
    Context& c = activeCtx();
    // What was kept would have run (and perhaps failed) before the rollback;
    // the rollback happens either way.
    ForgetAllColumns();
    auto rollback = [&c] {
        ForgetAllColumns();
        c.armed = false;
        if (inTransaction(c.conn))
            execRaw(c.conn, "ROLLBACK");
    };
    try {
        sendKept(c);
    } catch (...) {
        rollback();
        throw;
    }
    rollback();
}

bool InUpdateTransaction()
{
    Context& c = activeCtx();
    settleTravellingCommit(c);
    return inTransaction(c.conn);
}

void ExecuteStatement(const QString& sql)
{
    Context& c = activeCtx();
    // A column added to a table (or retyped) is known from the statement
    // itself, once it has run (or, kept, as it will have run: should the kept ones fail, the step
    // fails, and what the probes knew is forgotten).
    std::optional<TAddedColumn> added;
    if (!std::exchange(c.nextLeavesSchema, false)) {
        added = AddedColumnOf(sql);
        if (!added)
            schemaMayChange(sql);
    }
    const auto keepAdded = [&added] {
        if (added)
            KeepChangedColumn(*added);
    };
    if (c.deferring() && keepable(sql)) {
        c.kept.Statement(sql);
        keepAdded();
        sendAheadWhenDue(c);
        return;
    }
    // The catalog probes of a block run on the catalog itself; should that
    // fail, it is undone and the text runs as written, to fail as it does.
    const QString lean = WithLeanCatalogViews(sql);
    TextRun how = withKeptInFront(c);
    c.query->finish();
    if (lean != sql) {
        const MaybeFailure leanFailure = runText(c.conn, c.armed, lean.toUtf8(), how);
        how = {};
        if (!leanFailure) {
            keepAdded();
            return;
        }
    }
    if (MaybeFailure f = runText(c.conn, c.armed, sql.toUtf8(), how)) {
        if (added)
            ForgetColumnsOf(added->table);
        raiseStatementError(sql, *f);
    }
    keepAdded();
}

void ExecuteOrKeepBlock(const QString& plpgsql, const std::function<void()>& replay)
{
    Context& c = activeCtx();
    if (c.deferring()) {
        c.kept.Block(plpgsql, replay, true);
        sendAheadWhenDue(c);
        return;
    }
    replay();
}

bool LeavesSchemaAsItIs(const QString& sql)
{
    return leavesSchema(sql);
}

void ExecuteSchemaKeepingStatements(const QString& sql)
{
    activeCtx().nextLeavesSchema = true;
    ExecuteStatement(sql);
}

namespace {

// PL/pgSQL would take the word for its own variable, not the statement's name.
bool namesPlpgsqlVariable(const QString& sql)
{
    static const QRegularExpression found(QStringLiteral("\\bfound\\b"), QRegularExpression::CaseInsensitiveOption);
    return sql.contains(QLatin1String("found"), Qt::CaseInsensitive) && found.match(sql).hasMatch();
}

// One statement that can wait, kept in PL/pgSQL, for the others.
bool keepableInPlpgsql(const QString& sql)
{
    return keepable(sql) && !namesPlpgsqlVariable(sql);
}

void runTolerated(const QString& sql)
{
    const TExactStatements exact;
    try {
        ExecuteStatement(sql);
    } catch (const Exception&) {
        // Tolerated: the statement's savepoint has undone it alone.
    }
}

} // namespace

void ExecuteTolerant(const QString& sql)
{
    Context& c = activeCtx();
    if (c.deferring() && keepableInPlpgsql(sql)) {
        // Whether it ran is known only once it has: what it may change is forgotten now.
        schemaMayChange(sql);
        c.kept.Block(QStringLiteral("begin\n%1\n;\nexception when others then null;\nend;\n").arg(withoutEnd(sql)),
                     [sql] { runTolerated(sql); });
        sendAheadWhenDue(c);
        return;
    }
    runTolerated(sql);
}

void ExecuteStatementFmt(const QString& format, const QVariantList& args)
{
    ExecuteStatement(FormatText(format, args));
}

void ExecuteInsertOrUpdate(const QString& insertSql, const QString& updateSql)
{
    Context& c = activeCtx();
    schemaMayChange(insertSql);
    if (!updateSql.isEmpty())
        schemaMayChange(updateSql);
    if (c.deferring() && keepable(insertSql) && (updateSql.isEmpty() || keepable(updateSql))) {
        c.kept.InsertOrUpdate(insertSql, updateSql);
        sendAheadWhenDue(c);
        return;
    }
    TextRun how = withKeptInFront(c);
    c.query->finish();
    // A duplicate's rollback travels with the update text.
    how.leaveFailed = true;
    MaybeFailure f = runText(c.conn, c.armed, insertSql.toUtf8(), how);
    if (!f)
        return;
    const bool rollbackPending = PQtransactionStatus(c.conn) == PQTRANS_INERROR && c.armed;
    if (!isDuplicateKey(f->sqlState) || updateSql.isEmpty()) {
        if (rollbackPending)
            rollBackToArmed(c.conn, c.armed);
        if (!isDuplicateKey(f->sqlState))
            raise(*f);
        return;
    }
    if (MaybeFailure u = runText(c.conn, c.armed, updateSql.toUtf8(), {.rollBackFirst = rollbackPending}))
        raise(*u);
}

bool ConflictClauseSkipsDuplicates()
{
    return activeCtx().conflictClauseSkips;
}

void ExecuteInsertOrUpdateFmt(const QString& insertFormat, const QVariantList& insertArgs,
                              const QString& updateFormat, const QVariantList& updateArgs)
{
    const QString insertSql = FormatText(insertFormat, insertArgs);
    const QString updateSql = updateFormat.isEmpty() ? QString() : FormatText(updateFormat, updateArgs);
    ExecuteInsertOrUpdate(insertSql, updateSql);
}

void ExecuteInsertOrUpdateSameArgs(const QString& insertFormat, const QString& updateFormat,
                                   const QVariantList& args)
{
    ExecuteInsertOrUpdateFmt(insertFormat, args, updateFormat, args);
}

void ExecuteIfNotExists(const QString& ddl)
{
    Context& c = activeCtx();
    schemaMayChange(ddl);
    const QStringList words = ddl.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool createsTable = words.size() >= 3 && words.at(0).compare(QLatin1String("create"), Qt::CaseInsensitive) == 0
                              && words.at(1).compare(QLatin1String("table"), Qt::CaseInsensitive) == 0;
    // The existing object's failure is tolerated where it happens, in a block
    // of its own; a table is looked for there first, as TableInSchemaList
    // looks for it, where the names compare alike in ASCII (any other name of
    // a table makes the block fail, and the statements run one by one).
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (c.deferring() && keepableInPlpgsql(ddl)
        && (!createsTable || (c.asciiTableNames && plainName.match(words.at(2)).hasMatch()))) {
        QString block = QStringLiteral("begin\n%1\n;\nexception when duplicate_table or duplicate_object or duplicate_column "
                                       "or duplicate_schema or duplicate_function then null;\nend;\n")
                            .arg(withoutEnd(ddl));
        if (createsTable) {
            // Only names in the ranges can equal the plain name but for its
            // case, so they narrow the look to a few rows of the name index:
            // one of them equal in ASCII is the table; one beyond ASCII is
            // left to the comparison one by one. A name with more places
            // than the ranges cover looks at every name beyond ASCII.
            const std::optional<QStringList> ranges = namesAlikeNarrowly(words.at(2));
            const QStringList ends = ranges ? *ranges : asciiCaseRanges(words.at(2));
            QStringList within;
            for (qsizetype i = 0; i + 1 < ends.size(); i += 2) {
                const QString range = QStringLiteral("c.relname >= %1::text collate \"C\" and c.relname <= %2::text collate \"C\"")
                                          .arg(SqlLiteral(ends.at(i)), SqlLiteral(ends.at(i + 1)));
                if (!within.contains(range)) // a first character that has no case
                    within << range;
            }
            if (!ranges)
                within << QStringLiteral("c.relname::text ~ '[^[:ascii:]]'");
            block = QStringLiteral("case (select max(case when lower(c.relname::text collate \"C\") = %2 then 2 "
                                   "when c.relname::text ~ '[^[:ascii:]]' then 1 else 0 end) %1 and (%3))\n"
                                   "when 2 then null;\n"
                                   "when 1 then raise exception 'table names beyond ASCII are compared one by one';\n"
                                   "else\n%4end case;\n")
                        .arg(QLatin1String(kTablesOfTheSchemasFrom), SqlLiteral(words.at(2).toLower()),
                             within.join(QStringLiteral(" or ")), block);
        }
        c.kept.Block(block, [ddl] { ExecuteIfNotExists(ddl); });
        sendAheadWhenDue(c);
        return;
    }
    TextRun how;
    if (createsTable) {
        sendKept(c);
        if (TableInSchemaList(c.db, words.at(2)))
            return;
    } else {
        how = withKeptInFront(c);
    }
    c.query->finish();
    MaybeFailure f = runText(c.conn, c.armed, ddl.toUtf8(), how);
    if (f && !isObjectExists(f->sqlState))
        raise(*f);
}

void ExecuteIfNotExistsFmt(const QString& format, const QVariantList& args)
{
    ExecuteIfNotExists(FormatText(format, args));
}

namespace {

// Statements run one by one for the life of the scope, as in a
// TExactStatements scope, but what was kept is left for the caller to send.
class ExactScope
{
public:
    explicit ExactScope(Context& c)
        : m_c(c)
    {
        ++m_c.exactScopes;
    }
    ~ExactScope()
    {
        if (m_c.exactScopes > 0)
            --m_c.exactScopes;
    }
    ExactScope(const ExactScope&) = delete;
    ExactScope& operator=(const ExactScope&) = delete;

private:
    Context& m_c;
};

} // namespace

void ExecuteScript(const QString& script)
{
    // A batch that fails is run again joined to the next one: each answers at once.
    Context& c = activeCtx();
    // Inside a transaction every batch travels in one text, each behind the
    // savepoint armed again after the one before (as runText arms it). Where
    // one fails, the batches before it stand, and the script goes on from it
    // as it goes on batch by batch: that batch fails again (not run twice,
    // unless it is the last, whose failure is raised with its own text), and
    // is retried joined to the next piece.
    //
    // The script is read while what was sent before may still run on the
    // server; the batches that run one by one are read as they run.
    QStringList batches;
    ForEachScriptBatch(script, [&](const QString& batch) { batches << batch; });
    const bool separable = std::all_of(batches.cbegin(), batches.cend(), endsOutsideQuotes);
    const bool oneText = batches.size() > 1 && separable;
    const auto forgetWhatBatchesChange = [&batches] {
        for (const QString& batch : std::as_const(batches))
            schemaMayChange(batch);
    };
    QByteArray text;
    bool leaned = false;
    if (oneText) {
        forgetWhatBatchesChange();
        for (const QString& batch : std::as_const(batches)) {
            const QString lean = WithLeanCatalogViews(batch);
            leaned = leaned || lean != batch;
            text += lean.toUtf8() + kArm + ";\n";
        }
    }
    const int replaysBefore = c.replays;
    settleAhead(c);
    // Statements replayed meanwhile may have told the probes of columns the script changes.
    if (oneText && c.replays != replaysBefore)
        forgetWhatBatchesChange();
    // The kept statements go first: in front of that text, or of the first batch.
    const QByteArray front = oneText ? keptInFront(c) : QByteArray();
    const ExactScope exact(c);
    int done = 0;
    std::optional<Failure> failure;
    if (oneText && c.armed && PQtransactionStatus(c.conn) == PQTRANS_INTRANS) {
        c.query->finish();
        Outcome o;
        if (!front.isEmpty()) {
            o = sendText(c.conn, front + kArmBehindFront + text);
            if (settleFront(c, o, "RELEASE")) // the release and the savepoint behind them
                o.results.erase(o.results.begin(), o.results.begin() + std::min<qsizetype>(2, qsizetype(o.results.size())));
            else
                o = sendText(c.conn, text);
        } else {
            o = sendText(c.conn, text);
        }
        for (const PgResult& r : o.results)
            if (qstrcmp(PQcmdStatus(r.get()), "SAVEPOINT") == 0)
                ++done;
        if (!o.failure)
            return;
        rollBackToArmed(c.conn, c.armed);
        // A text that did not parse ran not at all: the script goes batch by batch from its start.
        // A batch whose catalog probes were replaced runs again as written to tell its failure.
        if (!leaned && (!o.results.empty() || o.failure->sqlState != QLatin1String("42601")))
            failure = o.failure;
    }
    qsizetype offset = 0;
    for (int i = 0; i < done; ++i)
        offset += batches.at(i).size() + 2; // each batch that ran was followed by a separator
    const bool failedLast = done == batches.size() - 1;
    bool first = true;
    ForEachScriptBatch(script.mid(offset), [&](const QString& batch) {
        if (std::exchange(first, false) && failure && !failedLast && batch == batches.at(done))
            raiseStatementError(batch, *failure);
        ExecuteStatement(batch);
    });
}

namespace {

// The update query as a query of the driver, ready to run something.
QSqlQuery& driverQuery(Context& c)
{
    if (std::exchange(c.queryHoldsRows, false))
        *c.query = QSqlQuery(c.db);
    c.query->finish();
    return *c.query;
}

// A query that only reads, sent with the kept statements in front of it in
// one text: its rows. Null when they could not travel so (they have been
// sent, or run one by one, by now), when the query answered with no rows, and
// when it failed (undone: it runs again alone to tell its failure); then the
// caller runs the query as usual.
PgResult rowsWithKeptInFront(Context& c, const QByteArray& sql)
{
    const QByteArray front = keptInFront(c);
    if (front.isEmpty())
        return {};
    Outcome o = sendText(c.conn, front + kArmBehindFront + sql);
    if (!settleFront(c, o, "RELEASE"))
        return {};
    if (o.failure) {
        if (inTransaction(c.conn))
            rollBackToArmed(c.conn, c.armed);
        return {};
    }
    // The release, the savepoint and the query's rows.
    if (o.results.size() != 3 || PQresultStatus(o.results.back().get()) != PGRES_TUPLES_OK)
        return {};
    return std::move(o.results.back());
}

// rowsWithKeptInFront, read through the update query; null also when its rows
// are not to be read so.
QSqlQuery* readWithKeptInFront(Context& c, const QString& sql)
{
    if (c.kept.IsEmpty())
        return nullptr;
    driverQuery(c);
    PgResult rows = rowsWithKeptInFront(c, sql.toUtf8());
    if (!rows || !TPgRowsResult::Readable(rows.get()))
        return nullptr;
    *c.query = QSqlQuery(new TPgRowsResult(c.db.driver(), rows.release()));
    c.queryHoldsRows = true;
    return c.query.get();
}

// A select that calls nothing but value functions and no sequence: it reads, and running it twice changes nothing.
bool onlyReads(const QString& sql)
{
    static const QRegularExpression select(QStringLiteral("^\\s*select\\b"), QRegularExpression::CaseInsensitiveOption);
    return select.match(sql).hasMatch() && !sql.contains(QLatin1String("nextval"), Qt::CaseInsensitive)
           && !sql.contains(QLatin1String("setval"), Qt::CaseInsensitive) && leavesSchema(sql);
}

QSqlQuery& openQuery(const QString& sql, bool readsOnly)
{
    Context& c = activeCtx();
    settleTravellingCommit(c);
    if (readsOnly)
        if (QSqlQuery* rows = readWithKeptInFront(c, sql))
            return *rows;
    QSqlQuery& q = driverQuery(c);
    sendKept(c);
    MaybeFailure f = guardedRead(c.conn, c.armed, [&]() -> MaybeFailure {
        if (q.exec(sql))
            return std::nullopt;
        return failureOf(q.lastError());
    });
    if (f) {
        q.finish();
        raise(*f);
    }
    return q;
}

} // namespace

QSqlQuery& UpdateQuery()
{
    Context& c = activeCtx();
    settleAhead(c);
    if (std::exchange(c.queryHoldsRows, false))
        *c.query = QSqlQuery(c.db);
    return *c.query;
}

QSqlQuery& OpenQuery(const QString& sql)
{
    activeCtx();
    const bool readsOnly = onlyReads(sql);
    if (!readsOnly)
        schemaMayChange(sql);
    return openQuery(sql, readsOnly);
}

int QueryInt(const QString& sql)
{
    QSqlQuery& q = OpenQuery(sql);
    const int value = q.next() ? q.value(0).toInt() : 0;
    CloseQuery();
    return value;
}

QSqlQuery& OpenCatalogQuery(const QString& sql)
{
    return openQuery(sql, true);
}

QSqlQuery& OpenQueryFmt(const QString& format, const QVariantList& args)
{
    return OpenQuery(FormatText(format, args));
}

void CloseQuery()
{
    activeCtx().query->finish();
}

QString StartVersion()
{
    return ctx().startVersion;
}

QString ReachedVersion()
{
    return ctx().reachedVersion;
}

void SetRunRange(const QString& startVersion, const QString& reachedVersion)
{
    Context& c = activeCtx();
    c.startVersion = startVersion;
    c.reachedVersion = reachedVersion;
}

bool IsVersionCrossed(int major)
{
    const Context& c = ctx();
    if (major < 0 || major > 255 || c.startVersion.isEmpty() || c.reachedVersion.isEmpty())
        return false;
    return VersionMajor(c.startVersion) < major && major <= VersionMajor(c.reachedVersion);
}

void SetSchemaVersion(const QString& version, bool writeRow)
{
    Context& c = activeCtx();
    if (writeRow)
        ExecuteStatement(QStringLiteral("insert into control (systemid, varname, VarValue) values ('SYS', 'SCHEMA_VERSION', %1) "
                                        "on conflict (systemid, varname) do update set VarValue = excluded.VarValue")
                             .arg(SqlLiteral(version)));
    LogLine(QStringLiteral("Обновление базы данных до %1 версии ...").arg(version));
    c.reachedVersion = version;
}

QString QuoteSqlText(const QString& text, bool doubleQuotes, bool collapseBlanks)
{
    const QChar quote = doubleQuotes ? QLatin1Char('"') : QLatin1Char('\'');
    QString out(text.size() + text.count(quote), Qt::Uninitialized);
    QChar* const start = out.data();
    QChar* to = start;
    for (const QChar ch : text) {
        if (ch == quote)
            *to++ = ch;
        const QChar put = ch == QLatin1Char('\n') || ch == QLatin1Char('\r') ? QLatin1Char(' ') : ch;
        if (collapseBlanks && put == QLatin1Char(' ') && to != start && to[-1] == QLatin1Char(' '))
            continue;
        *to++ = put;
    }
    out.truncate(to - start);
    return out;
}

QByteArray LoadResourceBytes(const QString& name)
{
    const bool open = ctx().active;
    if (open)
        if (const auto known = runResources().constFind(name); known != runResources().cend())
            return *known;
    const QByteArray bytes = resourceBytes(name);
    if (bytes.isNull())
        throw Exception(QStringLiteral("Resource %1 not found").arg(name));
    if (open)
        runResources().insert(name, bytes);
    return bytes;
}

QString LoadScriptResource(const QString& name)
{
    const QByteArray bytes = LoadResourceBytes(name);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return AnsiToUnicode(bytes);
}

namespace {

void loadResourceToBlobNow(const QString& resourceName, const QString& table, const QString& blobField,
                           const QString& keyField, const QVariant& keyValue, const QString& nameField);

} // namespace

void LoadResourceToBlob(const QString& resourceName, const QString& table, const QString& blobField,
                        const QString& keyField, const QVariant& keyValue, const QString& nameField)
{
    Context& c = activeCtx();
    const auto now = [=] { loadResourceToBlobNow(resourceName, table, blobField, keyField, keyValue, nameField); };
    if (!c.deferring()) {
        now();
        return;
    }
    // Kept, the bytes travel as a literal, the key as one the server types as
    // it types the parameter; a missing row fails the unit, and the resource
    // then loads on its own to raise as it raises.
    QByteArray bytes;
    try {
        bytes = LoadResourceBytes(resourceName);
    } catch (const Exception&) {
        now(); // what was kept runs first, then the resource is missed as before
        throw;
    }
    QString sql = QStringLiteral("update %1 set %2 = decode('%3', 'hex')")
                      .arg(SqlName(table), SqlName(blobField), QString::fromLatin1(bytes.toHex()));
    if (!nameField.isEmpty())
        sql += QStringLiteral(", %1 = %2").arg(SqlName(nameField), SqlLiteral(resourceName));
    sql += QStringLiteral(" where %1 = %2")
               .arg(SqlName(keyField), keyValue.isNull() ? QStringLiteral("null") : SqlLiteral(keyValue.toString()));
    c.kept.Block(sql + QStringLiteral(";\nif not found then\nraise exception 'row missing';\nend if;\n"), now, true);
    sendAheadWhenDue(c);
}

namespace {

void loadResourceToBlobNow(const QString& resourceName, const QString& table, const QString& blobField,
                           const QString& keyField, const QVariant& keyValue, const QString& nameField)
{
    Context& c = activeCtx();
    sendKept(c);
    const QByteArray bytes = LoadResourceBytes(resourceName);
    QString sql = QStringLiteral("update %1 set %2 = $1").arg(SqlName(table), SqlName(blobField));
    if (!nameField.isEmpty())
        sql += QStringLiteral(", %1 = $3").arg(SqlName(nameField));
    sql += QStringLiteral(" where %1 = $2").arg(SqlName(keyField));

    const QByteArray key = keyValue.toString().toUtf8();
    const QByteArray name = resourceName.toUtf8();
    const char* values[3] = {bytes.constData(), keyValue.isNull() ? nullptr : key.constData(), name.constData()};
    const int lengths[3] = {int(bytes.size()), int(key.size()), int(name.size())};
    const int formats[3] = {1, 0, 0};
    const Oid types[3] = {17 /* bytea */, 0, 0};
    const int count = nameField.isEmpty() ? 2 : 3;

    c.query->finish();
    PgResult r;
    const QByteArray text = sql.toUtf8();
    MaybeFailure f = guarded(c.conn, c.armed, [&]() -> MaybeFailure {
        r.reset(PQexecParams(c.conn, text.constData(), count, types, values, lengths, formats, 0));
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (succeeded(status))
            return std::nullopt;
        return failureOf(c.conn, r.get());
    });
    if (f)
        raiseStatementError(sql, *f);
    if (QByteArray(PQcmdTuples(r.get())).toLongLong() == 0)
        throw Exception(QStringLiteral("Не найдена запись для вставки ресурса <%1>").arg(resourceName));
}

} // namespace

void LoadResourceToBlobByKey(const QString& resourceName, const QString& table, const QString& blobField,
                             const QString& keyField, int keyValue, const QString& nameField)
{
    LoadResourceToBlob(resourceName, table, blobField, keyField, QVariant(keyValue), nameField);
}

namespace {

// Reads the catalog on the connection: on the update's own connection after
// the kept statements, a failure rolled back to the armed savepoint; on
// another one as it is.
PgResult readCatalog(const QSqlDatabase& connection, const QByteArray& sql, const QByteArray& parameter = {})
{
    PGconn* conn = PgConnectionOf(connection);
    if (!conn)
        throw Exception(QStringLiteral("Нет открытого соединения с базой данных."));
    const auto run = [&]() -> std::pair<PgResult, MaybeFailure> {
        if (parameter.isNull()) {
            PgResult r;
            MaybeFailure f = execRaw(conn, sql, &r);
            return {std::move(r), std::move(f)};
        }
        const char* values[1] = {parameter.constData()};
        PgResult r(PQexecParams(conn, sql.constData(), 1, nullptr, values, nullptr, nullptr, 0));
        if (r && PQresultStatus(r.get()) == PGRES_TUPLES_OK)
            return {std::move(r), std::nullopt};
        return {PgResult(), failureOf(conn, r.get())};
    };
    PgResult result;
    Context& c = ctx();
    const bool own = c.active && c.conn == conn;
    if (own)
        sendKept(c);
    const auto read = [&]() -> MaybeFailure {
        auto [r, f] = run();
        result = std::move(r);
        return f;
    };
    MaybeFailure f = own ? guardedRead(conn, c.armed, read) : read();
    if (f)
        raiseStatementError(QString::fromUtf8(sql), *f);
    return result;
}

const char kTablesOfTheSchemas[] = "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                   "where c.relkind in ('r', 'p') and n.nspname = any (current_schemas(false))";

// The statements ReadPreparedCatalog has prepared, and on which connection.
struct PreparedCatalogReads
{
    PGconn* conn = nullptr;
    QSet<QByteArray> names;
};

PreparedCatalogReads& preparedReads()
{
    static PreparedCatalogReads reads;
    return reads;
}

// The failure worded as the Qt driver words it for OpenCatalogQuery: the
// connection's message with the SQLSTATE behind it.
Failure driverWorded(PGconn* conn, const PGresult* r)
{
    Failure f = failureOf(conn, r);
    if (r && !f.sqlState.isEmpty())
        f.text = (QString::fromUtf8(PQerrorMessage(conn)) + QStringLiteral("(%1)").arg(f.sqlState)).trimmed();
    return f;
}

// Gives the borrowed connection back without the statements prepared on it,
// when it is idle; otherwise they stay, known, for the next run on it.
void releasePreparedCatalogReads(PGconn* conn)
{
    PreparedCatalogReads& reads = preparedReads();
    if (!conn || reads.conn != conn || reads.names.isEmpty() || PQstatus(conn) != CONNECTION_OK
        || PQtransactionStatus(conn) != PQTRANS_IDLE)
        return;
    QByteArray text;
    for (const QByteArray& name : std::as_const(reads.names))
        text += "DEALLOCATE " + name + ';';
    PQclear(PQexec(conn, text.constData()));
    reads.names.clear();
}

} // namespace

namespace {

// The rows of a result, each value as text (null when NULL).
TCatalogRows catalogRowsOf(const PGresult* result)
{
    TCatalogRows rows;
    const int rowCount = PQntuples(result);
    const int columns = PQnfields(result);
    rows.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        QStringList row;
        row.reserve(columns);
        for (int j = 0; j < columns; ++j)
            row << (PQgetisnull(result, i, j) ? QString() : QString::fromUtf8(PQgetvalue(result, i, j)));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Behind statements kept back, the catalog query runs a statement already
// prepared by its name, so that they may travel in front of it; nothing when
// it is not there to run (the session lost it).
std::optional<TCatalogRows> executeBehindKept(Context& c, const char* name, const QStringList& values)
{
    QStringList literals;
    for (const QString& value : values)
        literals << (value.isNull() ? QStringLiteral("NULL") : SqlLiteral(value));
    const QString arguments =
        literals.isEmpty() ? QString() : QLatin1Char('(') + literals.join(QStringLiteral(", ")) + QLatin1Char(')');
    const QByteArray sql = QStringLiteral("EXECUTE %1%2").arg(QString::fromLatin1(name), arguments).toUtf8();
    PgResult rows = rowsWithKeptInFront(c, sql);
    if (!rows) {
        sendKept(c);
        MaybeFailure f = guardedRead(c.conn, c.armed, [&]() -> MaybeFailure {
            rows.reset(PQexec(c.conn, sql.constData()));
            if (rows && PQresultStatus(rows.get()) == PGRES_TUPLES_OK)
                return std::nullopt;
            return driverWorded(c.conn, rows.get());
        });
        if (f && f->sqlState == QLatin1String("26000"))
            return std::nullopt;
        if (f)
            raise(*f);
    }
    return catalogRowsOf(rows.get());
}

} // namespace

TCatalogRows ReadPreparedCatalog(const char* name, const char* sql, const QStringList& values)
{
    Context& c = activeCtx();
    PreparedCatalogReads& reads = preparedReads();
    if (reads.conn != c.conn) {
        reads.conn = c.conn;
        reads.names.clear();
    }
    const QByteArray statement(name);
    if (!c.kept.IsEmpty() && reads.names.contains(statement)) {
        if (std::optional<TCatalogRows> rows = executeBehindKept(c, name, values))
            return std::move(*rows);
        reads.names.remove(statement);
    }
    sendKept(c);
    std::vector<QByteArray> bytes;
    std::vector<const char*> params;
    bytes.reserve(values.size());
    for (const QString& value : values) {
        bytes.push_back(value.toUtf8());
        params.push_back(value.isNull() ? nullptr : bytes.back().constData());
    }
    const int count = int(params.size());
    PgResult result;
    const auto read = [&]() -> MaybeFailure {
        if (!reads.names.contains(statement)) {
            PgResult prepared(PQprepare(c.conn, name, sql, count, nullptr));
            if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
                return driverWorded(c.conn, prepared.get());
            reads.names.insert(statement);
        }
        result.reset(PQexecPrepared(c.conn, name, count, params.data(), nullptr, nullptr, 0));
        if (result && PQresultStatus(result.get()) == PGRES_TUPLES_OK)
            return std::nullopt;
        return driverWorded(c.conn, result.get());
    };
    MaybeFailure f = guardedRead(c.conn, c.armed, read);
    // The session had it already (42P05) or has lost it (26000): once more,
    // knowing that.
    if (f && f->sqlState == QLatin1String("42P05"))
        reads.names.insert(statement);
    if (f && f->sqlState == QLatin1String("26000"))
        reads.names.remove(statement);
    if (f && (f->sqlState == QLatin1String("42P05") || f->sqlState == QLatin1String("26000")))
        f = guardedRead(c.conn, c.armed, read);
    if (f)
        raise(*f);
    return catalogRowsOf(result.get());
}

void GetTableNames(const QSqlDatabase& connection, QStringList& list)
{
    list.clear();
    const PgResult r = readCatalog(connection, QByteArray("select c.relname ") + kTablesOfTheSchemas + " order by 1");
    const int rows = PQntuples(r.get());
    for (int i = 0; i < rows; ++i)
        list << QString::fromUtf8(PQgetvalue(r.get(), i, 0));
}

namespace {

// The ranges of names (both ends included, in byte order) that hold every name
// equal to the plain ASCII name but for letter case: its letters in either
// case, and the two characters beyond ASCII that equal ASCII letters in any
// case, the Kelvin sign (k) and the long s (s). Nothing when the name has that
// many k and s that the ranges would not fit the query.
std::optional<QStringList> namesLike(const QString& name)
{
    constexpr qsizetype kRanges = 2 + kPlacesBeyondAscii;
    const auto places = placesBeyondAscii(name);
    if (!places)
        return std::nullopt;
    const QString upper = name.toUpper(), lower = name.toLower();
    QStringList ranges = asciiCaseRanges(name);
    for (const auto& [i, beyond] : *places)
        ranges << upper.left(i) + beyond << lower.left(i) + beyond + QString::fromUcs4(U"\U0010FFFF");
    while (ranges.size() < 2 * kRanges)
        ranges << QStringLiteral("b") << QStringLiteral("a"); // empty
    return ranges;
}

} // namespace

bool TableInSchemaList(const QSqlDatabase& connection, const QString& name)
{
    // The names are compared here as GetTableNames' list compares them; the
    // server only narrows the rows to those whose name may match. On the
    // update's connection a plain name is looked for in the ranges its index
    // reads at once; any other name among all the names of the schemas.
    QStringList names;
    const Context& c = ctx();
    const std::optional<QStringList> ranges =
        c.active && c.conn == PgConnectionOf(connection) && !name.isEmpty()
                && std::all_of(name.cbegin(), name.cend(), [](QChar ch) { return ch.unicode() < 0x80; })
            ? namesLike(name)
            : std::nullopt;
    if (ranges) {
        static const QByteArray sql = [] {
            QByteArray text = QByteArray("select c.relname ") + kTablesOfTheSchemas + " and (";
            for (int i = 1; i <= 12; i += 2)
                text += QByteArray(i > 1 ? " or " : "") + "c.relname >= $" + QByteArray::number(i)
                        + "::text collate \"C\" and c.relname <= $" + QByteArray::number(i + 1) + "::text collate \"C\"";
            return text + ')';
        }();
        for (const QStringList& row : ReadPreparedCatalog("zelt_tables_named", sql.constData(), *ranges))
            names << row.at(0);
    } else {
        const PgResult r =
            readCatalog(connection,
                        QByteArray("select c.relname ") + kTablesOfTheSchemas
                            + " and (lower(c.relname::text collate \"C\") = lower($1::text collate \"C\")"
                              " or c.relname::text || $1::text ~ '[^[:ascii:]]')",
                        name.toUtf8());
        for (int i = 0; i < PQntuples(r.get()); ++i)
            names << QString::fromUtf8(PQgetvalue(r.get(), i, 0));
    }
    return names.contains(name, Qt::CaseInsensitive);
}

TUpdateTextSink SetUpdateProtocolSink(TUpdateTextSink sink)
{
    TUpdateTextSink previous = std::move(ctx().protocol);
    ctx().protocol = std::move(sink);
    return previous;
}

void LogLine(const QString& text)
{
    Context& c = ctx();
    // Lines of a step begun behind a commit that failed are never shown: for
    // the database, the step never began.
    if (c.travellingFailure)
        return;
    if (c.travelling && !c.keeping)
        settleTravellingCommit(c);
    // A line written after a kept statement (or one sent ahead, or a travelling commit) is shown after it.
    if (c.keeping && (!c.kept.IsEmpty() || c.ahead || c.travelling)) {
        c.kept.Note([text] { LogLine(text); });
        return;
    }
    if (c.protocol)
        c.protocol(text);
}

void SetDeferredStatements(bool on)
{
    Context& c = activeCtx();
    c.keeping = on;
    // A travelling commit with nothing behind it goes on travelling.
    if (!on && (!c.kept.IsEmpty() || c.ahead))
        sendKept(c);
}

bool DeferredStatements()
{
    return ctx().keeping;
}

void FlushDeferredStatements()
{
    sendKept(activeCtx());
}

TExactStatements::TExactStatements()
    : m_active(UpdateContextActive())
{
    if (!m_active)
        return;
    Context& c = ctx();
    sendKept(c);
    ++c.exactScopes;
}

TExactStatements::~TExactStatements()
{
    if (m_active && ctx().exactScopes > 0)
        --ctx().exactScopes;
}

TProtocolLineKind ProtocolLineKind(const QString& line)
{
    auto startsWith = [&](const char* marker) {
        return line.startsWith(QString::fromUtf8(marker), Qt::CaseInsensitive);
    };
    if (startsWith("[Ошибка]") || startsWith("[error]"))
        return plkError;
    if (startsWith("[предупреждение]") || startsWith("[warning]"))
        return plkWarning;
    return plkOrdinary;
}

void ShowUpdateError(const QString& text)
{
    MsgBox(text, nullptr, MB_OK | MB_ICONSTOP);
}

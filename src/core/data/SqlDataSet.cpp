/*
 * Runs SQL on a PostgreSQL connection for a data set: reads a whole result into typed rows and
 * writes changed rows back with insert, update and delete. ReadRows passes its text through
 * RunQuery, maps the column types, then defines the fields and appends the rows. InternalPost and
 * InternalDelete ask UpdateTable for the target table and its key, which stay in m_table until
 * InternalClose, and build the row condition with KeyCondition. ScanSql serves SqlParamNames and
 * ToPositionalSql, which find named parameters and turn them into numbered ones. Failed statements
 * become ESqlError through SqlErrorOf.
 */
#include "core/data/SqlDataSet.h"

#include "core/text/Bcd.h"
#include "core/data/PgConnection.h"
#include "core/data/PgCopy.h"
#include "core/data/SqlTrace.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <map>

#include <libpq-fe.h>

namespace {

// Type OIDs that PostgreSQL fixes for its built-in types.
enum : int {
    OidBool = 16, OidBytea = 17, OidChar = 18, OidName = 19, OidInt8 = 20, OidInt2 = 21, OidInt4 = 23,
    OidRegproc = 24, OidText = 25, OidOid = 26, OidXid = 28, OidCid = 29, OidFloat4 = 700, OidFloat8 = 701,
    OidBpchar = 1042, OidVarchar = 1043, OidDate = 1082, OidTime = 1083, OidTimestamp = 1114,
    OidTimestampTz = 1184, OidTimeTz = 1266, OidNumeric = 1700, OidUuid = 2950,
    // The first OID that the server hands out to objects created after initdb.
    FirstNormalOid = 16384,
};

// Names of the types that extensions add (citext), per database: their OIDs are
// given out when the extension is created, so they are asked once per database.
QString ExtensionTypeName(const QSqlDatabase& db, int oid)
{
    static QMutex mutex;
    static std::map<QString, QHash<int, QString>> known;
    const QString key = db.hostName() + QLatin1Char('|') + QString::number(db.port()) + QLatin1Char('|')
        + db.databaseName();
    {
        const QMutexLocker lock(&mutex);
        const auto it = known.find(key);
        if (it != known.end() && it->second.contains(oid))
            return it->second.value(oid);
    }
    // The lock is not held while the server is asked, so two threads may ask for the same OID at
    // once; the later insert then replaces the earlier one.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select typname::text from pg_type where oid = $1"));
    q.addBindValue(oid);
    QString name;
    if (q.exec() && q.next())
        name = q.value(0).toString();
    const QMutexLocker lock(&mutex);
    known[key].insert(oid, name);
    return name;
}

// Fills the type, size and precision of def from the type OID and leaves its name and origin
// alone. For numeric, length is the number of digits and scale the digits after the point:
// numeric(12,2) gives precision 12 and size 2. A type not listed, text included, becomes ftMemo
// unless its name is citext.
void MapColumnType(TFieldDef& def, int oid, const QString& typeName, int length, int scale, bool enableBCD,
                   bool decimalsAsVariant)
{
    def.size = 0;
    def.precision = 0;
    switch (oid) {
    case OidBool: def.type = ftBoolean; break;
    case OidBytea: def.type = ftBlob; break;
    case OidChar: def.type = ftFixedChar; def.size = 1; break;
    case OidName: def.type = ftString; def.size = 63; break;
    case OidInt8: def.type = ftLargeint; break;
    case OidInt2: def.type = ftSmallint; break;
    case OidInt4: case OidOid: case OidRegproc: case OidXid: case OidCid: def.type = ftInteger; break;
    case OidFloat4: case OidFloat8: def.type = ftFloat; break;
    case OidBpchar: def.type = ftFixedChar; def.size = qMax(length, 0); break;
    case OidVarchar: def.type = ftString; def.size = qMax(length, 0); break;
    case OidDate: def.type = ftDate; break;
    case OidTime: case OidTimeTz: def.type = ftTime; break;
    case OidTimestamp: case OidTimestampTz: def.type = ftDateTime; break;
    case OidUuid: def.type = ftGuid; def.size = 38; break;
    case OidNumeric:
        // Nine digits fit a 32-bit integer; numeric(10,0) can hold 9999999999, above 2147483647,
        // and takes the other branch.
        if (scale == 0 && length > 0 && length < 10) {
            def.type = ftInteger;
        } else {
            def.type = decimalsAsVariant ? ftVariant : (enableBCD ? ftBCD : ftFloat);
            def.precision = qMax(length, 0);
            def.size = scale < 0 ? 4 : scale;
        }
        break;
    default:
        def.type = typeName == QLatin1String("citext") ? ftString : ftMemo;
        break;
    }
}

// Gives the local wall-clock time: rebuilding from date and time drops the source's zone and
// offset. On a machine at UTC+3, 09:00 UTC becomes 12:00. A value already in local time keeps its
// reading.
QDateTime LocalDateTime_SqlDataSet(const QDateTime& dt)
{
    if (!dt.isValid())
        return {};
    const QDateTime local = dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime();
    return QDateTime(local.date(), local.time());
}

// A value as the driver gives it, in the form the field holds.
QVariant FromDriver(const QVariant& v, TFieldType type)
{
    // SQL NULL is held as an invalid QVariant; KeyCondition relies on this when it tests isValid.
    if (!v.isValid() || v.isNull())
        return {};
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
        return QVariant(int(v.toLongLong()));
    case ftLargeint:
        return QVariant(v.toLongLong());
    case ftFloat: case ftCurrency:
        return QVariant(v.toDouble());
    // Exact numbers are held as text in the form TBcd writes, not as a double; a text that TBcd
    // cannot read is kept as it came.
    case ftBCD: case ftVariant: {
        const QString text = v.toString();
        bool ok = false;
        const TBcd bcd = TBcd::fromString(text, &ok);
        return ok ? bcd.toString() : text;
    }
    case ftBoolean:
        return QVariant(v.toBool());
    case ftDate: {
        const QDate d = v.toDate();
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ftTime: {
        const QTime t = v.toTime();
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case ftDateTime: {
        const QDateTime dt = LocalDateTime_SqlDataSet(v.toDateTime());
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ftBlob:
        return QVariant(v.toByteArray());
    default:
        return QVariant(v.toString());
    }
}

const QString kConnectionLost = QStringLiteral("Соединение с сервером базы данных потеряно");

// The session is gone: the server ended it (class 57P0x: an administrator, a
// shutdown, a crash), the connection broke (class 08), or the client library
// found the connection closed (it gives no SQLSTATE then, only its text).
bool SessionLost(const QString& sqlState, const QString& message)
{
    // Class 57 is not taken whole: 57014, a cancelled statement, leaves the session alive and must
    // not be reported as a lost connection.
    if (sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("57P01")
        || sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03"))
        return true;
    for (const char* text : {"server closed the connection", "no connection to the server",
                             "terminating connection", "connection to server was lost", "could not receive data",
                             "could not send data", "SSL connection has been closed", "connection pointer is NULL"})
        if (message.contains(QLatin1String(text), Qt::CaseInsensitive))
            return true;
    return false;
}

// What a statement's failure means when the driver gave no text: by the class
// of its SQLSTATE, else that it failed at all.
QString SqlStateMeaning(const QString& sqlState)
{
    static const struct {
        const char* prefix;
        const char* meaning;
    } kClasses[] = {
        {"23", "Нарушено ограничение целостности данных"},
        {"22", "Недопустимое значение в запросе"},
        {"25", "Недопустимое состояние транзакции"},
        {"40", "Транзакция отменена сервером (взаимная блокировка или конфликт сериализации)"},
        {"42", "Ошибка в тексте запроса или нет доступа к объекту"},
        {"53", "Серверу базы данных не хватает ресурсов"},
        {"55", "Объект базы данных в недопустимом состоянии (например, заблокирован)"},
        {"57", "Выполнение запроса прервано сервером"},
        {"XX", "Внутренняя ошибка сервера базы данных"},
    };
    for (const auto& c : kClasses)
        if (sqlState.startsWith(QLatin1String(c.prefix)))
            return QStringLiteral("%1 (код %2)").arg(QString::fromUtf8(c.meaning), sqlState);
    if (!sqlState.isEmpty())
        return QStringLiteral("Сервер базы данных отклонил запрос (код %1)").arg(sqlState);
    return QStringLiteral("Запрос к базе данных не выполнен, сервер не сообщил причину");
}

// The server's message without libpq's "ERROR:" prefix and the lines it adds.
QString ServerMessage(const QString& databaseText)
{
    QString s = databaseText.trimmed();
    for (const char* prefix : {"ERROR:", "FATAL:", "PANIC:", "ОШИБКА:", "ВАЖНО:"}) {
        const QString p = QString::fromUtf8(prefix);
        if (s.startsWith(p)) {
            s = s.mid(p.size()).trimmed();
            break;
        }
    }
    // Each marker begins with a line break, so the same word inside the message's own line is
    // kept. Every cut shortens s, so whatever the order of the markers, the text ends before the
    // earliest one.
    for (const char* tail : {"\nDETAIL:", "\nHINT:", "\nCONTEXT:", "\nLINE ", "\nQUERY:", "\nПОДРОБНОСТИ:",
                             "\nПОДСКАЗКА:", "\nКОНТЕКСТ:", "\nСТРОКА "}) {
        const qsizetype at = s.indexOf(QString::fromUtf8(tail));
        if (at >= 0)
            s = s.left(at);
    }
    s = s.trimmed();
    // QtSql appends "(SQLSTATE)", "()" when there is none.
    static const QRegularExpression state(QStringLiteral("\\s*\\(([0-9A-Z]{5})?\\)$"));
    s.remove(state);
    return s.trimmed();
}

// --- SQL text scanner ----------------------------------------------------

bool IsIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool IsIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Where the literal or quoted name that opens at `open` ends: just past its
// closing quote (a doubled quote stands for one), or the text's end.
// backslashEscapes: a backslash takes the next character as it is.
qsizetype QuotedEnd(const QString& sql, qsizetype open, bool backslashEscapes)
{
    const QChar quote = sql.at(open);
    const qsizetype n = sql.size();
    qsizetype j = open + 1;
    while (j < n) {
        const QChar d = sql.at(j);
        // Must come before the quote test, or the quote in E'a\'b' would end the literal. A
        // backslash at the very end puts j past n, and the final return still gives n.
        if (backslashEscapes && d == QLatin1Char('\\')) {
            j += 2;
        } else if (d != quote) {
            ++j;
        } else if (j + 1 < n && sql.at(j + 1) == quote) {
            j += 2;
        } else {
            return j + 1;
        }
    }
    return n;
}

// Walks an SQL text and hands each piece to the callbacks: text to copy (literals,
// names and code), placeholders (a parameter name, or "?" for a question mark),
// and comments.
template <class Copy, class Placeholder, class Comment>
void ScanSql(const QString& sql, bool questionMarks, Copy copy, Placeholder placeholder, Comment comment)
{
    // Pieces come in the order of the text, so ToPositionalSql can rebuild the statement by
    // appending. Quoted text, comments and dollar bodies are taken whole, which keeps a colon
    // inside them from being read as a parameter.
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Looking past the end gives a null character, which equals none of those looked for, so
    // lookahead needs no bounds checks.
    auto at = [&](qsizetype k) { return k < n ? sql.at(k) : QChar(); };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // E'...' takes backslash escapes.
            const bool escapes = c == QLatin1Char('\'') && i > 0
                && (sql.at(i - 1) == QLatin1Char('E') || sql.at(i - 1) == QLatin1Char('e'))
                && (i < 2 || !IsIdentChar(sql.at(i - 2)));
            const qsizetype j = QuotedEnd(sql, i, escapes);
            copy(sql.mid(i, j - i));
            i = j;
        } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            comment(sql.mid(i, j - i));
            i = j;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            int depth = 1;
            qsizetype j = i + 2;
            while (j < n && depth > 0) {
                if (sql.at(j) == QLatin1Char('/') && at(j + 1) == QLatin1Char('*')) {
                    ++depth;
                    j += 2;
                } else if (sql.at(j) == QLatin1Char('*') && at(j + 1) == QLatin1Char('/')) {
                    --depth;
                    j += 2;
                } else {
                    ++j;
                }
            }
            comment(sql.mid(i, j - i));
            i = j;
        } else if (c == QLatin1Char('$') && (i == 0 || !IsIdentChar(sql.at(i - 1)))
                   && (at(i + 1) == QLatin1Char('$') || IsIdentStart(at(i + 1)))) {
            // A dollar-quoted body: $$...$$ or $tag$...$tag$.
            qsizetype j = i + 1;
            while (j < n && IsIdentChar(sql.at(j)) && sql.at(j) != QLatin1Char('$'))
                ++j;
            // Without a second dollar this is no tag, and the piece is copied as code. A "$1" does
            // not get this far: its digit fails the test above.
            if (at(j) != QLatin1Char('$')) {
                copy(sql.mid(i, j - i));
                i = j;
                continue;
            }
            const QString tag = sql.mid(i, j - i + 1);
            // The tag holds both dollars, as in "$fn$", so a bare "$$" inside the body does not
            // close it. An unclosed body runs to the end of the text.
            const qsizetype close = sql.indexOf(tag, j + 1);
            const qsizetype end = close < 0 ? n : close + tag.size();
            copy(sql.mid(i, end - i));
            i = end;
        } else if (c == QLatin1Char(':')) {
            if (at(i + 1) == QLatin1Char(':')) {
                // A cast is taken as a pair; otherwise the second colon in "x::date" would start a
                // parameter named date.
                copy(QStringLiteral("::"));
                i += 2;
            } else if (IsIdentStart(at(i + 1))) {
                qsizetype j = i + 1;
                while (j < n && IsIdentChar(sql.at(j)))
                    ++j;
                placeholder(sql.mid(i + 1, j - i - 1));
                i = j;
            } else {
                copy(QString(c));
                ++i;
            }
        } else if (c == QLatin1Char('?') && questionMarks) {
            placeholder(QStringLiteral("?"));
            ++i;
        } else {
            // The first character is taken whatever it is, so the walk moves on even at a lone "-"
            // or "/", or at a "?" when questionMarks is off.
            qsizetype j = i + 1;
            while (j < n) {
                const QChar d = sql.at(j);
                if (d == QLatin1Char('\'') || d == QLatin1Char('"') || d == QLatin1Char('-') || d == QLatin1Char('/')
                    || d == QLatin1Char('$') || d == QLatin1Char(':') || d == QLatin1Char('?'))
                    break;
                ++j;
            }
            copy(sql.mid(i, j - i));
            i = j;
        }
    }
}

} // namespace

// --- errors and parameters -------------------------------------------------

ESqlError::ESqlError(QString message, QString sqlState, QString statement)
    : EDatabaseError(std::move(message))
    , m_sqlState(std::move(sqlState))
    , m_statement(std::move(statement))
{
}

// Takes the server's text first, then the driver's, and falls back to the meaning of the code only
// when both are empty. A lost session is tested before that fallback, so it gets its own wording
// even without any text.
ESqlError SqlErrorOf(const QSqlError& error, const QString& statement)
{
    const QString sqlState = error.nativeErrorCode();
    QString message = ServerMessage(error.databaseText());
    if (message.isEmpty())
        message = error.text().trimmed();
    if (SessionLost(sqlState, message))
        message = message.isEmpty() ? kConnectionLost : kConnectionLost + QStringLiteral(": ") + message;
    else if (message.isEmpty())
        message = SqlStateMeaning(sqlState);
    return ESqlError(message, sqlState, statement);
}

// Covers failures that leave nothing useful in lastError: with no error recorded, or one without
// text and code, a closed connection or a libpq status other than CONNECTION_OK is reported as a
// lost connection. Everything else goes to the overload above.
ESqlError SqlErrorOf(const QSqlDatabase& connection, const QString& statement)
{
    const QSqlError error = connection.lastError();
    const bool silent = error.type() == QSqlError::NoError
                        || (error.text().trimmed().isEmpty() && error.nativeErrorCode().isEmpty());
    pg_conn* conn = PgConnectionOf(connection);
    if (silent && (!connection.isOpen() || (conn && PQstatus(conn) != CONNECTION_OK)))
        return ESqlError(kConnectionLost, QString(), statement);
    return SqlErrorOf(error, statement);
}

TParam* TParams::FindParam(const QString& name)
{
    for (TParam& p : m_items)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const TParam* TParams::FindParam(const QString& name) const
{
    return const_cast<TParams*>(this)->FindParam(name);
}

TParam& TParams::ParamByName(const QString& name)
{
    TParam* p = FindParam(name);
    if (!p)
        throw EDatabaseError(QStringLiteral("Параметр '%1' не найден").arg(name));
    return *p;
}

const TParam& TParams::ParamByName(const QString& name) const
{
    return const_cast<TParams*>(this)->ParamByName(name);
}

// Returns the existing parameter with its value when the name is already there in any case, so
// adding twice makes no duplicate. The reference points into m_items and lasts only until the
// vector grows or is replaced.
TParam& TParams::Add(const QString& name)
{
    if (TParam* p = FindParam(name))
        return *p;
    TParam p;
    p.Name = name;
    m_items.push_back(p);
    return m_items.back();
}

// Builds the new list aside, as FindParam must still see the old one. Kept values follow the name,
// not the position, and take the spelling of the new list; parameters absent from names disappear.
void TParams::Assign(const QStringList& names, bool keepValues)
{
    std::vector<TParam> items;
    for (const QString& name : names) {
        const TParam* old = keepValues ? FindParam(name) : nullptr;
        TParam p = old ? *old : TParam();
        p.Name = name;
        items.push_back(p);
    }
    m_items = std::move(items);
}

QStringList SqlParamNames(const QString& sql)
{
    QStringList names;
    ScanSql(
        sql, false, [](const QString&) {},
        [&](const QString& name) {
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
        },
        [](const QString&) {});
    return names;
}

// Named parameters that differ only in case share a number, while each question mark gets its own.
// With questionMarks on, "a = :x or b = :X or c = ?" becomes "a = $1 or b = $1 or c = $2", and
// binds holds x and "?"; values have to be supplied in the order of binds.
TPositionalSql ToPositionalSql(const QString& sql, bool questionMarks)
{
    TPositionalSql out;
    out.text.reserve(sql.size());
    ScanSql(
        sql, questionMarks, [&](const QString& piece) { out.text += piece; },
        [&](const QString& name) {
            qsizetype number = -1;
            if (name != QLatin1String("?")) {
                for (qsizetype k = 0; k < out.binds.size(); ++k)
                    if (out.binds[k].compare(name, Qt::CaseInsensitive) == 0)
                        number = k;
            }
            if (number < 0) {
                out.binds << name;
                number = out.binds.size() - 1;
            }
            out.text += QLatin1Char('$') + QString::number(number + 1);
        },
        [&](const QString& text) {
            // Comments go; a line comment keeps its line break, a block comment
            // leaves a blank so that the words around it stay apart.
            if (!text.startsWith(QLatin1String("--")))
                out.text += QLatin1Char(' ');
        });
    return out;
}

// --- TSqlDataSet -------------------------------------------------------------

struct TSqlDataSet::TTableInfo
{
    QString sqlName;                 // as the server prints it, quoted where needed
    QString relName;                 // the bare name, as columns report their table
    QHash<QString, QString> columns; // upper-case name -> column name
    QStringList keys;                // key columns in key order
};

TSqlDataSet::TSqlDataSet() = default;

TSqlDataSet::TSqlDataSet(const QSqlDatabase& connection)
    : m_connection(connection)
{
}

TSqlDataSet::~TSqlDataSet() = default;

void TSqlDataSet::CheckConnection() const
{
    if (!m_connection.isValid() || !m_connection.isOpen())
        throw EDatabaseError(QStringLiteral("Нет соединения с базой данных"));
}

// Doubles inner quotes, so a"b comes out as "a""b". Quoting also fixes the case of the name, hence
// the argument must be the column's exact spelling, as UpdateTable reads it from the server.
QString TSqlDataSet::QuoteIdent(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QVariant TSqlDataSet::ZeroIfNullValue(TFieldType type)
{
    switch (type) {
    case ftString: case ftFmtMemo: case ftFixedChar: case ftWideString:
        return QString(QLatin1String(""));
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
    case ftLargeint:
        return QVariant(0);
    default:
        return {};
    }
}

QString TSqlDataSet::TrimRight(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).unicode() <= 0x20)
        --n;
    return n == text.size() ? text : text.left(n);
}

QString TSqlDataSet::TrimBoth(const QString& text)
{
    const QString right = TrimRight(text);
    qsizetype start = 0;
    while (start < right.size() && right.at(start).unicode() <= 0x20)
        ++start;
    return start == 0 ? right : right.mid(start);
}

// Turns a field value into what is bound for the server. Dates and times go as ISO text, without a
// zone and down to milliseconds, a QDateTime first being brought to local time; invalid ones go as
// NULL.
QVariant TSqlDataSet::BindValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = LocalDateTime_SqlDataSet(value.toDateTime());
        return dt.isValid() ? QVariant(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))) : QVariant();
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        return t.isValid() ? QVariant(t.toString(QStringLiteral("HH:mm:ss.zzz"))) : QVariant();
    }
    case QMetaType::QString:
        // Qt's null string would go to the server as NULL: an empty text stays a text.
        return value.toString().isNull() ? QVariant(QString(QLatin1String(""))) : value;
    case QMetaType::QByteArray:
        return value.toByteArray().isNull() ? QVariant(QByteArray("")) : value;
    default:
        if (value.metaType() == QMetaType::fromType<TBcd>())
            return value.value<TBcd>().toString();
        return value;
    }
}

void TSqlDataSet::RunQuery(QSqlQuery& query, const QString& sql, const QVector<QVariant>& binds) const
{
    CheckConnection();
    // The whole result is taken at once (not forward-only), so that the driver can
    // tell each column's table and further statements may run before it is read.
    query.setForwardOnly(false);
    // Makes the driver hand numerics over as text; as doubles they could lose digits before
    // FromDriver builds a TBcd.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = false;
    // A connection in COPY mode takes no other statement, so this call comes before anything is
    // sent.
    AwaitPgCopyInFlight();
    SqlTraceWillExecute(m_connection);
    // Without values the text goes to the server as it stands and may hold several statements;
    // PostgreSQL prepares only a single one. With values, binds[0] goes to $1, binds[1] to $2 and
    // so on.
    if (binds.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (const QVariant& v : binds)
                query.addBindValue(BindValue(v));
            ok = query.exec();
        }
    }
    // Runs on failure as well, before the throw, so a failed statement is also reported to the
    // trace.
    SqlTraceExecuteComplete(m_connection, sql, ok ? QSqlError() : query.lastError(), ok ? &query : nullptr);
    if (!ok)
        throw SqlErrorOf(query.lastError(), sql);
}

void TSqlDataSet::ReadRows(const QString& sql, const QVector<QVariant>& binds)
{
    QSqlQuery q(m_connection);
    RunQuery(q, sql, binds);
    // The statement has already run here: an update without "returning" has been carried out and
    // still raises this error.
    if (!q.isSelect())
        throw EDatabaseError(QStringLiteral("Запрос не вернул набора данных"));
    const QSqlRecord record = q.record();
    const int count = record.count();
    std::vector<TFieldDef> defs(static_cast<size_t>(count));
    std::vector<int> oids(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const QSqlField f = record.field(i);
        defs[size_t(i)].name = f.name();
        defs[size_t(i)].origin = f.tableName();
        oids[size_t(i)] = f.typeID();
    }
    std::vector<QVector<QVariant>> rows;
    if (q.size() > 0)
        rows.reserve(size_t(q.size()));
    // Extension types are read as text whatever field type they become.
    std::vector<TFieldType> readTypes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The probe maps with an empty type name, because asking for the name of an extension type
        // needs another statement, which waits until this result is finished. Such a column is
        // read as ftMemo, in the same text form that ftString would get.
        TFieldDef probe;
        MapColumnType(probe, oids[size_t(i)], QString(), record.field(i).length(), record.field(i).precision(),
                      m_enableBCD, m_decimalsAsVariant);
        readTypes[size_t(i)] = probe.type;
    }
    while (q.next()) {
        QVector<QVariant> values(count);
        for (int i = 0; i < count; ++i)
            if (!q.isNull(i))
                values[i] = FromDriver(q.value(i), readTypes[size_t(i)]);
        rows.push_back(std::move(values));
    }
    q.finish();
    for (int i = 0; i < count; ++i) {
        const int oid = oids[size_t(i)];
        const QString typeName = oid >= FirstNormalOid ? ExtensionTypeName(m_connection, oid) : QString();
        MapColumnType(defs[size_t(i)], oid, typeName, record.field(i).length(), record.field(i).precision(),
                      m_enableBCD, m_decimalsAsVariant);
    }
    // Fields are defined before any row is appended; the values of a row stand in the order of
    // defs.
    DefineFields(defs);
    for (auto& values : rows)
        AppendRow(std::move(values));
}

int TSqlDataSet::ExecuteStatement(const QString& sql, const QVector<QVariant>& binds)
{
    QSqlQuery q(m_connection);
    RunQuery(q, sql, binds);
    // Read before the loop below moves on, so for a text of several statements the count is that
    // of the first.
    const int rows = q.numRowsAffected();
    // A text of several statements gives one result each; the server stops at the
    // first that fails, and that failure must not pass unseen.
    while (q.nextResult()) {
    }
    const QSqlError error = q.lastError();
    if (error.type() != QSqlError::NoError && !error.nativeErrorCode().isEmpty())
        throw SqlErrorOf(error, sql);
    return rows;
}

void TSqlDataSet::InternalClose()
{
    m_table.reset();
}

// Finds the target table, its columns and its key on the first write and keeps them. m_table is
// set only at the end, so after a failed lookup the next call tries again. The reference lasts
// until InternalClose.
const TSqlDataSet::TTableInfo& TSqlDataSet::UpdateTable()
{
    if (m_table)
        return *m_table;
    const QString name = UpdateTableName();
    if (name.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Не определена таблица, в которую записываются изменения"));
    QSqlQuery q(m_connection);
    // The key comes from a unique index without a predicate or expressions, the primary key before
    // others and then the lowest index OID. to_regclass gives NULL for an unknown name, so the
    // query returns no rows and sqlName stays empty.
    RunQuery(q,
             QStringLiteral(
                 "select c.oid::regclass::text, c.relname::text, a.attname::text,"
                 " array_position(k.indkey::int2[], a.attnum)"
                 " from pg_class c"
                 " join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped"
                 " left join lateral (select i.indkey from pg_index i"
                 "   where i.indrelid = c.oid and i.indisunique and i.indpred is null and i.indexprs is null"
                 "   order by i.indisprimary desc, i.indexrelid limit 1) k on true"
                 " where c.oid = to_regclass($1)"
                 " order by a.attnum"),
             {name});
    auto info = std::make_unique<TTableInfo>();
    std::map<int, QString> keys;
    while (q.next()) {
        info->sqlName = q.value(0).toString();
        info->relName = q.value(1).toString();
        const QString column = q.value(2).toString();
        info->columns.insert(column.toUpper(), column);
        // Rows come in column order, but the map sorts by position in the index: for a table (a,
        // b) with a key on (b, a), keys becomes b, a.
        if (!q.isNull(3))
            keys[q.value(3).toInt()] = column;
    }
    if (info->sqlName.isEmpty())
        throw EDatabaseError(QStringLiteral("Таблица «%1» не найдена").arg(name));
    for (const auto& k : keys)
        info->keys << k.second;
    // Without a suitable index, as for a view, the columns that DeclaredKeyColumns names serve as
    // the key; they are matched without regard to case, and names the table lacks are skipped.
    if (info->keys.isEmpty())
        for (const QString& column : DeclaredKeyColumns())
            if (info->columns.contains(column.trimmed().toUpper()))
                info->keys << info->columns.value(column.trimmed().toUpper());
    if (info->keys.isEmpty())
        throw EDatabaseError(QStringLiteral("У таблицы «%1» нет ключа, по которому записываются изменения")
                                 .arg(info->sqlName));
    m_table = std::move(info);
    return *m_table;
}

// For a field whose name in the query differs from its column, as in "select name as client_name".
// Fields not set here go by their own name in ColumnOf.
void TSqlDataSet::SetFieldColumn(const QString& fieldName, const QString& column)
{
    m_fieldColumns.insert(fieldName.toUpper(), column);
}

QString TSqlDataSet::ColumnOf(const TField& field) const
{
    return m_fieldColumns.value(field.FieldName().toUpper(), field.FieldName());
}

// Decides whether a field is written to the table. A computed column has no origin and fails, as
// does a column with another table's origin. The name in m_writtenThroughView is accepted as a
// second origin, since PostgreSQL reports the columns of a view under the view and not under the
// table behind it.
bool TSqlDataSet::BelongsToTable(const TTableInfo& table, const TField& field) const
{
    const bool ownOrigin = field.Origin() == table.relName
                           || (!m_writtenThroughView.isEmpty()
                               && field.Origin().compare(m_writtenThroughView, Qt::CaseInsensitive) == 0);
    return !field.Origin().isEmpty() && ownOrigin && table.columns.contains(ColumnOf(field).toUpper());
}

// Gives one value per key column, in key order. A key column without a field of this table leaves
// a null in its place, where KeyCondition would raise an error.
QVector<QVariant> TSqlDataSet::KeyValues(const TTableInfo& table, const QVector<QVariant>& values) const
{
    QVector<QVariant> keys;
    for (const QString& column : table.keys) {
        const TField* f = FindField(column);
        keys << ((f && BelongsToTable(table, *f)) ? values.value(f->Index()) : QVariant());
    }
    return keys;
}

// Appends to the values already in binds and numbers from there: after two assignments a single
// key column becomes $3. Callers must therefore add their own values first.
QString TSqlDataSet::KeyCondition(const TTableInfo& table, const QVector<QVariant>& values,
                                  QVector<QVariant>& binds) const
{
    QStringList parts;
    for (const QString& column : table.keys) {
        // The field is sought by the column's own name, so a key column has to keep that name in
        // the query.
        const TField* f = FindField(column);
        if (!f || !BelongsToTable(table, *f))
            throw EDatabaseError(QStringLiteral("Ключевого поля «%1» таблицы «%2» нет в наборе данных")
                                     .arg(column, table.sqlName));
        const QVariant& v = values.value(f->Index());
        // "= NULL" is never true in SQL, so a null key value needs its own form and binds nothing.
        if (!v.isValid()) {
            parts << QuoteIdent(column) + QStringLiteral(" is null");
        } else {
            binds << v;
            parts << QuoteIdent(column) + QStringLiteral(" = $") + QString::number(binds.size());
        }
    }
    return parts.join(QStringLiteral(" and "));
}

// Copies the row the query stands on into change.values, matching by field name. With
// onlyTableFields, a field from another table that happens to share a column's name keeps its
// value; this needs m_table to be set, or nothing is copied.
void TSqlDataSet::MergeRow(const QSqlQuery& query, TRowChange& change, bool onlyTableFields) const
{
    const QSqlRecord record = query.record();
    for (int j = 0; j < record.count(); ++j) {
        const TField* f = FindField(record.fieldName(j));
        if (!f || (onlyTableFields && !(m_table && BelongsToTable(*m_table, *f))))
            continue;
        change.values[f->Index()] = query.isNull(j) ? QVariant() : FromDriver(query.value(j), f->DataType());
    }
}

void TSqlDataSet::InternalPost(TRowChange& change)
{
    // A row edited and posted unchanged (a BLOB read in edit state) writes
    // nothing, so it needs no table: a query over a join or a union reads so too.
    if (!change.inserting && !change.changed.contains(true))
        return;
    const TTableInfo& table = UpdateTable();
    QVector<QVariant> binds;
    QStringList columns;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField& f = Fields(i);
        // Unchanged fields are left out, so on insert the server's defaults apply to them. Changed
        // fields that are not the table's own are passed over.
        if (!change.changed.value(i) || !BelongsToTable(table, f))
            continue;
        columns << QuoteIdent(table.columns.value(ColumnOf(f).toUpper()));
        binds << change.values.value(i);
    }
    QSqlQuery q(m_connection);
    if (change.inserting) {
        QString sql;
        if (columns.isEmpty()) {
            sql = QStringLiteral("insert into %1 default values returning *").arg(table.sqlName);
        } else {
            QStringList placeholders;
            for (int k = 1; k <= binds.size(); ++k)
                placeholders << QLatin1Char('$') + QString::number(k);
            sql = QStringLiteral("insert into %1 (%2) values (%3) returning *")
                      .arg(table.sqlName, columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
        }
        RunQuery(q, sql, binds);
        // The returned row brings back what the server filled in, such as defaults and values set
        // by triggers.
        if (q.next())
            MergeRow(q, change, true);
    } else {
        // None of the changed fields belongs to the table: nothing is written and AfterRowWritten
        // is not called.
        if (columns.isEmpty())
            return;
        QStringList sets;
        for (int k = 0; k < columns.size(); ++k)
            sets << columns[k] + QStringLiteral(" = $") + QString::number(k + 1);
        // The old values find the row even when a key column itself was changed. The values to set
        // are already in binds, so with two of them the text reads: set "a" = $1, "b" = $2 where
        // "id" = $3.
        const QString where = KeyCondition(table, change.oldValues, binds);
        const QString sql = QStringLiteral("update %1 set %2 where %3 returning *")
                                .arg(table.sqlName, sets.join(QStringLiteral(", ")), where);
        RunQuery(q, sql, binds);
        if (!q.next())
            throw EDatabaseError(
                QStringLiteral("Строка для изменения не найдена: возможно, её изменил или удалил другой пользователь"));
        MergeRow(q, change, true);
    }
    q.finish();
    // Merging came first, so the key passed on includes one the server has just generated, such as
    // an id from a sequence.
    AfterRowWritten(change, KeyValues(table, change.values));
}

// Does nothing here. InternalPost calls it after its insert or update has run and the returned row
// is merged, but not for a post that writes nothing; InternalDelete does not call it.
void TSqlDataSet::AfterRowWritten(TRowChange&, const QVector<QVariant>&)
{
}

void TSqlDataSet::InternalDelete(const QVector<QVariant>& values)
{
    const TTableInfo& table = UpdateTable();
    QVector<QVariant> binds;
    // Has to be built before the call below and not inside it: KeyCondition fills binds, and C++
    // does not fix the order in which the arguments of one call are evaluated.
    const QString where = KeyCondition(table, values, binds);
    const int rows = ExecuteStatement(QStringLiteral("delete from %1 where %2").arg(table.sqlName, where), binds);
    if (rows == 0)
        throw EDatabaseError(
            QStringLiteral("Строка для удаления не найдена: возможно, её удалил другой пользователь"));
}

/*
 * Runs a query's SQL text with named parameters and serves its rows through typed readers. The
 * text setters, the filter setters and the parameter switch all end in RebuildParams, so the
 * parameter list follows the text that opening will run. Opening goes from SetActive through
 * InternalOpen to Prepare, which turns names into positional binds, and on to the base class,
 * which reads the rows. AfterRowWritten refreshes a row once it has been saved. Logging and the
 * wait cursor depend on per-thread switches, while the cursor handler is shared by the threads.
 * VarToSQL stands apart and writes a value as literal text.
 */
#include "core/data/KVBADOQuery.h"

#include "core/text/Bcd.h"
#include "core/log/LogUtil.h"
#include "core/text/StrUtils.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSqlQuery>

#include <atomic>

namespace {

thread_local bool t_sqlLogging = false;
thread_local QString t_sqlLogFileName;
thread_local bool t_waitCursor = false;
// Shared by the threads, unlike the switches above, hence the atomic: one thread may install a
// handler while another opens a query.
std::atomic<TKVBADOQuery::TWaitCursorHandler> g_waitCursorHandler{nullptr};

// Shows the wait cursor for the lifetime of the object when asked to.
class WaitCursor
{
public:
    // The handler is read once and kept, so the destructor calls the same function as the
    // constructor even if SetWaitCursorHandler replaces it in between. Each show is thus paired
    // with its hide, also when opening throws.
    explicit WaitCursor(bool show)
        : m_handler(show ? g_waitCursorHandler.load() : nullptr)
    {
        if (m_handler)
            m_handler(true);
    }
    ~WaitCursor()
    {
        if (m_handler)
            m_handler(false);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    TKVBADOQuery::TWaitCursorHandler m_handler;
};

// Has to stay in upper case, because EffectiveSQL looks for it in an upper-cased copy of the line.
const QString FilterMarker = QStringLiteral("SQLFILTERS");

} // namespace

struct TKVBADOQuery::Private
{
    // QPointer turns null when the label is destroyed, so the query does not own the label and may
    // outlive it.
    QPointer<QObject> recCntLabel;
};

TKVBADOQuery::TKVBADOQuery()
    : d(std::make_unique<Private>())
{
    SetTrimStringFields(true);
    SetEmptyStringAsNull(true);
}

TKVBADOQuery::TKVBADOQuery(const QSqlDatabase& connection)
    : TKVBADOQuery()
{
    SetConnection(connection);
}

TKVBADOQuery::~TKVBADOQuery() = default;

void TKVBADOQuery::SetSQL(const QStringList& lines)
{
    // An open query is closed first, so that rows of the old text are never held beside the new
    // text and its parameters.
    if (Active())
        Close();
    m_sql = lines;
    RebuildParams(false);
}

void TKVBADOQuery::SetSQLText(const QString& text)
{
    QString t = text;
    // Without this each line of a Windows text would keep a trailing carriage return after the
    // split.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    SetSQL(t.split(QLatin1Char('\n')));
}

void TKVBADOQuery::SetParamCheck(bool on)
{
    m_paramCheck = on;
    RebuildParams(true);
}

void TKVBADOQuery::SetSQLGlobalFilter(const QString& condition)
{
    m_sqlGlobalFilter = condition;
    RebuildParams(true);
}

void TKVBADOQuery::SetSQLFilters(const QStringList& conditions)
{
    m_sqlFilters = conditions;
    RebuildParams(true);
}

void TKVBADOQuery::SetSQLFiltered(bool on)
{
    m_sqlFiltered = on;
    RebuildParams(true);
}

// Names come from EffectiveSQL, so a parameter that occurs only in a filter condition exists only
// while SQLFiltered is on. With ParamCheck off the list is emptied even when keepValues is true,
// so switching it off and on again loses the values.
void TKVBADOQuery::RebuildParams(bool keepValues)
{
    if (!m_paramCheck) {
        m_params.Clear();
        return;
    }
    m_params.Assign(SqlParamNames(EffectiveSQL()), keepValues);
}

QObject* TKVBADOQuery::RecCntLabel() const
{
    return d->recCntLabel.data();
}

void TKVBADOQuery::SetRecCntLabel(QObject* label)
{
    d->recCntLabel = label;
    if (label && !Active())
        label->setProperty("text", QString());
}

// Works on a copy of m_sql, so conditions do not pile up over repeated openings. With the global
// filter "b=2" and one filter "c=3", the line "where a=1 --SQLFILTERS" becomes "where a=1  AND
// (b=2) AND (c=3)  -- SQLFILTERS". Each condition starts with AND, so the text before the marker
// must already hold a where clause with a condition. If no line carries the marker, the conditions
// are left out without an error.
QString TKVBADOQuery::EffectiveSQL() const
{
    if (!m_sqlFiltered)
        return SQLText();
    QString conditions;
    if (!m_sqlGlobalFilter.trimmed().isEmpty())
        conditions += QStringLiteral(" AND (") + m_sqlGlobalFilter + QLatin1Char(')');
    for (const QString& line : m_sqlFilters)
        if (!line.trimmed().isEmpty())
            conditions += QStringLiteral(" AND (") + line + QLatin1Char(')');
    QStringList lines = m_sql;
    for (QString& line : lines) {
        const qsizetype marker = line.toUpper().indexOf(FilterMarker);
        if (marker < 0 || !line.contains(QLatin1String("--")))
            continue;
        // The code before the comment stays: only the comment carries the conditions.
        qsizetype dash = line.lastIndexOf(QLatin1String("--"), marker);
        // The nearest "--" before the marker starts the comment: in "x = '--' -- SQLFILTERS" the
        // quoted dashes stay in the code. The first "--" of the line is taken only when none
        // stands before the marker.
        if (dash < 0)
            dash = line.indexOf(QLatin1String("--"));
        line = line.left(dash) + conditions + QStringLiteral("  -- ") + FilterMarker;
        break;
    }
    return lines.join(QLatin1Char('\n'));
}

// Binds receives one value for each entry of positional.binds, in that order, which has to match
// the order of the placeholders in the text. A text without parameters is passed on exactly as
// written.
void TKVBADOQuery::Prepare(const QString& text, QString& sql, QVector<QVariant>& binds) const
{
    sql = text;
    binds.clear();
    if (!m_paramCheck)
        return;
    const TPositionalSql positional = ToPositionalSql(text);
    if (positional.binds.isEmpty())
        return;
    sql = positional.text;
    for (const QString& name : positional.binds)
        binds << m_params.ParamByName(name).Value;
}

// The statement is logged before it runs, so the log holds it even when opening fails; the error
// is then logged and passed on to the caller. The label is set after the base class has finished,
// because RecordCount needs the rows.
void TKVBADOQuery::SetActive(bool active)
{
    if (active == Active())
        return;
    const WaitCursor cursor(active && t_waitCursor);
    try {
        if (active)
            LogSQL();
        TSqlDataSet::SetActive(active);
        if (QObject* label = d->recCntLabel.data())
            label->setProperty("text", active ? QStringLiteral("Найдено:  %1").arg(RecordCount()) : QString());
    } catch (const std::exception& e) {
        LogSQLError(e);
        throw;
    }
    if (active) {
        for (int i = 0; i < FieldCount(); ++i) {
            TField& f = Fields(i);
            // A field with its own OnGetText handler keeps it and gets no default formats.
            if (f.DataType() == ftFloat && !f.OnGetText) {
                f.SetDisplayFormat(QStringLiteral(",0.00;; "));
                f.SetEditFormat(QStringLiteral("#.##"));
            }
        }
    }
}

// The text and the binds are built anew at each opening. Changed filters or parameter values
// therefore leave an open query as it is until it is opened again, for instance by Requery.
void TKVBADOQuery::InternalOpen()
{
    QString sql;
    QVector<QVariant> binds;
    Prepare(EffectiveSQL(), sql, binds);
    ReadRows(sql, binds);
}

int TKVBADOQuery::ExecSQL()
{
    LogSQL();
    try {
        QString sql;
        QVector<QVariant> binds;
        // Uses SQLText and not EffectiveSQL: the filter conditions take part in opening only, not
        // in statements run here.
        Prepare(SQLText(), sql, binds);
        return ExecuteStatement(sql, binds);
    } catch (const std::exception& e) {
        LogSQLError(e);
        throw;
    }
}

void TKVBADOQuery::Requery()
{
    CheckActive();
    // Must come before the close, while the edited row is still there to be posted.
    CheckBrowseMode();
    SetActive(false);
    SetActive(true);
}

QStringList TKVBADOQuery::DeclaredKeyColumns() const
{
    // Empty pieces are dropped: "a;;b;" gives the two names a and b.
    return m_keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QString TKVBADOQuery::UpdateTableName() const
{
    // The declared name goes into the SQL unquoted, so it may carry a schema prefix but must be
    // written as valid SQL. A name taken from a field's origin is a bare identifier and is quoted.
    // With neither, the result is empty.
    if (!m_uniqueTable.trimmed().isEmpty())
        return m_uniqueTable.trimmed();
    for (int i = 0; i < FieldCount(); ++i)
        if (!Fields(i).Origin().isEmpty())
            return QuoteIdent(Fields(i).Origin());
    return {};
}

// Does nothing without a resync command. For "where id=? and lang=:lang" and the key value 7, the
// binds are 7 and then the value of the parameter lang. Surplus "?" signs raise an error before
// the command runs, whereas unused key values are ignored. Only the first returned row is merged;
// when none comes back, the change stays as it was.
void TKVBADOQuery::AfterRowWritten(TRowChange& change, const QVector<QVariant>& keyValues)
{
    const QString text = m_resyncCommand.join(QLatin1Char('\n'));
    if (text.trimmed().isEmpty())
        return;
    const TPositionalSql positional = ToPositionalSql(text, true);
    QVector<QVariant> binds;
    int nextKey = 0;
    for (const QString& name : positional.binds) {
        if (name == QLatin1String("?")) {
            if (nextKey >= keyValues.size())
                throw EDatabaseError(QStringLiteral("В команде перечитывания строки знаков «?» больше, чем ключевых полей"));
            binds << keyValues[nextKey++];
        } else {
            binds << m_params.ParamByName(name).Value;
        }
    }
    QSqlQuery q(Connection());
    RunQuery(q, positional.text, binds);
    if (q.next())
        MergeRow(q, change, false);
}

// --- readers -------------------------------------------------------------------

int TKVBADOQuery::FBNI(const QString& aFieldName) const
{
    const TField& f = FieldByName(aFieldName);
    return f.IsNull() ? 0 : f.AsInteger();
}

double TKVBADOQuery::FBNF(const QString& aFieldName) const
{
    const TField& f = FieldByName(aFieldName);
    return f.IsNull() ? 0.0 : f.AsFloat();
}

QString TKVBADOQuery::FBNS(const QString& aFieldName) const
{
    return FieldByName(aFieldName).AsString();
}

QDateTime TKVBADOQuery::FBND(const QString& aFieldName) const
{
    return FieldByName(aFieldName).AsDateTime();
}

TBcd TKVBADOQuery::FBN_BCD(const QString& aFieldName) const
{
    const TField& f = FieldByName(aFieldName);
    // The value reaches TBcd as text, without a detour through AsFloat.
    return f.IsNull() ? TBcd() : TextToBcd(f.AsString());
}

bool TKVBADOQuery::FBNYes(const QString& aFieldName, const QString& aVal) const
{
    return FBNS(aFieldName).compare(aVal, Qt::CaseInsensitive) == 0;
}

QVariant TKVBADOQuery::FBNV(const QString& aFieldName, bool aNullIfEmpty) const
{
    const TField& f = FieldByName(aFieldName);
    const QVariant v = f.Value();
    // Only a text of length zero counts as empty; nothing is trimmed here.
    if (aNullIfEmpty && v.isValid() && (IsStringFieldType(f.DataType()) || f.DataType() == ftFmtMemo)
        && v.toString().isEmpty())
        return {};
    return v;
}

bool TKVBADOQuery::FBNIsNull(const QString& aFieldName) const
{
    return FieldByName(aFieldName).IsNull();
}

QVariant TKVBADOQuery::FieldValueZ(const QString& name) const
{
    // The list form returns raw values: neither the replacement of NULL nor the trimming below is
    // applied to its items.
    if (name.contains(QLatin1Char(';'))) {
        QVariantList values;
        for (const QString& part : name.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            values << FieldByName(part.trimmed()).Value();
        return values;
    }
    const TField& f = FieldByName(name);
    const QVariant v = f.Value();
    if (!v.isValid())
        return m_zeroIfNull ? ZeroIfNullValue(f.DataType()) : QVariant();
    if (f.DataType() == ftString || f.DataType() == ftWideString)
        return TrimRight(v.toString());
    return v;
}

void TKVBADOQuery::SetFBN(const QString& name, const QVariant& value)
{
    // The field is looked up before Edit, so a wrong name raises while the query is still in
    // browse state. A row already being edited or inserted stays in its state, and posting is left
    // to the caller.
    TField& f = FieldByName(name);
    if (State() == dsBrowse)
        Edit();
    f.SetValue(value);
}

// --- trace ---------------------------------------------------------------------

namespace {

TSqlLogFile* ThreadSqlLog()
{
    TSqlLogFile* log = GetSqlLog();
    // The thread's file name is taken only while the log has none, so a later
    // SetThreadSqlLogFileName does not redirect a log that is already named.
    if (log->FileName().isEmpty())
        log->SetFileName(t_sqlLogFileName);
    return log;
}

} // namespace

void TKVBADOQuery::LogSQL()
{
    if (!t_sqlLogging)
        return;
    TSqlLogFile* log = ThreadSqlLog();
    if (!Name().isEmpty())
        log->LogStr(QStringLiteral("Query Name = ") + Name());
    if (!m_params.IsEmpty()) {
        log->LogStr(QStringLiteral("Params:"));
        QList<TLogParam> params;
        for (const TParam& p : m_params) {
            TLogParam lp;
            lp.name = p.Name;
            lp.paramType = int(p.ParamType);
            lp.dataType = int(p.DataType);
            // NULL parameters go to the log as an invalid variant, whatever Value holds.
            lp.value = p.IsNull() ? QVariant() : p.Value;
            params << lp;
        }
        log->LogQueryParams(params);
    }
    log->LogStrings(EffectiveSQL().split(QLatin1Char('\n')), false);
}

void TKVBADOQuery::LogSQLError(const std::exception& e)
{
    if (!t_sqlLogging)
        return;
    ThreadSqlLog()->LogException(Name(), e);
}

void TKVBADOQuery::SetThreadSqlLogging(bool on)
{
    t_sqlLogging = on;
}

bool TKVBADOQuery::ThreadSqlLogging()
{
    return t_sqlLogging;
}

void TKVBADOQuery::SetThreadSqlLogFileName(const QString& fileName)
{
    t_sqlLogFileName = fileName;
}

QString TKVBADOQuery::ThreadSqlLogFileName()
{
    return t_sqlLogFileName;
}

void TKVBADOQuery::SetThreadWaitCursor(bool on)
{
    t_waitCursor = on;
}

bool TKVBADOQuery::ThreadWaitCursor()
{
    return t_waitCursor;
}

void TKVBADOQuery::SetWaitCursorHandler(TWaitCursorHandler handler)
{
    g_waitCursorHandler.store(handler);
}

void TKVBADOQuery::FinishThreadSqlLog()
{
    // Switched off first, so that later statements of this thread return early from LogSQL instead
    // of asking for a log again.
    t_sqlLogging = false;
    FreeSqlLog();
    t_sqlLogFileName.clear();
}

// --- VarToSQL ------------------------------------------------------------------

QString VarToSQL(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Char:
        // Unsigned 64-bit values take their own path because those above 9223372036854775807 do
        // not fit a signed number.
        return value.metaType().id() == QMetaType::ULongLong || value.metaType().id() == QMetaType::ULong
            ? QString::number(value.toULongLong())
            : QString::number(value.toLongLong());
    case QMetaType::Double: case QMetaType::Float:
        // 2.34567 is written as 2.3457; going through TBcd avoids exponent notation.
        return TBcd::fromDouble(value.toDouble()).round(4).toString();
    case QMetaType::QDate: case QMetaType::QDateTime: {
        const QDateTime dt = value.metaType().id() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0))
                                                                        : value.toDateTime();
        // Midnight of 30.12.1899 is the zero value of Delphi and OLE dates and counts as no date.
        // A plain date gets midnight as its time: 5 March 2024 gives '20240305 00:00:00.000'.
        if (!dt.isValid() || dt == QDateTime(QDate(1899, 12, 30), QTime(0, 0)))
            return QStringLiteral("NULL");
        return QLatin1Char('\'') + dt.toString(QStringLiteral("yyyyMMdd HH:mm:ss.zzz")) + QLatin1Char('\'');
    }
    case QMetaType::QString: {
        QString text = TSqlDataSet::TrimBoth(value.toString());
        // Tested after trimming, so a text of blanks becomes NULL too. Doubling the apostrophes
        // keeps the text inside its literal: O'Neil gives 'O''Neil'.
        if (text.isEmpty())
            return QStringLiteral("NULL");
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        // TBcd is a custom type whose id is not a compile-time constant, so it cannot be a case
        // label.
        if (value.metaType() == QMetaType::fromType<TBcd>())
            return value.value<TBcd>().round(4).toString();
        throw Exception(QStringLiteral("VarToSQL : VarType %1 not supported")
                            .arg(QString::fromLatin1(value.metaType().name())));
    }
}

/*
 * Runs SQL for the calling thread and reads and writes the parameters kept in the control table.
 * OpenSQL, GetValue and GetRecordFmt use query slots shared through ThreadDU(), so a result lasts
 * only until its slot is used again; the parameterised routines build a query of their own in
 * CreateParamQuery. GetControlVar works by SQL statements, whereas SetControlVar and the vardata
 * routines use the data module's control table and its current row. The two value caches are
 * shared by all threads under mutexes, while the scan state belongs to one thread.
 */
#include "core/data/DBLib.h"

#include "core/data/BlobUtil.h"
#include "core/data/DU.h"
#include "core/text/FormatText.h"
#include "core/data/KvbTable.h"
#include "core/data/SqlDialect.h"
#include "core/text/StrUtils.h"

#include <QHash>
#include <QMutex>

#include <atomic>
#include <mutex>

namespace {

// The scan loop of the thread.
struct TScanState
{
    // False from PreScan until the first Scan, which must not move the cursor.
    bool started = false;
    TDataSet* dataSet = nullptr;
};
thread_local TScanState t_scan;

// The value cache of GetCachedValueFmt: formatted text -> value text.
QMutex g_cacheMutex;
// Nothing here removes an entry, so a value is kept for the life of the process and later changes
// in the database are not seen.
QHash<QString, QString> g_valueCache;

// Widths of control.systemid and control.varname (0: no limit), read once per process.
std::once_flag g_widthsOnce;
std::atomic<int> g_systemIdWidth{0};
std::atomic<int> g_varNameWidth{0};

// Closes the query when the scope ends, also on an exception.
class CloseGuard
{
public:
    // With enabled false the guard does nothing and the query stays open for the caller.
    CloseGuard(TDataSet& dataSet, bool enabled) : m_dataSet(dataSet), m_enabled(enabled) {}
    ~CloseGuard()
    {
        if (m_enabled)
            m_dataSet.Close();
    }
    CloseGuard(const CloseGuard&) = delete;
    CloseGuard& operator=(const CloseGuard&) = delete;

private:
    TDataSet& m_dataSet;
    bool m_enabled;
};

// A text as a complete SQL string literal, every character kept.
QString literal(const QString& text)
{
    // A null string is replaced by an empty one first, so TextToSQL is never handed a null text.
    return TextToSQL(QVariant(text.isNull() ? QStringLiteral("") : text));
}

QString cutToWidth(const QString& name, int width)
{
    // With width 5, "ABCDEFG" becomes "ABCDE"; with width 0 the name is returned whole.
    return width > 0 && name.size() > width ? name.left(width) : name;
}

QString messageOf(const std::exception& e)
{
    // Exception carries its text as a QString; the text of other exceptions is taken to be UTF-8.
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->message();
    return QString::fromUtf8(e.what());
}

void ReadControlWidths(TDU& du)
{
    // If reading the widths throws, call_once does not count it as done and the next caller tries
    // again. The seek's answer is ignored, because only the field sizes are wanted.
    std::call_once(g_widthsOnce, [&du] {
        du.SeekControl(QString(), QString());
        const TKVBTable& control = du.Control();
        g_systemIdWidth = control.FieldByName(QStringLiteral("systemid")).Size();
        g_varNameWidth = control.FieldByName(QStringLiteral("varname")).Size();
    });
}

// The one row of a parameterised query: its first field (record = false) or all its
// fields as a list; NULL without exactly one row.
QVariant ReadParamRow(const QString& SQL, const QVariantList& Values, const QVector<TFieldType>& Types,
                      bool RaiseIfNotFound, bool RaiseIfTooMany, bool record)
{
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(SQL, Values, Types);
    // The cursor stays on the last row, which is the row read below when the count is 1.
    query->Last();
    const int count = query->RecordCount();
    if (count == 1) {
        if (!record)
            return query->Fields(0).Value();
        QVariantList row;
        for (int i = 0; i < query->FieldCount(); ++i)
            row << query->Fields(i).Value();
        return row;
    }
    if (count == 0 && RaiseIfNotFound)
        throw EDBLibException(QStringLiteral("Record not found"));
    if (count > 1 && RaiseIfTooMany)
        throw EDBLibException(QStringLiteral("Too many records"));
    // Reached for no row or several rows when the matching flag is off. For a single value the
    // caller cannot tell this null from a NULL field; a record comes back as a list even when its
    // fields are NULL.
    return {};
}

} // namespace

void OpenSQL(const QString& SQL, const QString& ConnectionName, int Index)
{
    Q_UNUSED(ConnectionName);
    TDU& du = ThreadDU();
    TKVBQuery& query = du.SQLs(Index);
    // Whatever an earlier call left open in this slot is lost here, so nested work needs a
    // different Index.
    query.Close();
    query.SetConnection(du.prior());
    query.SetSQLText(SQL);
    query.Open();
}

void OpenSQLFmt(const QString& Format, const QVariantList& Args, int Index, const QString& ConnectionName)
{
    OpenSQL(FormatText(Format, Args), ConnectionName, Index);
}

void ExecuteSQL(const QString& SQL, const QString& ConnectionName)
{
    Q_UNUSED(ConnectionName);
    TKVBQuery& query = ThreadDU().StatementQuery();
    query.Close();
    const bool paramCheck = query.ParamCheck();
    // Switched off before the text is set, and restored on success and on failure alike, because
    // the thread's later calls share this query.
    query.SetParamCheck(false);
    try {
        query.SetSQLText(SQL);
        query.ExecSQL();
    } catch (...) {
        query.SetParamCheck(paramCheck);
        throw;
    }
    query.SetParamCheck(paramCheck);
}

void ExecuteSQLFmt(const QString& Format, const QVariantList& Args, const QString& ConnectionName)
{
    ExecuteSQL(FormatText(Format, Args), ConnectionName);
}

// Answers the field "id" when the result has one, wherever it stands, otherwise the first field.
// No row gives -1, and so do several rows unless CheckMany is set, so a stored -1 looks the same
// as no answer.
QVariant GetValue(const QString& SQL, const QString& ConnectionName, bool CloseAfter, bool CheckMany)
{
    Q_UNUSED(ConnectionName);
    TDU& du = ThreadDU();
    TKVBQuery& query = du.SQLs(du.ValueQueryIndex());
    query.SetSQLText(SQL);
    query.SetConnection(du.prior());
    // Set up before Open, so that a failed open or the exception for too many rows also closes the
    // query.
    CloseGuard close(query, CloseAfter);
    query.Open();
    if (query.RecordCount() == 1) {
        const TField* id = query.FindField(QStringLiteral("id"));
        return query.FieldValueZ(id ? id->FieldName() : query.Fields(0).FieldName());
    }
    if (CheckMany && query.RecordCount() > 1)
        throw EMoreThanOneRecord(QStringLiteral("Более одной записи в запросе ") + SQL);
    return -1;
}

QVariant GetValueFmt(const QString& Format, const QVariantList& Args, const QString& ConnectionName)
{
    return GetValue(FormatText(Format, Args), ConnectionName, true, false);
}

QString GetCachedValueFmt(const QString& Format, const QVariantList& Args, const QString& ConnectionName)
{
    // The formatted text is the key, so each set of arguments has its own entry.
    const QString sql = FormatText(Format, Args);
    {
        QMutexLocker lock(&g_cacheMutex);
        const auto it = g_valueCache.constFind(sql);
        if (it != g_valueCache.constEnd())
            return it.value();
    }
    // The lock is not held during the query. Two threads missing the same text may both run it,
    // and the later insert replaces the earlier one. A query without a row is cached as the text
    // "-1".
    const QString value = GetValue(sql, ConnectionName, true, false).toString();
    QMutexLocker lock(&g_cacheMutex);
    g_valueCache.insert(sql, value);
    return value;
}

bool GetRecordFmt(const QString& Format, const QVariantList& Args, QVariant& Row, bool CheckMany,
                  const QString& ConnectionName)
{
    // Cleared first, so Row never keeps an old record when the result is false or an exception
    // leaves the routine.
    Row = QVariant();
    TDU& du = ThreadDU();
    const int index = du.ValueQueryIndex();
    TKVBQuery& query = du.SQLs(index);
    // Guards the very slot that OpenSQL fills below; the row is copied into Row before the guard
    // closes it.
    CloseGuard close(query, true);
    OpenSQL(FormatText(Format, Args), ConnectionName, index);
    if (query.RecordCount() == 1) {
        Row = DataSetRowToVariant(query);
        return true;
    }
    if (CheckMany && query.RecordCount() > 1)
        throw EMoreThanOneRecord(QStringLiteral("Более одной записи в запросе ") + Format);
    return false;
}

// Starts a loop of the form PreScan(DS), then while Scan(DS). Over 3 rows Scan answers true three
// times and false on the fourth call; over an empty dataset it answers false at once.
void PreScan(TDataSet* DS)
{
    t_scan.started = false;
    if (DS)
        DS->First();
    t_scan.dataSet = DS;
}

bool Scan(TDataSet* DS)
{
    // The thread remembers one loop only. An inner PreScan on another dataset takes its place, and
    // the next Scan of the outer loop raises here.
    if (t_scan.dataSet && DS != t_scan.dataSet)
        throw mException(QStringLiteral("PreScan и Scan вызваны с разными DS! "));
    if (!DS)
        return false;
    if (!t_scan.started)
        t_scan.started = true;
    else
        DS->Next();
    return !DS->Eof();
}

void AssignParamsP(TKVBQuery& Query, const QVariantList& Values, const QVector<TFieldType>& Types)
{
    for (int i = 0; i < Values.size(); ++i) {
        TParam& param = Query.ParamByName(QStringLiteral("P%1").arg(i));
        // Types may be shorter than Values: with three values and one type, P0 gets that type
        // while P1 and P2 are bound as ftString.
        param.DataType = i < Types.size() ? Types[i] : ftString;
        param.Value = Values[i];
    }
}

void ReopenParamQuery(TKVBADOQuery& Query, const QString& SQL, const QVariantList& Values)
{
    Query.Close();
    Query.SetConnection(ThreadDU().prior());
    Query.SetSQLText(SQL);
    // Only the values are set here; unlike AssignParamsP, this leaves each parameter's DataType
    // alone.
    for (int i = 0; i < Values.size(); ++i)
        Query.ParamByName(QStringLiteral("P%1").arg(i)).Value = Values[i];
    Query.Open();
}

std::unique_ptr<TKVBQuery> CreateParamQuery(const QString& SQL, const QVariantList& Values,
                                            const QVector<TFieldType>& Types)
{
    // A separate query on the thread's connection, owned by the caller, so it does not disturb the
    // shared slots.
    auto query = std::make_unique<TKVBQuery>(ThreadDU().prior());
    query->SetSQLText(SQL);
    AssignParamsP(*query, Values, Types);
    return query;
}

std::unique_ptr<TKVBQuery> OpenParamQuery(const QString& SQL, const QVariantList& Values,
                                          const QVector<TFieldType>& Types)
{
    std::unique_ptr<TKVBQuery> query = CreateParamQuery(SQL, Values, Types);
    query->Open();
    return query;
}

void ExecParamSQL(const QString& SQL, const QVariantList& Values, const QVector<TFieldType>& Types)
{
    CreateParamQuery(SQL, Values, Types)->ExecSQL();
}

QVariant GetParamValue(const QString& SQL, const QVariantList& Values, const QVector<TFieldType>& Types,
                       bool RaiseIfNotFound, bool RaiseIfTooMany)
{
    return ReadParamRow(SQL, Values, Types, RaiseIfNotFound, RaiseIfTooMany, false);
}

QVariant GetCachedParamValue(const QString& SQL, const QVariant& Value)
{
    static QMutex mutex;
    static QHash<QString, QVariant> known;
    // The zero character keeps the two parts apart, so "ab" with "c" and "a" with "bc" are
    // different keys. The value counts by its text only: the number 5 and the string "5" share an
    // entry.
    const QString key = SQL + QChar(0) + Value.toString();
    {
        QMutexLocker lock(&mutex);
        const auto found = known.constFind(key);
        if (found != known.cend())
            return *found;
    }
    const QVariant value = GetParamValue(SQL, {Value});
    QMutexLocker lock(&mutex);
    // A null result is cached too, so a row added later is not noticed.
    known.insert(key, value);
    return value;
}

QVariant GetParamRecord(const QString& SQL, const QVariantList& Values, const QVector<TFieldType>& Types,
                        bool RaiseIfNotFound, bool RaiseIfTooMany)
{
    return ReadParamRow(SQL, Values, Types, RaiseIfNotFound, RaiseIfTooMany, true);
}

QString GetControlVar(const QString& SystemID, const QString& VarName, const QString& Description, bool UseDefault,
                      const QString& Default)
{
    ReadControlWidths(ThreadDU());
    // The select and the insert both use the cut names, so an overlong name finds again the row it
    // created.
    const QString systemId = cutToWidth(SystemID, g_systemIdWidth);
    const QString varName = cutToWidth(VarName, g_varNameWidth);
    // The names go into the statement as literals: a name is data, never SQL.
    QVariant row;
    QString value;
    if (GetRecordFmt(QStringLiteral("select VarValue from control where systemid = %s and varname = %s"),
                     {literal(systemId), literal(varName)}, row))
        value = row.toList().value(0).toString();
    else
        // Two sessions may meet the missing row at once: the one that comes
        // second waits for the first's row and keeps it.
        ExecParamSQL(QStringLiteral("insert into control (SystemID, VarName, VarValue, Description) "
                                    "values (:P0, :P1, :P2, :P3) on conflict do nothing"),
                     {systemId, varName, Default, Description.isEmpty() ? QVariant() : QVariant(Description)},
                     {ftString, ftString, ftString, ftString});
    // For a missing variable with Default "10", the row is inserted with "10" but value is still
    // empty: UseDefault gives "10" at once, without it this call gives an empty text and the next
    // one reads "10". A stored empty value is also answered with Default, and the row is not
    // changed.
    if (UseDefault && value.isEmpty())
        value = Default;
    return value;
}

void SetControlVar(const QString& SystemID, const QString& VarName, const QString& Value,
                   const QString& Description)
{
    TDU& du = ThreadDU();
    TKVBTable& control = du.Control();
    // The vardata routines below read the table's current row after this call, so a change here
    // must keep the table on the variable's row.
    if (du.SeekControl(SystemID, VarName)) {
        // Nothing is written when the row already matches. An empty Description means "leave it as
        // it is", so it neither counts as a difference nor erases the stored text.
        if (control.FBNS(QStringLiteral("VarValue")) == Value
            && (Description.isEmpty() || control.FBNS(QStringLiteral("Description")) == Description))
            return;
        control.Edit();
        control.FieldByName(QStringLiteral("VarValue")).SetAsString(Value);
        if (!Description.isEmpty())
            control.FieldByName(QStringLiteral("Description")).SetAsString(Description);
        control.Post();
        return;
    }
    control.Insert();
    control.FieldByName(QStringLiteral("SystemID")).SetAsString(SystemID);
    control.FieldByName(QStringLiteral("VarName")).SetAsString(VarName);
    control.FieldByName(QStringLiteral("VarValue")).SetAsString(Value);
    if (!Description.isEmpty())
        control.FieldByName(QStringLiteral("Description")).SetAsString(Description);
    control.Post();
}

void ControlVarBlobToFile(const QString& SystemID, const QString& VarName, const QString& Description,
                          bool Required, const QString& FileName)
{
    try {
        // Creates the row when it is missing and moves the table to it; a different VarValue in an
        // existing row is overwritten with "BLANK".
        SetControlVar(SystemID, VarName, QStringLiteral("BLANK"), Description);
        TKVBTable& control = ThreadDU().Control();
        // Checked before the file is touched; when the data is not required, a NULL vardata simply
        // gives an empty file.
        if (Required && control.FieldByName(QStringLiteral("vardata")).IsNull())
            throw Exception(QStringLiteral("Не указан параметр ") + VarName + QStringLiteral(" отсутствует тело файла"));
        // BlobToFile reports a closed table or a missing field by a code, which becomes an
        // exception here and so reaches the handler below.
        CheckBlobResult(BlobToFile(control, FileName, QStringLiteral("vardata")));
    } catch (const std::exception& e) {
        // Failures from the whole block, the missing-data one included, are raised again as a
        // plain Exception naming the variable, so callers cannot tell them apart by type.
        throw Exception(FormatText(QStringLiteral("Не удалось извлечь blob из БД [SysId = %s, VarName = %s]: %s"),
                                   {SystemID, VarName, messageOf(e)}));
    }
}

QString GetControlVarData(const QString& SystemID, const QString& VarName, const QString& Description)
{
    // Called for its effect on the table: it finds or creates the row whose vardata is read next.
    // Exceptions pass through without the wrapping that ControlVarBlobToFile adds.
    SetControlVar(SystemID, VarName, QStringLiteral("BLANK"), Description);
    return ThreadDU().Control().FieldByName(QStringLiteral("vardata")).AsString();
}

#pragma once

#include "core/data/SqlDataSet.h"

#include <exception>
#include <memory>

class QObject;

enum TUpdateResync { urNone, urAutoIncrement, urConflicts, urUpdates, urInserts, urAll };
enum TUpdateCriteria { ucCriteriaKey, ucCriteriaAllCols, ucCriteriaUpdCols, ucCriteriaTimeStamp };

// The query of the whole workstation: an SQL text with named parameters (":name"),
// its rows held in memory, typed readers that never fail on NULL, and the rows
// written back to the table they come from.
//
// Text rules: values of varchar fields (ftString) are read without trailing blanks
// everywhere; an empty text written to a varchar or char field is stored as NULL.
// With SQLFiltered on, the first line of the text that holds "--" and "SQLFILTERS"
// gets the filter conditions at each opening (the text before its "--" kept).
// Posted and deleted rows go to UniqueTable, or else to the table of the first
// column that comes from a table, found by that table's key; only the fields of
// that table are written, each value bound as a parameter.
class TKVBADOQuery : public TSqlDataSet
{
public:
    TKVBADOQuery();
    explicit TKVBADOQuery(const QSqlDatabase& connection);
    ~TKVBADOQuery() override;

    // The SQL text, as lines or as one text. Setting it closes an open query and
    // rebuilds Params (values cleared).
    QStringList SQL() const { return m_sql; }
    void SetSQL(const QStringList& lines);
    QString SQLText() const { return m_sql.join(QLatin1Char('\n')); }
    void SetSQLText(const QString& text);
    // Off: the text runs as it stands and a colon is never taken for a parameter.
    bool ParamCheck() const { return m_paramCheck; }
    void SetParamCheck(bool on);
    TParams& Params() { return m_params; }
    const TParams& Params() const { return m_params; }
    TParam& ParamByName(const QString& name) { return m_params.ParamByName(name); }

    bool AutoGroup() const { return m_autoGroup; }
    void SetAutoGroup(bool on) { m_autoGroup = on; }
    const QString& ResultTable() const { return m_resultTable; }
    void SetResultTable(const QString& table) { m_resultTable = table; }
    // The table that posted and deleted rows are written to.
    const QString& UniqueTable() const { return m_uniqueTable; }
    void SetUniqueTable(const QString& table) { m_uniqueTable = table; }
    TUpdateResync UpdateResync() const { return m_updateResync; }
    void SetUpdateResync(TUpdateResync value) { m_updateResync = value; }
    TUpdateCriteria UpdateCriteria() const { return m_updateCriteria; }
    void SetUpdateCriteria(TUpdateCriteria value) { m_updateCriteria = value; }
    // A statement that re-reads a written row (the columns of joined tables): its
    // ":name" parameters take the query's parameter values and each "?" the row's
    // key values in the order of the table's key columns; the row it returns
    // replaces the values of the fields of the same names.
    QStringList ResyncCommand() const { return m_resyncCommand; }
    void SetResyncCommand(const QStringList& lines) { m_resyncCommand = lines; }
    // On (the default): the indexed access reads NULL as empty text or 0.
    bool ZeroIfNull() const { return m_zeroIfNull; }
    void SetZeroIfNull(bool on) { m_zeroIfNull = on; }
    // The fields (separated by ";") that identify a written row when its table
    // has no unique key of its own.
    const QString& KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString& fields) { m_keyFields = fields; }
    const QString& SQLGlobalFilter() const { return m_sqlGlobalFilter; }
    void SetSQLGlobalFilter(const QString& condition);
    QStringList SQLFilters() const { return m_sqlFilters; }
    void SetSQLFilters(const QStringList& conditions);
    bool SQLFiltered() const { return m_sqlFiltered; }
    void SetSQLFiltered(bool on);
    // A label (any object with a "text" property) that shows the number of rows found
    // ("Найдено:  <n>" while open, empty while closed); forgotten when it is destroyed.
    QObject* RecCntLabel() const;
    void SetRecCntLabel(QObject* label);

    // The SQL text that opening runs: the filter marker line rebuilt from the
    // conditions when SQLFiltered is on.
    QString EffectiveSQL() const;

    // Typed readers: a NULL field gives 0, empty text, an invalid date-time, zero,
    // whatever ZeroIfNull says. A name that is not a field raises EDatabaseError.
    int FBNI(const QString& aFieldName) const;
    double FBNF(const QString& aFieldName) const;
    QString FBNS(const QString& aFieldName) const;
    QDateTime FBND(const QString& aFieldName) const;
    // Zero for NULL and for a text that is not a number.
    TBcd FBN_BCD(const QString& aFieldName) const;
    // The field's text equals aVal ignoring case (NULL reads as empty text).
    bool FBNYes(const QString& aFieldName, const QString& aVal) const;
    // The raw value; with aNullIfEmpty an empty text of a text field is NULL.
    QVariant FBNV(const QString& aFieldName, bool aNullIfEmpty = false) const;
    bool FBNIsNull(const QString& aFieldName) const;

    // The indexed access: NULL reads as empty text (ftString, ftFmtMemo, ftFixedChar,
    // ftWideString) or 0 (number fields) while ZeroIfNull is on, and stays NULL for
    // other types; ftString and ftWideString values come without trailing blanks;
    // "a;b" gives the list of the fields' values.
    QVariant FieldValueZ(const QString& name) const;
    QVariant operator[](const QString& name) const { return FieldValueZ(name); }
    // Puts the query into edit state and sets the field.
    void SetFBN(const QString& name, const QVariant& value);

    // Runs the text as a statement (parameters bound) and answers the rows affected.
    int ExecSQL();
    // Runs the query again (a pending edit is posted first).
    void Requery();

    void SetActive(bool active) override;

    // Trace of the statements: write to the thread's SQL log when the thread's
    // switch is on (see SetThreadSqlLogging).
    virtual void LogSQL();
    virtual void LogSQLError(const std::exception& e);

    // Per-thread switches, off in every thread: SQL logging with its log file name,
    // and the wait cursor while a query opens.
    static void SetThreadSqlLogging(bool on);
    static bool ThreadSqlLogging();
    static void SetThreadSqlLogFileName(const QString& fileName);
    static QString ThreadSqlLogFileName();
    static void SetThreadWaitCursor(bool on);
    static bool ThreadWaitCursor();
    // What shows and hides the wait cursor (the program installs it; none in the core).
    using TWaitCursorHandler = void (*)(bool show);
    static void SetWaitCursorHandler(TWaitCursorHandler handler);
    // Ends the main thread's SQL logging at program end: switch off, log freed, name cleared.
    static void FinishThreadSqlLog();

protected:
    void InternalOpen() override;
    QString UpdateTableName() const override;
    QStringList DeclaredKeyColumns() const override;
    void AfterRowWritten(TRowChange& change, const QVector<QVariant>& keyValues) override;

private:
    void RebuildParams(bool keepValues);
    // The text and the values to bind for a text of this query.
    void Prepare(const QString& text, QString& sql, QVector<QVariant>& binds) const;

    QStringList m_sql;
    bool m_paramCheck = true;
    TParams m_params;
    bool m_autoGroup = true;
    QString m_resultTable;
    QString m_uniqueTable;
    TUpdateResync m_updateResync = urAll;
    TUpdateCriteria m_updateCriteria = ucCriteriaUpdCols;
    QStringList m_resyncCommand;
    bool m_zeroIfNull = true;
    QString m_keyFields;
    QString m_sqlGlobalFilter;
    QStringList m_sqlFilters;
    bool m_sqlFiltered = false;
    struct Private;
    std::unique_ptr<Private> d;
};

// The SQL literal of a value: NULL for no value; integers as decimal text; floats
// rounded to four decimals with "."; a date-time as 'yyyymmdd hh:nn:ss.zzz' (an
// empty date NULL); a text trimmed, in apostrophes with apostrophes doubled (a blank
// text NULL); a Boolean 1 or 0. Other types raise "VarToSQL : VarType <type> not supported".
QString VarToSQL(const QVariant& value);

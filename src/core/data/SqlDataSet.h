#pragma once

#include "core/data/DataSet.h"

#include <QHash>
#include <QSqlDatabase>

#include <memory>

class QSqlError;
class QSqlQuery;

// A statement that the server refused: the server's own message (a procedure's
// RAISE text comes through unchanged), its SQLSTATE (23505, 42P01 ...) and the
// statement that was run.
class ESqlError : public EDatabaseError
{
public:
    ESqlError(QString message, QString sqlState, QString statement);
    const QString& SqlState() const { return m_sqlState; }
    const QString& Statement() const { return m_statement; }

private:
    QString m_sqlState;
    QString m_statement;
};

// The ESqlError of a failed QtSql call. Its message is never empty: the
// server's text, else the driver's, else what the SQLSTATE means; a session
// that is gone is said to be lost ("Соединение с сервером базы данных потеряно").
ESqlError SqlErrorOf(const QSqlError& error, const QString& statement);
// The same for a call on the connection itself (begin, commit, rollback): one
// that QtSql refused because the connection is no longer open leaves no error
// of its own and is reported as lost.
ESqlError SqlErrorOf(const QSqlDatabase& connection, const QString& statement);

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// A named parameter of a statement (":name" in its text).
struct TParam
{
    QString Name;
    TFieldType DataType = ftUnknown;
    TParamType ParamType = ptInput;
    QVariant Value; // NULL: an invalid QVariant

    bool IsNull() const { return !Value.isValid() || Value.isNull(); }
    void Clear() { Value = QVariant(); }
};

// The parameters of a statement; names compared ignoring case.
class TParams
{
public:
    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    TParam& operator[](int index) { return m_items.at(size_t(index)); }
    const TParam& operator[](int index) const { return m_items.at(size_t(index)); }
    TParam* FindParam(const QString& name);
    const TParam* FindParam(const QString& name) const;
    // Raises EDatabaseError "Параметр '<name>' не найден" for a name that is not a parameter.
    TParam& ParamByName(const QString& name);
    const TParam& ParamByName(const QString& name) const;
    // The parameter of that name, added (NULL) when missing.
    TParam& Add(const QString& name);
    void Clear() { m_items.clear(); }
    // Replaces the list by the names given, in that order; with keepValues a name
    // that was there already keeps its type and value.
    void Assign(const QStringList& names, bool keepValues);
    std::vector<TParam>::const_iterator begin() const { return m_items.begin(); }
    std::vector<TParam>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<TParam> m_items;
};

// The parameter names (":name") of an SQL text, in the order of their first
// appearance, each once. A colon inside a string literal, a quoted name, a
// dollar-quoted body or a comment, and the cast "::", are not parameters; a
// name runs over letters (Cyrillic included), digits and "_", so ":doc_id2" is
// never taken for ":doc_id".
QStringList SqlParamNames(const QString& sql);

// An SQL text made ready for the server: every ":name" (and, when asked, every
// "?") replaced by a positional placeholder $1, $2 ..., comments left out.
// binds names what each placeholder stands for, in order: a parameter name (the
// same name reuses its placeholder), or "?" for each question mark.
struct TPositionalSql
{
    QString text;
    QStringList binds;
};
TPositionalSql ToPositionalSql(const QString& sql, bool questionMarks = false);

// A dataset over one PostgreSQL connection: it runs a statement, holds all its
// rows in memory (fields typed from the column types) and writes posted and
// deleted rows back to one table by that table's key, every value bound as a
// parameter. Decimals are read and written as exact text, never as doubles.
//
// PostgreSQL column types become fields as follows: smallint ftSmallint;
// integer, oid ftInteger; bigint ftLargeint; real, double ftFloat; numeric
// ftBCD (ftFloat with EnableBCD off, ftVariant where DecimalsAsVariant is set;
// numeric(p,0) with p below 10 ftInteger); varchar, citext, name ftString;
// char(n) ftFixedChar; text, json, xml and any other type ftMemo; boolean
// ftBoolean; date ftDate; time ftTime; timestamp ftDateTime; bytea ftBlob;
// uuid ftGuid.
class TSqlDataSet : public TDataSet
{
public:
    TSqlDataSet();
    explicit TSqlDataSet(const QSqlDatabase& connection);
    ~TSqlDataSet() override;

    QSqlDatabase Connection() const { return m_connection; }
    void SetConnection(const QSqlDatabase& connection) { m_connection = connection; }
    bool EnableBCD() const { return m_enableBCD; }
    void SetEnableBCD(bool on) { m_enableBCD = on; }

    // A name in double quotes, inner quotes doubled.
    static QString QuoteIdent(const QString& name);
    // The NULL rule of the wrappers' indexed access under ZeroIfNull: empty text for
    // ftString, ftFmtMemo, ftFixedChar and ftWideString fields, 0 for number fields
    // (ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftAutoInc,
    // ftLargeint), NULL for the rest.
    static QVariant ZeroIfNullValue(TFieldType type);
    // The text without the characters up to blank at its end (TrimBoth: and at its start).
    static QString TrimRight(const QString& text);
    static QString TrimBoth(const QString& text);
    // A value of any form as it is bound to a statement: dates and decimals as
    // text; an empty byte array or text that is not NULL stays an empty value,
    // not NULL.
    static QVariant BindValue(const QVariant& value);

    // A field read under another name ("select eb_kvb_code kvb_code ...") is
    // written to that column of the update table.
    void SetFieldColumn(const QString& fieldName, const QString& column);
    // The fields read from the view count as the update table's own (the
    // table the view shows rows of), where the view itself cannot be written.
    void SetWrittenThroughView(const QString& view) { m_writtenThroughView = view; }

protected:
    // Runs the statement (values bound to $1, $2 ... in order) and reads its rows.
    void ReadRows(const QString& sql, const QVector<QVariant>& binds);
    // Runs a statement (all its parts, when several) and answers the rows it affected.
    int ExecuteStatement(const QString& sql, const QVector<QVariant>& binds);
    // Runs a statement that returns rows, for the descendants' own reads.
    void RunQuery(QSqlQuery& query, const QString& sql, const QVector<QVariant>& binds) const;

    // The table that posted and deleted rows go to; empty when none can be told.
    virtual QString UpdateTableName() const = 0;
    // The columns that identify a row of an update table that has no unique
    // key of its own (an identity column the table does not declare unique);
    // none here.
    virtual QStringList DeclaredKeyColumns() const { return {}; }
    // After a row has been inserted or updated in the table, with the row's key
    // values (in the order of the table's key columns).
    virtual void AfterRowWritten(TRowChange& change, const QVector<QVariant>& keyValues);
    // Puts the values of a row that the server gave back into the fields of the
    // same names (onlyTableFields: only the fields that belong to the update table).
    void MergeRow(const QSqlQuery& query, TRowChange& change, bool onlyTableFields) const;

    void SetDecimalsAsVariant(bool on) { m_decimalsAsVariant = on; }

    void InternalClose() override;
    void InternalPost(TRowChange& change) override;
    void InternalDelete(const QVector<QVariant>& values) override;

private:
    struct TTableInfo;
    const TTableInfo& UpdateTable();
    bool BelongsToTable(const TTableInfo& table, const TField& field) const;
    QVector<QVariant> KeyValues(const TTableInfo& table, const QVector<QVariant>& values) const;
    QString KeyCondition(const TTableInfo& table, const QVector<QVariant>& values, QVector<QVariant>& binds) const;
    void CheckConnection() const;
    // The update table's column of a field: its own name unless SetFieldColumn gave another.
    QString ColumnOf(const TField& field) const;

    QSqlDatabase m_connection;
    QHash<QString, QString> m_fieldColumns; // upper-case field name -> column
    QString m_writtenThroughView;
    bool m_enableBCD = true;
    bool m_decimalsAsVariant = false;
    std::unique_ptr<TTableInfo> m_table;
};

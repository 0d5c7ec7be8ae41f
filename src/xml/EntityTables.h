#pragma once

#include "core/Exceptions.h"
#include "core/Singleton.h"
#include "core/data/DataSet.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>
#include <vector>

// Checks of values against the real columns of a table before they are
// stored: the column exists, a text fits its length, a value for an integer,
// floating-point or date-time column reads as one. Column descriptions come
// from the database's catalogue (information_schema of the current schema) and
// are kept for the life of the process, one per table name.

// A failed check of a table or a column.
ZELT_DECLARE_EXCEPTION(EntityTableException, Exception);
// A value that is no date or date-time.
ZELT_DECLARE_EXCEPTION(EntityException, Exception);

// One column as the catalogue describes it.
struct TEntityTableField
{
    TEntityTableField(QString fieldName, TFieldType fieldType, int fieldLength, bool isPK, QVariant defaultValue);

    QString FieldName;
    // ftString, ftInteger, ftLargeint, ftFloat and ftDateTime are told apart;
    // every other column is ftUnknown and not checked.
    TFieldType FieldType;
    // The width of a character column in characters; 0 when the catalogue gives
    // none (text, unlimited varchar, citext).
    int FieldLength;
    bool IsPK;
    QVariant DefaultValue;
};

// The field type of a catalogue data type (information_schema's data_type, or
// for an extension type its udt_name): character varying, character and citext
// are strings; integer and smallint integers; bigint large integers; numeric,
// double precision and real floats; timestamps and date date-times; anything
// else (text, boolean, bytea ...) ftUnknown.
TFieldType EntityFieldTypeOf(const QString& dataType);

// The columns of one table, in catalogue order.
class TEntityTableDesc
{
public:
    explicit TEntityTableDesc(const QString& tableName);

    const QString& TableName() const { return FTableName; }
    // Loads the columns of the table of that name (compared without regard to
    // case) on the calling thread's connection, when it differs from the current
    // one; a table that does not exist has no columns.
    void SetTableName(const QString& tableName);
    const std::vector<TEntityTableField>& Fields() const { return FFields; }

private:
    QString FTableName;
    std::vector<TEntityTableField> FFields;
};

// One value kept for a column.
struct TEntityTableFieldValue
{
    QVariant Value; // Null until set
    bool Modified = false;
};

// The values of one row of a table, each checked against its column when set.
class TEntityTable
{
public:
    explicit TEntityTable(const QString& tableName);

    const QString& TableName() const { return FTableName; }
    // Takes the table's description from the cache and starts with fresh
    // (Null) values, when the name differs from the current one.
    void SetTableName(const QString& tableName);
    const std::vector<TEntityTableFieldValue>& FieldValues() const { return FFieldValues; }
    // The number of values set.
    int ModifiedCount() const;

    // Checks the value for the column (name compared without regard to case)
    // and keeps it, converted, in the column's slot; errorFieldName (the column
    // name when empty) names the column in messages. A string longer than its
    // column's width, an integer that is no 32-bit integer, a float that does
    // not read with either "," or "." as separator, and a date-time that is
    // neither "yyyymmdd" nor "yyyymmdd hh:nn:ss" (dashes removed unless a
    // template is given; empty and "NULL" are Null) raise; so does a column the
    // table does not have.
    void SetValue(const QString& fieldName, const QVariant& value, const QString& errorFieldName = QString(),
                  const QString& dateTemplate = QString());

private:
    const TEntityTableDesc* FTableDesc = nullptr;
    QString FTableName;
    std::vector<TEntityTableFieldValue> FFieldValues;
};

// The process-wide cache of table descriptions. Any thread may ask; each
// table name (compared exactly) is described once and kept to the end.
class TEntityTableDescFactory : public TSingleton
{
public:
    TEntityTableDescFactory() = default;
    // The description of the table, loaded on the calling thread's connection the
    // first time the name is asked for; an empty name raises "Пустое имя таблицы".
    const TEntityTableDesc& GetTableDesc(const QString& tableName);

private:
    std::mutex FMutex;
    std::vector<std::unique_ptr<TEntityTableDesc>> FList;
};

// TSingleton::Instance<TEntityTableDescFactory>().
TEntityTableDescFactory& EntityTableDescFactory();

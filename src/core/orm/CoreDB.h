#pragma once

#include "core/orm/CoreTypeInfo.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

// The interfaces of the object-relational mapper (database context, commands,
// readers, filters, collections) and the rules that derive tables, columns and
// keys from a class's description.

enum TFilterConditionType {
    fcEquals, fcNotEquals, fcLess, fcLessOrEquals, fcLarger, fcLargerOrEquals, fcContains, fcNotContains
};

// A (name, value) pair: a column and its value, or a parameter and its value.
using TDBParam = std::pair<QString, QVariant>;
using TDBParams = std::vector<TDBParam>;

// One statement for the database.
class IDBCommand
{
public:
    virtual ~IDBCommand() = default;
    // The statement's text, its values as ":name" parameters.
    virtual QString GetSQL() const = 0;
    // The values of the statement's parameters, by name (without the colon).
    virtual TDBParams GetParams() const = 0;
};

// One row read.
class IDBDataReader
{
public:
    virtual ~IDBDataReader() = default;
    // The value of the column of exactly that name; NULL when the row has none.
    virtual QVariant GetValue(const QString& columnName) const = 0;
};

// Walks the rows of a result: MoveNext before the first row.
class IDBDataReaderEnumerator
{
public:
    virtual ~IDBDataReaderEnumerator() = default;
    // Moves to the first row (first call, or first call after Reset), else to the
    // next; False past the last row.
    virtual bool MoveNext() = 0;
    // The next MoveNext starts at the first row again.
    virtual void Reset() = 0;
    // A reader of the current row.
    virtual std::shared_ptr<IDBDataReader> GetCurrent() const = 0;
};

// The rows of a result.
class IDBDataReaderEnumerable
{
public:
    virtual ~IDBDataReaderEnumerable() = default;
    // A new enumerator over the rows, before the first.
    virtual std::unique_ptr<IDBDataReaderEnumerator> GetEnumerator() const = 0;
};

// Runs commands on one connection.
class IDBContext
{
public:
    virtual ~IDBContext() = default;
    // Begins a transaction, or joins the one already open on the connection.
    virtual void BeginTransaction() = 0;
    // Commit or roll back the transaction that BeginTransaction began; nothing when
    // it joined one that was open already (its owner decides).
    virtual void CommitTransaction() = 0;
    virtual void RollbackTransaction() = 0;
    // Runs a statement.
    virtual void Execute(const IDBCommand& command) = 0;
    // Runs a statement and answers its rows.
    virtual std::shared_ptr<IDBDataReaderEnumerable> Open(const IDBCommand& command) = 0;
};

// One condition on a column of a select.
class IDBCommandFilter
{
public:
    virtual ~IDBCommandFilter() = default;
    virtual QString FieldName() const = 0;
    virtual void SetFieldName(const QString& value) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool value) = 0;
    virtual TFilterConditionType Condition() const = 0;
    virtual void SetCondition(TFilterConditionType value) = 0;
    virtual QVariant Value() const = 0;
    virtual void SetValue(const QVariant& value) = 0;
};

using TDBCommandFilters = std::vector<std::shared_ptr<IDBCommandFilter>>;

// Called on an object once the repository has loaded it with its relations.
class ILoadingCallback
{
public:
    virtual ~ILoadingCallback() = default;
    virtual void AfterLoading() = 0;
};

// Walks the objects of a collection: MoveNext before the first.
class IObjectEnumerator
{
public:
    virtual ~IObjectEnumerator() = default;
    virtual bool MoveNext() = 0;
    virtual void Reset() = 0;
    virtual TOrmObject* GetCurrent() const = 0;
};

// A collection of objects that the repository treats as a one-to-many relation.
class ISerializableCollection
{
public:
    virtual ~ISerializableCollection() = default;
    // An enumerator over the items as they are at this moment.
    virtual std::unique_ptr<IObjectEnumerator> GetEnumerator() const = 0;
    // Empties the collection (an owning collection frees its items).
    virtual void Clear() = 0;
    // Appends the item; the collection takes it over.
    virtual void Add(std::unique_ptr<TOrmObject> item) = 0;
    // The class of the items.
    virtual const TRttiClass& GetItemClass() const = 0;
};

// --- mapping rules ---

// The first attribute of a class's own attribute list that is an instance of the
// class tested by isA (FindAttributeByClass without a template).
const TCustomAttribute* FindAttribute(const TAttributeList& attributes, bool (*isA)(const TCustomAttribute*));

// A class attribute A of the class, else of its base classes, nearest first.
const TCustomAttribute* FindTypeAttribute(const TRttiClass& type, bool (*isA)(const TCustomAttribute*));
template <class A>
const A* FindTypeAttribute(const TRttiClass& type)
{
    return static_cast<const A*>(
        FindTypeAttribute(type, [](const TCustomAttribute* a) { return dynamic_cast<const A*>(a) != nullptr; }));
}

// A property attribute A of the property, else of the property of the same name in
// the ancestors of the class that declares it, nearest first.
const TCustomAttribute* FindPropertyAttribute(const TRttiProperty& property, bool (*isA)(const TCustomAttribute*));
template <class A>
const A* FindPropertyAttribute(const TRttiProperty& property)
{
    return static_cast<const A*>(FindPropertyAttribute(
        property, [](const TCustomAttribute* a) { return dynamic_cast<const A*>(a) != nullptr; }));
}
template <class A>
bool HasPropertyAttribute(const TRttiProperty& property)
{
    return FindPropertyAttribute<A>(property) != nullptr;
}

// Public and published properties without NotMappedAttribute, in property order.
std::vector<const TRttiProperty*> GetMappedProperties(const TRttiClass& type);

// FieldName of the property's ColumnAttribute or PrimaryKeyAttribute, else its name.
QString GetColumnName(const TRttiProperty& property);
// Name of the class's TableAttribute, else the class name.
QString GetTableName(const TRttiClass& type);
// True when the class (or a base) carries ComplexTypeAttribute; False for nullptr.
bool IsComplexType(const TRttiClass* type);
// A property of the simple kinds that are one column value (integer, character,
// float, string, wide character, variant, 64-bit integer).
bool IsSimpleKind(const TRttiProperty& property);

// The properties that are columns of the class's row, in property order: writable
// mapped properties of the simple kinds and dynamic arrays, and in place of a
// property of a complex type the column properties of that class. Class properties
// of other classes are relations and are left out. A mapped property of any other
// kind raises EAssertionFailed "Unsupported type: %s (class: %s, property: %s)".
std::vector<const TRttiProperty*> GetColumnProperties(const TRttiClass& type);
// The column names of GetColumnProperties.
QStringList GetColumnNames(const TRttiClass& type);

#pragma once

#include <QString>

#include <memory>
#include <utility>
#include <vector>

// The attributes that mapped classes and their properties carry. A class's type
// description (CoreTypeInfo.h) lists them next to each property, the way they
// would be written over a declaration:
//     .Property("DocID", &TDocument::DocID, {PrimaryKeyAttribute("DOC_ID"), IdentityAttribute(false)})
// Names given to the attributes are kept lower-cased.

// Base of every attribute.
class TCustomAttribute
{
public:
    virtual ~TCustomAttribute();
};

// One attribute of a list, made from an attribute value of any kind.
class TAttr
{
public:
    template <class A>
    TAttr(A attribute) : m_attribute(std::make_shared<const A>(std::move(attribute)))
    {
        static_assert(std::is_base_of_v<TCustomAttribute, A>, "an attribute");
    }
    const TCustomAttribute* get() const { return m_attribute.get(); }

private:
    std::shared_ptr<const TCustomAttribute> m_attribute;
};

// The attributes of a class or of a property, in the order written.
using TAttributeList = std::vector<TAttr>;

// The first attribute of class A (or derived from it) in the list; nullptr when none.
template <class A>
const A* FindAttributeByClass(const TAttributeList& attributes)
{
    for (const TAttr& a : attributes)
        if (const A* found = dynamic_cast<const A*>(a.get()))
            return found;
    return nullptr;
}

// On a class: the table of its rows.
class TableAttribute : public TCustomAttribute
{
public:
    explicit TableAttribute(const QString& name);
    const QString& Name() const { return FName; }

private:
    QString FName;
};

// On a property: the column that holds it.
class TDBFieldAttribute : public TCustomAttribute
{
public:
    virtual QString FieldName() const = 0;
};

// The column of the property.
class ColumnAttribute : public TDBFieldAttribute
{
public:
    explicit ColumnAttribute(const QString& name);
    QString FieldName() const override { return FFieldName; }

private:
    QString FFieldName;
};

// The property is (part of) the primary key, kept in this column.
class PrimaryKeyAttribute : public TDBFieldAttribute
{
public:
    explicit PrimaryKeyAttribute(const QString& name);
    QString FieldName() const override { return FFieldName; }

private:
    QString FFieldName;
};

// The property holds the value of column FieldName of table TableName.
class ForeignKeyAttribute : public TCustomAttribute
{
public:
    ForeignKeyAttribute(const QString& tableName, const QString& fieldName);
    const QString& TableName() const { return FTableName; }
    const QString& FieldName() const { return FFieldName; }

private:
    QString FTableName;
    QString FFieldName;
};

// The column is filled by the server; with CanUpdate the program supplies the
// value when the row is inserted.
class IdentityAttribute : public TCustomAttribute
{
public:
    explicit IdentityAttribute(bool canUpdate);
    bool CanUpdate() const { return FCanUpdate; }

private:
    bool FCanUpdate;
};

// Text values are cut to this many characters when written.
class MaxLengthAttribute : public TCustomAttribute
{
public:
    explicit MaxLengthAttribute(int maxLength);
    int MaxLength() const { return FMaxLength; }

private:
    int FMaxLength;
};

// The property is not mapped.
class NotMappedAttribute : public TCustomAttribute
{
};

// On a class: its objects have no table of their own; their mapped properties are
// columns of the row of the object that holds them.
class ComplexTypeAttribute : public TCustomAttribute
{
};

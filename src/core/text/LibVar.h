#pragma once

#include "core/Exceptions.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <utility>

class QDataStream;

// Custom variant values carried in QVariant: a name-and-value pair and a
// text-keyed dictionary, reached through late-bound property and method names
// (VarGetProperty, VarFunction ...), and VarInArray, the membership test of a
// value in a list of codes.
//
// Variant conventions: an invalid QVariant is the unassigned (empty) value; a
// valid one that isNull() (QVariant::fromValue(nullptr), a NULL read from SQL)
// is Null. Copying a QVariant copies the pair or dictionary it holds; clearing
// or assigning it frees them.

// Misuse of a variant value.
ZELT_DECLARE_EXCEPTION(EVariantError, Exception);
// A late-bound property, function or procedure that the value does not have.
ZELT_DECLARE_EXCEPTION(EVariantInvalidOpError, EVariantError);
// A value that cannot be converted to the asked type (Null to a number ...).
ZELT_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
// An index outside the entries of a value.
ZELT_DECLARE_EXCEPTION(EVariantRangeError, EVariantError);

// The object of a pair value: a name and a value.
class TSVPairData
{
public:
    TSVPairData() = default;
    TSVPairData(QString name, QVariant value) : Name(std::move(name)), Value(std::move(value)) {}
    QString Name;
    QVariant Value;
    friend bool operator==(const TSVPairData& a, const TSVPairData& b) { return a.Name == b.Name && a.Value == b.Value; }
};

// The object of a dictionary value: values under text keys compared exactly
// (case included), enumerated in the order the keys were first added.
class TSVDictData
{
public:
    int Count() const { return int(m_entries.size()); }
    const QString& KeyAt(int index) const { return m_entries.at(index).first; }
    const QVariant& ValueAt(int index) const { return m_entries.at(index).second; }
    // The value under the key; false when there is none.
    bool TryGetValue(const QString& key, QVariant& value) const;
    // Stores the value under the key, replacing an existing entry in its place.
    void AddOrSetValue(const QString& key, const QVariant& value);
    friend bool operator==(const TSVDictData& a, const TSVDictData& b) { return a.m_entries == b.m_entries; }

private:
    QList<std::pair<QString, QVariant>> m_entries;
};

Q_DECLARE_METATYPE(TSVPairData)
Q_DECLARE_METATYPE(TSVDictData)

// Streaming: the pair as its name and value; the dictionary as its entry count
// and each key and value in enumeration order.
QDataStream& operator<<(QDataStream& out, const TSVPairData& pair);
QDataStream& operator>>(QDataStream& in, TSVPairData& pair);
QDataStream& operator<<(QDataStream& out, const TSVDictData& dict);
QDataStream& operator>>(QDataStream& in, TSVDictData& dict);

// A custom variant type whose values answer late-bound names. Names reach it
// in upper case. Each operation answers false when it does not handle the name.
class TInvokeableVariantType
{
public:
    virtual ~TInvokeableVariantType() = default;
    // The QVariant type of its values.
    virtual QMetaType VarType() const = 0;
    virtual bool GetProperty(QVariant& dest, const QVariant& v, const QString& name) const;
    virtual bool SetProperty(QVariant& v, const QString& name, const QVariant& value) const;
    virtual bool DoFunction(QVariant& dest, const QVariant& v, const QString& name, const QVariantList& args) const;
    virtual bool DoProcedure(QVariant& v, const QString& name, const QVariantList& args) const;
    // True when the value holds nothing worth keeping.
    virtual bool IsClear(const QVariant& v) const = 0;
    // A value of this type made from a value of another type.
    virtual QVariant Cast(const QVariant& source) const = 0;
    // This type's value converted to another type.
    virtual QVariant CastTo(const QVariant& source, QMetaType type) const = 0;
};

// Pair values: properties NAME and VALUE (read and write).
class TSVPairVariantType : public TInvokeableVariantType
{
public:
    QMetaType VarType() const override;
    bool GetProperty(QVariant& dest, const QVariant& v, const QString& name) const override;
    bool SetProperty(QVariant& v, const QString& name, const QVariant& value) const override;
    // True when the value is unassigned.
    bool IsClear(const QVariant& v) const override;
    // A pair with an empty name and the source as value.
    QVariant Cast(const QVariant& source) const override;
    // The pair's value converted.
    QVariant CastTo(const QVariant& source, QMetaType type) const override;
};

// Dictionary values: functions COUNT, ITEM(index), VALUE(key), procedure
// ADD(key, value), and any other name as a property holding an entry.
class TSVDictVariantType : public TInvokeableVariantType
{
public:
    QMetaType VarType() const override;
    bool GetProperty(QVariant& dest, const QVariant& v, const QString& name) const override;
    bool SetProperty(QVariant& v, const QString& name, const QVariant& value) const override;
    bool DoFunction(QVariant& dest, const QVariant& v, const QString& name, const QVariantList& args) const override;
    bool DoProcedure(QVariant& v, const QString& name, const QVariantList& args) const override;
    // True when there are no entries.
    bool IsClear(const QVariant& v) const override;
    // One entry: a pair's name and value, or an empty key and the source.
    QVariant Cast(const QVariant& source) const override;
    // The first entry's value (Null when there is none) converted.
    QVariant CastTo(const QVariant& source, QMetaType type) const override;
};

// The two type objects (registered pair first, then dictionary).
const TSVPairVariantType& SVPairVariantType();
const TSVDictVariantType& SVDictVariantType();
// The custom type of a value, or nullptr for the built-in kinds.
const TInvokeableVariantType* FindCustomVariantType(const QVariant& v);

// A pair value with the name and a copy of the value.
QVariant VarPairCreate(const QString& name, const QVariant& value);

// Late binding: the name is folded to upper case and handed to the value's
// custom type; a name it does not handle raises EVariantInvalidOpError.
QVariant VarGetProperty(const QVariant& v, const QString& name);
void VarSetProperty(QVariant& v, const QString& name, const QVariant& value);
QVariant VarFunction(const QVariant& v, const QString& name, const QVariantList& args = {});
void VarProcedure(QVariant& v, const QString& name, const QVariantList& args);

// True for an unassigned value or a custom value that its type finds clear.
bool VarIsClear(const QVariant& v);
// The value converted to the type (custom types cast their own way); Null to
// any type but a custom one raises EVariantTypeCastError, as does a text that
// is not a number of the asked kind.
QVariant VarAsType(const QVariant& v, QMetaType type);
// True as soon as an element equals the value under variant equality: numbers
// by value, a text against a number as a number, Null only with Null.
bool VarInArray(const QVariant& value, const QVariantList& array);

/*
 * Lets a named pair and a dictionary, both held in a QVariant, be used through properties and
 * methods called by name, and sets the rules for converting and comparing variants. The access
 * functions find the type object for a value, hand it the name in upper case and raise
 * EVariantInvalidOpError when it answers false. Type objects work on a copy of the data, so a
 * change reaches the variant only when the copy is stored back. VarAsType and the type objects
 * call each other, which unwraps nested pairs and dictionaries until a plain value can be
 * converted.
 */
#include "core/text/LibVar.h"

#include "core/text/MiscUtil.h"

#include <QDataStream>

#include <cmath>

namespace {

// The pair type first, then the dictionary type, as soon as the program starts,
// so that streamed values of either are found by name.
[[maybe_unused]] const bool g_registered = [] {
    qRegisterMetaType<TSVPairData>();
    qRegisterMetaType<TSVDictData>();
    return true;
}();

QVariant nullVariant()
{
    return QVariant::fromValue(nullptr);
}

bool isNull_LibVar(const QVariant& v)
{
    // An unassigned variant also reports isNull, so the validity test is what keeps Null and
    // unassigned apart.
    return v.isValid() && v.isNull();
}

QString typeName(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("Empty");
    if (v.isNull())
        return QStringLiteral("Null");
    return QString::fromLatin1(v.metaType().name());
}

[[noreturn]] void cannotConvert(const QVariant& v, QMetaType type)
{
    throw EVariantTypeCastError(QStringLiteral("Невозможно преобразовать значение типа (%1) в тип (%2)")
                                    .arg(typeName(v), QString::fromLatin1(type.name())));
}

bool isIntegral(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Char:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant& v)
{
    const int id = v.metaType().id();
    return isIntegral(v) || id == QMetaType::Double || id == QMetaType::Float;
}

bool isText(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QString;
}

// A text compared with a number is read as a number, as the variant "=" does.
double textAsNumber(const QVariant& v)
{
    QString text = v.toString().trimmed();
    // Only the program's separator is rewritten, so where that is a comma both "1,5" and "1.5"
    // read as 1.5. A text that is no number raises instead of counting as unequal.
    text.replace(DecimalSeparator(), u'.');
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok)
        cannotConvert(v, QMetaType::fromType<double>());
    return d;
}

bool numbersEqual(const QVariant& a, const QVariant& b)
{
    if (isIntegral(a) && isIntegral(b)) {
        const bool aUnsigned = a.metaType().id() == QMetaType::ULongLong || a.metaType().id() == QMetaType::ULong;
        const bool bUnsigned = b.metaType().id() == QMetaType::ULongLong || b.metaType().id() == QMetaType::ULong;
        if (aUnsigned || bUnsigned) {
            const qlonglong other = aUnsigned ? b.toLongLong() : a.toLongLong();
            // A negative number can never equal an unsigned one. Without the sign test, -1 cast to
            // qulonglong would match 18446744073709551615.
            return other >= 0 && (aUnsigned ? a.toULongLong() : b.toULongLong()) == qulonglong(other);
        }
        return a.toLongLong() == b.toLongLong();
    }
    return a.toDouble() == b.toDouble();
}

// The variant "=": unassigned equals unassigned, Null equals Null, numbers by
// value, a text and a number as numbers, other kinds after converting the
// right to the left's type.
bool varEquals(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (isNull_LibVar(a) || isNull_LibVar(b))
        return isNull_LibVar(a) && isNull_LibVar(b);
    if (a.metaType() == b.metaType())
        return a == b;
    // The pair or dictionary is converted to the other side's type, so the nested call compares
    // two values of one type and goes no deeper. This stands before the number and text cases
    // because those recognise plain values only.
    if (FindCustomVariantType(a))
        return varEquals(VarAsType(a, b.metaType()), b);
    if (FindCustomVariantType(b))
        return varEquals(a, VarAsType(b, a.metaType()));
    if (isNumber(a) && isNumber(b))
        return numbersEqual(a, b);
    if (isNumber(a) && isText(b))
        return a.toDouble() == textAsNumber(b);
    if (isText(a) && isNumber(b))
        return textAsNumber(a) == b.toDouble();
    // The order of the operands matters here: 2 against true compares 2 with 1 and fails, while
    // true against 2 turns 2 into true and succeeds.
    return a == VarAsType(b, a.metaType());
}

TSVDictData dictOf(const QVariant& v)
{
    return v.value<TSVDictData>();
}

} // namespace

// ---------------------------------------------------------------- data objects

bool TSVDictData::TryGetValue(const QString& key, QVariant& value) const
{
    // The search is linear and case-sensitive; when the key is absent, value keeps what it held.
    for (const auto& entry : m_entries) {
        if (entry.first == key) {
            value = entry.second;
            return true;
        }
    }
    return false;
}

void TSVDictData::AddOrSetValue(const QString& key, const QVariant& value)
{
    // An existing key keeps its position and only gets the new value, so keys stay unique; a new
    // key goes to the end.
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.append({key, value});
}

QDataStream& operator<<(QDataStream& out, const TSVPairData& pair)
{
    return out << pair.Name << pair.Value;
}

QDataStream& operator>>(QDataStream& in, TSVPairData& pair)
{
    return in >> pair.Name >> pair.Value;
}

QDataStream& operator<<(QDataStream& out, const TSVDictData& dict)
{
    // The count goes first because the reader relies on it to know how many entries follow; both
    // operators must keep the same order of fields.
    out << qint32(dict.Count());
    for (int i = 0; i < dict.Count(); ++i)
        out << dict.KeyAt(i) << dict.ValueAt(i);
    return out;
}

QDataStream& operator>>(QDataStream& in, TSVDictData& dict)
{
    dict = TSVDictData();
    qint32 count = 0;
    in >> count;
    // A stream that fails or ends early stops the loop, and the half-read entry is not added,
    // though entries read before it stay in dict. A negative count reads nothing.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString key;
        QVariant value;
        in >> key >> value;
        if (in.status() == QDataStream::Ok)
            dict.AddOrSetValue(key, value);
    }
    return in;
}

// ---------------------------------------------------------------- type objects

bool TInvokeableVariantType::GetProperty(QVariant&, const QVariant&, const QString&) const
{
    // The base methods answer false, meaning "not supported", which the access functions turn into
    // an exception. A type object therefore needs to override only what it supports.
    return false;
}

bool TInvokeableVariantType::SetProperty(QVariant&, const QString&, const QVariant&) const
{
    return false;
}

bool TInvokeableVariantType::DoFunction(QVariant&, const QVariant&, const QString&, const QVariantList&) const
{
    return false;
}

bool TInvokeableVariantType::DoProcedure(QVariant&, const QString&, const QVariantList&) const
{
    return false;
}

QMetaType TSVPairVariantType::VarType() const
{
    return QMetaType::fromType<TSVPairData>();
}

bool TSVPairVariantType::GetProperty(QVariant& dest, const QVariant& v, const QString& name) const
{
    const TSVPairData pair = v.value<TSVPairData>();
    // The comparison is exact, so the name must arrive in upper case, as VarGetProperty passes it.
    if (name == u"NAME")
        dest = pair.Name;
    else if (name == u"VALUE")
        dest = pair.Value;
    else
        return false;
    return true;
}

bool TSVPairVariantType::SetProperty(QVariant& v, const QString& name, const QVariant& value) const
{
    TSVPairData pair = v.value<TSVPairData>();
    if (name == u"NAME")
        pair.Name = value.toString();
    else if (name == u"VALUE")
        pair.Value = value;
    else
        return false;
    // The local pair is a copy, so without this the change would be lost. An unknown name has
    // already returned, leaving v as it was.
    v.setValue(pair);
    return true;
}

bool TSVPairVariantType::IsClear(const QVariant& v) const
{
    // Only an unassigned value counts as clear: a pair holding Null is not clear, and the name
    // plays no part.
    return !v.value<TSVPairData>().Value.isValid();
}

QVariant TSVPairVariantType::Cast(const QVariant& source) const
{
    return VarPairCreate(QString(), source);
}

QVariant TSVPairVariantType::CastTo(const QVariant& source, QMetaType type) const
{
    // The name is dropped and the value converted in its place. If the value is itself a pair,
    // VarAsType comes back here for the inner one.
    return VarAsType(source.value<TSVPairData>().Value, type);
}

QMetaType TSVDictVariantType::VarType() const
{
    return QMetaType::fromType<TSVDictData>();
}

bool TSVDictVariantType::GetProperty(QVariant& dest, const QVariant& v, const QString& name) const
{
    // An absent key answers false, so VarGetProperty raises for it, whereas the VALUE function
    // below gives Null.
    return dictOf(v).TryGetValue(name, dest);
}

bool TSVDictVariantType::SetProperty(QVariant& v, const QString& name, const QVariant& value) const
{
    TSVDictData dict = dictOf(v);
    dict.AddOrSetValue(name, value);
    v.setValue(dict);
    return true;
}

bool TSVDictVariantType::DoFunction(QVariant& dest, const QVariant& v, const QString& name, const QVariantList& args) const
{
    const TSVDictData dict = dictOf(v);
    // COUNT needs no arguments, so it is handled before an empty list is refused; ITEM and VALUE
    // read args[0] and depend on that check.
    if (name == u"COUNT") {
        dest = qint32(dict.Count());
        return true;
    }
    if (args.isEmpty())
        return false;
    if (name == u"ITEM") {
        // The index is zero-based and may come in any form that converts to int, such as the text
        // "2". With 3 entries, 0 to 2 are accepted and 3 raises.
        const int index = VarAsType(args[0], QMetaType::fromType<int>()).toInt();
        if (index < 0 || index >= dict.Count())
            throw EVariantRangeError(QStringLiteral("Индекс %1 вне допустимого диапазона (элементов: %2)")
                                         .arg(index).arg(dict.Count()));
        dest = VarPairCreate(dict.KeyAt(index), dict.ValueAt(index));
        return true;
    }
    if (name == u"VALUE") {
        // VarFunction upper-cases the method name but not the arguments, so the key is upper-cased
        // here.
        if (!dict.TryGetValue(args[0].toString().toUpper(), dest))
            dest = nullVariant();
        return true;
    }
    return false;
}

bool TSVDictVariantType::DoProcedure(QVariant& v, const QString& name, const QVariantList& args) const
{
    if (name != u"ADD" || args.size() != 2)
        return false;
    // The entry is added to a copy, which setValue then stores back into v; an existing key has
    // its value replaced.
    TSVDictData dict = dictOf(v);
    dict.AddOrSetValue(args[0].toString(), args[1]);
    v.setValue(dict);
    return true;
}

bool TSVDictVariantType::IsClear(const QVariant& v) const
{
    return dictOf(v).Count() == 0;
}

QVariant TSVDictVariantType::Cast(const QVariant& source) const
{
    TSVDictData dict;
    // A pair becomes an entry under its own name; any other value, Null and unassigned included,
    // goes under an empty key.
    if (source.metaType() == QMetaType::fromType<TSVPairData>()) {
        const TSVPairData pair = source.value<TSVPairData>();
        dict.AddOrSetValue(pair.Name, pair.Value);
    } else {
        dict.AddOrSetValue(QString(), source);
    }
    return QVariant::fromValue(dict);
}

QVariant TSVDictVariantType::CastTo(const QVariant& source, QMetaType type) const
{
    const TSVDictData dict = dictOf(source);
    // Only the first entry takes part. An empty dictionary converts as Null, which VarAsType
    // refuses for a type such as int or QString.
    return VarAsType(dict.Count() > 0 ? dict.ValueAt(0) : nullVariant(), type);
}

const TSVPairVariantType& SVPairVariantType()
{
    // Created on the first call and kept until the program ends, so the pointer that
    // FindCustomVariantType returns needs no owner.
    static const TSVPairVariantType type;
    return type;
}

const TSVDictVariantType& SVDictVariantType()
{
    static const TSVDictVariantType type;
    return type;
}

const TInvokeableVariantType* FindCustomVariantType(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<TSVPairData>())
        return &SVPairVariantType();
    if (v.metaType() == QMetaType::fromType<TSVDictData>())
        return &SVDictVariantType();
    return nullptr;
}

// ---------------------------------------------------------------- variant system

QVariant VarPairCreate(const QString& name, const QVariant& value)
{
    return QVariant::fromValue(TSVPairData(name, value));
}

namespace {

const TInvokeableVariantType& invokeable(const QVariant& v, const QString& name)
{
    const TInvokeableVariantType* type = FindCustomVariantType(v);
    if (!type)
        throw EVariantInvalidOpError(QStringLiteral("Значение типа (%1) не имеет свойств и методов (\"%2\")").arg(typeName(v), name));
    return *type;
}

[[noreturn]] void notHandled(const QVariant& v, const QString& name)
{
    throw EVariantInvalidOpError(QStringLiteral("Значение типа (%1) не поддерживает свойство или метод \"%2\"").arg(typeName(v), name));
}

} // namespace

QVariant VarGetProperty(const QVariant& v, const QString& name)
{
    QVariant dest;
    // The type object gets the upper-cased name, while an error message shows the caller's
    // spelling.
    if (!invokeable(v, name).GetProperty(dest, v, name.toUpper()))
        notHandled(v, name);
    return dest;
}

void VarSetProperty(QVariant& v, const QString& name, const QVariant& value)
{
    if (!invokeable(v, name).SetProperty(v, name.toUpper(), value))
        notHandled(v, name);
}

QVariant VarFunction(const QVariant& v, const QString& name, const QVariantList& args)
{
    QVariant dest;
    if (!invokeable(v, name).DoFunction(dest, v, name.toUpper(), args))
        notHandled(v, name);
    return dest;
}

void VarProcedure(QVariant& v, const QString& name, const QVariantList& args)
{
    if (!invokeable(v, name).DoProcedure(v, name.toUpper(), args))
        notHandled(v, name);
}

bool VarIsClear(const QVariant& v)
{
    if (const TInvokeableVariantType* type = FindCustomVariantType(v))
        return type->IsClear(v);
    // A plain Null is a valid variant and so is not clear.
    return !v.isValid();
}

QVariant VarAsType(const QVariant& v, QMetaType type)
{
    if (v.metaType() == type)
        return v;
    // Pair and dictionary targets come before the checks for unassigned and Null, because they can
    // wrap such values where a plain type would raise or read zero.
    if (type == QMetaType::fromType<TSVPairData>())
        return SVPairVariantType().Cast(v);
    if (type == QMetaType::fromType<TSVDictData>())
        return SVDictVariantType().Cast(v);
    if (const TInvokeableVariantType* custom = FindCustomVariantType(v))
        return custom->CastTo(v, type);
    if (!v.isValid()) {
        // Unassigned reads as an empty text or zero.
        if (type == QMetaType::fromType<QString>())
            return QString();
        // Converting an integer 0 gives the target's own zero, such as 0.0 or false. Text is
        // handled above because this route would give "0" instead of an empty text.
        QVariant zero(0);
        if (!zero.convert(type))
            cannotConvert(v, type);
        return zero;
    }
    if (v.isNull())
        cannotConvert(v, type);
    // The conversion works on a copy, so on failure the message can still name the type of the
    // original v.
    QVariant r = v;
    if (!r.convert(type))
        cannotConvert(v, type);
    return r;
}

bool VarInArray(const QVariant& value, const QVariantList& array)
{
    // The search stops at the first match, so a later element that cannot be converted raises only
    // if no earlier one matched: 5 in (5, "abc") is true, while 5 in ("abc", 5) raises.
    for (const QVariant& element : array)
        if (varEquals(value, element))
            return true;
    return false;
}

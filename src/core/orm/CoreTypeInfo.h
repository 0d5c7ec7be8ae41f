#pragma once

#include "core/orm/CoreDBAttributes.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class QChar;
class QDate;
class QDateTime;
class TRttiClass;

// The run-time description of the classes that the object-relational mapper
// reads and writes: each mapped class publishes its name, base class, how an
// instance is made, its class attributes and its properties in declaration order
// (name, kind, readability, writability, accessors, attributes). A class
// describes itself once, in its source file:
//
//     class TDocument : public TOrmObject
//     {
//         ZELT_MAPPED_CLASS(TDocument, TOrmObject)
//     public:
//         qint64 DocID = 0;
//         QString Name;
//     };
//     const TRttiClass& TDocument::StaticClass()
//     {
//         static const TRttiClass info = TRttiClassOf<TDocument>("TDocument")
//             .Attributes({TableAttribute("Documents")})
//             .Property("DocID", &TDocument::DocID, {PrimaryKeyAttribute("DOC_ID"), IdentityAttribute(false)})
//             .Property("Name", &TDocument::Name);
//         return info;
//     }
//
// A member's C++ type decides the property's kind: int (Integer), qint64 (Int64),
// double, QDateTime and QDate (Float), QString (string), QChar (wide character),
// char (character), QVariant (variant), QByteArray (byte array), std::vector
// (other dynamic arrays), std::unique_ptr<T> of a mapped class (a class property
// that may hold nothing), a mapped object or list held by value (a class property
// that is only read), bool and enumerations (Enumeration, which has no column).

// The root of every mapped class.
class TOrmObject
{
public:
    virtual ~TOrmObject();
    // Runs once the object is made, for the mapper as for every other creator.
    virtual void AfterConstruction() {}
    // The description of the object's own class.
    virtual const TRttiClass& ClassType() const;
    // The description of the root class: no properties, no base.
    static const TRttiClass& StaticClass();
};

// In a mapped class's body: names its base and declares its description.
#define ZELT_MAPPED_CLASS(Class, Base)                                  \
public:                                                                 \
    using inherited = Base;                                             \
    static const TRttiClass& StaticClass();                             \
    const TRttiClass& ClassType() const override { return StaticClass(); } \
private:

// Kinds of properties.
enum TTypeKind {
    tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod, tkWChar,
    tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64, tkDynArray, tkUString,
    tkClassRef, tkPointer, tkProcedure
};

enum TMemberVisibility { mvPrivate, mvProtected, mvPublic, mvPublished };

using TRttiClassGetter = const TRttiClass& (*)();

// One property of a class.
struct TRttiProperty
{
    QString Name;
    // The name of the property's type ("Integer", "Boolean", "TDocument" ...).
    QString TypeName;
    TTypeKind Kind = tkUnknown;
    TMemberVisibility Visibility = mvPublished;
    // A dynamic array of bytes (kept as QByteArray).
    bool IsByteArray = false;
    // Class properties: the class the property is declared with; nullptr for a
    // class without a description of its own (a collection).
    TRttiClassGetter PropertyClass = nullptr;
    // Values of the other kinds (NULL: an invalid QVariant).
    std::function<QVariant(const TOrmObject&)> Getter;
    std::function<void(TOrmObject&, const QVariant&)> Setter;
    // Class properties: the object held (nullptr for none); the setter takes it over.
    std::function<TOrmObject*(TOrmObject&)> ObjectGetter;
    std::function<void(TOrmObject&, std::unique_ptr<TOrmObject>)> ObjectSetter;
    TAttributeList Attributes;
    // The class that declares the property.
    TRttiClassGetter DeclaringClass = nullptr;

    bool IsReadable() const { return Getter || ObjectGetter; }
    bool IsWritable() const { return Setter || ObjectSetter; }
    const TRttiClass* GetPropertyClass() const { return PropertyClass ? &PropertyClass() : nullptr; }
};

// One class.
class TRttiClass
{
public:
    QString Name;
    // The base class; nullptr for the root.
    TRttiClassGetter Parent = nullptr;
    std::function<std::unique_ptr<TOrmObject>()> Factory;
    TAttributeList ClassAttributes;
    // Properties declared by this class, in declaration order.
    std::vector<TRttiProperty> DeclaredProperties;

    const TRttiClass* ParentClass() const { return Parent ? &Parent() : nullptr; }
    // A new instance with its after-construction hook run; EAssertionFailed for a
    // class that cannot be made.
    std::unique_ptr<TOrmObject> CreateInstance() const;
    // Public and published properties, inherited ones included, the most derived
    // first; a name met again further up is taken once, at its most derived place.
    std::vector<const TRttiProperty*> GetProperties() const;
    // True for this class and for classes derived from it.
    bool InheritsFrom(const TRttiClass& other) const;
    // A property of this class (not of its bases) by name; nullptr when none.
    const TRttiProperty* FindDeclaredProperty(const QString& name) const;
};

namespace rttidetail {

// Conversions of column values into members; NULL gives the empty value of the
// type, a text that is no number raises EConvertError.
void AssignVariant(int& target, const QVariant& value);
void AssignVariant(qint64& target, const QVariant& value);
void AssignVariant(double& target, const QVariant& value);
void AssignVariant(QString& target, const QVariant& value);
void AssignVariant(QChar& target, const QVariant& value);
void AssignVariant(char& target, const QVariant& value);
void AssignVariant(QVariant& target, const QVariant& value);
void AssignVariant(QByteArray& target, const QVariant& value);
void AssignVariant(QDateTime& target, const QVariant& value);
void AssignVariant(QDate& target, const QVariant& value);
void AssignVariant(bool& target, const QVariant& value);
QVariant ToVariant(int value);
QVariant ToVariant(qint64 value);
QVariant ToVariant(double value);
QVariant ToVariant(const QString& value);
QVariant ToVariant(const QChar& value);
QVariant ToVariant(char value);
QVariant ToVariant(const QVariant& value);
QVariant ToVariant(const QByteArray& value);
QVariant ToVariant(bool value);
QVariant ToVariant(const QDateTime& value);
QVariant ToVariant(const QDate& value);

template <class T> struct IsUniquePtr : std::false_type {};
template <class T> struct IsUniquePtr<std::unique_ptr<T>> : std::true_type { using Element = T; };
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

// The kind and type name of a member type.
template <class M>
void Describe(TRttiProperty& p)
{
    if constexpr (std::is_same_v<M, bool>) {
        p.Kind = tkEnumeration; p.TypeName = QStringLiteral("Boolean");
    } else if constexpr (std::is_enum_v<M>) {
        p.Kind = tkEnumeration; p.TypeName = QString::fromLatin1(QMetaType::fromType<M>().name());
    } else if constexpr (std::is_same_v<M, int>) {
        p.Kind = tkInteger; p.TypeName = QStringLiteral("Integer");
    } else if constexpr (std::is_same_v<M, qint64>) {
        p.Kind = tkInt64; p.TypeName = QStringLiteral("Int64");
    } else if constexpr (std::is_same_v<M, double>) {
        p.Kind = tkFloat; p.TypeName = QStringLiteral("Double");
    } else if constexpr (std::is_same_v<M, QDateTime>) {
        p.Kind = tkFloat; p.TypeName = QStringLiteral("TDateTime");
    } else if constexpr (std::is_same_v<M, QDate>) {
        p.Kind = tkFloat; p.TypeName = QStringLiteral("TDate");
    } else if constexpr (std::is_same_v<M, QString>) {
        p.Kind = tkUString; p.TypeName = QStringLiteral("string");
    } else if constexpr (std::is_same_v<M, QChar>) {
        p.Kind = tkWChar; p.TypeName = QStringLiteral("WideChar");
    } else if constexpr (std::is_same_v<M, char>) {
        p.Kind = tkChar; p.TypeName = QStringLiteral("AnsiChar");
    } else if constexpr (std::is_same_v<M, QVariant>) {
        p.Kind = tkVariant; p.TypeName = QStringLiteral("Variant");
    } else if constexpr (std::is_same_v<M, QByteArray>) {
        p.Kind = tkDynArray; p.TypeName = QStringLiteral("TBytes"); p.IsByteArray = true;
    } else if constexpr (IsVector<M>::value) {
        p.Kind = tkDynArray; p.TypeName = QStringLiteral("TArray");
    } else if constexpr (IsUniquePtr<M>::value) {
        using E = typename IsUniquePtr<M>::Element;
        p.Kind = tkClass; p.PropertyClass = &E::StaticClass;
    } else {
        static_assert(std::is_base_of_v<TOrmObject, M>, "a member type that a property can have");
        p.Kind = tkClass;
        p.PropertyClass = &M::StaticClass;
    }
}

} // namespace rttidetail

// Builds the description of class T (which names its base as T::inherited).
template <class T>
class TRttiClassOf
{
public:
    explicit TRttiClassOf(const QString& name)
    {
        m_class.Name = name;
        m_class.Parent = &T::inherited::StaticClass;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            m_class.Factory = [] { return std::unique_ptr<TOrmObject>(new T()); };
    }

    // The class's attributes (TableAttribute, ComplexTypeAttribute ...).
    TRttiClassOf& Attributes(std::initializer_list<TAttr> attributes)
    {
        m_class.ClassAttributes.insert(m_class.ClassAttributes.end(), attributes);
        return *this;
    }

    // A property over a data member, readable and writable (a mapped object or a
    // list held by value: only readable). The member may be a base class's, which
    // the class declares again (to give it other attributes).
    template <class M, class C>
        requires std::is_base_of_v<C, T>
    TRttiClassOf& Property(const QString& name, M C::*declared, std::initializer_list<TAttr> attributes = {},
                           TMemberVisibility visibility = mvPublished)
    {
        M T::*member = declared;
        TRttiProperty& p = Add(name, attributes, visibility);
        rttidetail::Describe<M>(p);
        if constexpr (rttidetail::IsUniquePtr<M>::value) {
            using E = typename rttidetail::IsUniquePtr<M>::Element;
            p.ObjectGetter = [member](TOrmObject& o) -> TOrmObject* { return (static_cast<T&>(o).*member).get(); };
            p.ObjectSetter = [member](TOrmObject& o, std::unique_ptr<TOrmObject> value) {
                E* typed = dynamic_cast<E*>(value.get());
                if (typed)
                    value.release();
                (static_cast<T&>(o).*member).reset(typed);
            };
        } else if constexpr (std::is_base_of_v<TOrmObject, M>) {
            p.ObjectGetter = [member](TOrmObject& o) -> TOrmObject* { return &(static_cast<T&>(o).*member); };
        } else if constexpr (rttidetail::IsVector<M>::value) {
            // Arrays other than bytes have no column value; they are only described.
            p.Getter = [](const TOrmObject&) { return QVariant(); };
            p.Setter = [](TOrmObject&, const QVariant&) {};
        } else if constexpr (std::is_enum_v<M>) {
            p.Getter = [member](const TOrmObject& o) { return QVariant(int(static_cast<const T&>(o).*member)); };
            p.Setter = [member](TOrmObject& o, const QVariant& v) { static_cast<T&>(o).*member = M(v.toInt()); };
        } else {
            p.Getter = [member](const TOrmObject& o) { return rttidetail::ToVariant(static_cast<const T&>(o).*member); };
            p.Setter = [member](TOrmObject& o, const QVariant& v) {
                rttidetail::AssignVariant(static_cast<T&>(o).*member, v);
            };
        }
        return *this;
    }

    // A property of a simple kind read and written through functions of the class
    // (a value it computes or converts); without a setter it is read-only.
    template <class V>
    TRttiClassOf& Accessor(const QString& name, std::function<V(const T&)> getter,
                           std::function<void(T&, const V&)> setter, std::initializer_list<TAttr> attributes = {},
                           TMemberVisibility visibility = mvPublished)
    {
        TRttiProperty& p = Add(name, attributes, visibility);
        rttidetail::Describe<V>(p);
        p.Getter = [getter](const TOrmObject& o) { return rttidetail::ToVariant(getter(static_cast<const T&>(o))); };
        if (setter)
            p.Setter = [setter](TOrmObject& o, const QVariant& v) {
                V value{};
                rttidetail::AssignVariant(value, v);
                setter(static_cast<T&>(o), value);
            };
        return *this;
    }

    // The description built (taken over: the builder is done with it).
    operator TRttiClass() { return std::move(m_class); }

private:
    TRttiProperty& Add(const QString& name, std::initializer_list<TAttr> attributes, TMemberVisibility visibility)
    {
        TRttiProperty& p = m_class.DeclaredProperties.emplace_back();
        p.Name = name;
        p.Visibility = visibility;
        p.Attributes.assign(attributes.begin(), attributes.end());
        p.DeclaringClass = &T::StaticClass;
        return p;
    }

    TRttiClass m_class;
};

/*
 * Describes classes at run time and converts values between QVariant and member types.
 * Descriptions link through ParentClass up to TOrmObject, and GetProperties and InheritsFrom climb
 * that chain from the most derived class. Setters of plain-valued properties pass column values to
 * AssignVariant and their getters pass members to ToVariant, the overload following the member's
 * type.
 */
#include "core/orm/CoreTypeInfo.h"

#include "core/Exceptions.h"

#include <QDateTime>
#include <QSet>

TOrmObject::~TOrmObject() = default;

const TRttiClass& TOrmObject::ClassType() const
{
    return StaticClass();
}

const TRttiClass& TOrmObject::StaticClass()
{
    // One static object per class matters because InheritsFrom compares descriptions by address.
    static const TRttiClass info = [] {
        TRttiClass c;
        c.Name = QStringLiteral("TOrmObject");
        c.Factory = [] { return std::make_unique<TOrmObject>(); };
        return c;
    }();
    return info;
}

std::unique_ptr<TOrmObject> TRttiClass::CreateInstance() const
{
    // TRttiClassOf leaves the factory empty for classes that are abstract or have no default
    // constructor.
    if (!Factory)
        throw EAssertionFailed(QStringLiteral("Cannot create an instance of %1").arg(Name));
    std::unique_ptr<TOrmObject> object = Factory();
    // Called only after the factory returns, so the virtual call reaches the most derived
    // override; from a base constructor it would not.
    object->AfterConstruction();
    return object;
}

std::vector<const TRttiProperty*> TRttiClass::GetProperties() const
{
    std::vector<const TRttiProperty*> result;
    QSet<QString> seen;
    for (const TRttiClass* c = this; c; c = c->ParentClass()) {
        for (const TRttiProperty& p : c->DeclaredProperties) {
            // Tested before the name is recorded, so a private or protected redeclaration does not
            // hide a public property of the same name in a base.
            if (p.Visibility != mvPublic && p.Visibility != mvPublished)
                continue;
            if (seen.contains(p.Name))
                continue;
            seen.insert(p.Name);
            // The pointer refers into DeclaredProperties, so that vector must not change while
            // results are in use.
            result.push_back(&p);
        }
    }
    return result;
}

bool TRttiClass::InheritsFrom(const TRttiClass& other) const
{
    for (const TRttiClass* c = this; c; c = c->ParentClass())
        if (c == &other)
            return true;
    return false;
}

const TRttiProperty* TRttiClass::FindDeclaredProperty(const QString& name) const
{
    // Names are compared case-sensitively.
    for (const TRttiProperty& p : DeclaredProperties)
        if (p.Name == name)
            return &p;
    return nullptr;
}

namespace rttidetail {

namespace {

bool isNull_CoreTypeInfo(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

[[noreturn]] void notANumber(const QVariant& value)
{
    throw EConvertError(QStringLiteral("«%1» не является числом").arg(value.toString()));
}

qint64 toInt64(const QVariant& value)
{
    if (isNull_CoreTypeInfo(value))
        return 0;
    bool ok = false;
    qint64 n = value.toLongLong(&ok);
    if (ok)
        return n;
    // Decimals come as text ("12.00"): a whole number in that form counts.
    const double d = value.toString().trimmed().toDouble(&ok);
    if (!ok)
        notANumber(value);
    // The cast drops any fraction: the text "12.75" fails toLongLong, parses as 12.75 and gives
    // 12.
    return qint64(d);
}

} // namespace

void AssignVariant(int& target, const QVariant& value)
{
    target = int(toInt64(value));
}

void AssignVariant(qint64& target, const QVariant& value)
{
    target = toInt64(value);
}

void AssignVariant(double& target, const QVariant& value)
{
    if (isNull_CoreTypeInfo(value)) {
        target = 0;
        return;
    }
    bool ok = false;
    // Text is parsed with a decimal point whatever the locale, so "3.5" is accepted and "3,5"
    // raises EConvertError.
    const double d = value.metaType().id() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                                 : value.toDouble(&ok);
    if (!ok)
        notANumber(value);
    target = d;
}

void AssignVariant(QString& target, const QVariant& value)
{
    target = isNull_CoreTypeInfo(value) ? QString() : value.toString();
}

void AssignVariant(QChar& target, const QVariant& value)
{
    const QString text = isNull_CoreTypeInfo(value) ? QString() : value.toString();
    // Only the first character is kept: "AB" gives 'A'. Empty text gives the null character, which
    // ToVariant turns back into NULL.
    target = text.isEmpty() ? QChar() : text.at(0);
}

void AssignVariant(char& target, const QVariant& value)
{
    const QString text = isNull_CoreTypeInfo(value) ? QString() : value.toString();
    target = text.isEmpty() ? '\0' : text.at(0).toLatin1();
}

void AssignVariant(QVariant& target, const QVariant& value)
{
    // A typed null becomes an invalid QVariant, the form in which properties report NULL.
    target = isNull_CoreTypeInfo(value) ? QVariant() : value;
}

void AssignVariant(QByteArray& target, const QVariant& value)
{
    target = isNull_CoreTypeInfo(value) ? QByteArray() : value.toByteArray();
}

void AssignVariant(QDateTime& target, const QVariant& value)
{
    target = isNull_CoreTypeInfo(value) ? QDateTime() : value.toDateTime();
}

void AssignVariant(QDate& target, const QVariant& value)
{
    target = isNull_CoreTypeInfo(value) ? QDate() : value.toDate();
}

void AssignVariant(bool& target, const QVariant& value)
{
    target = !isNull_CoreTypeInfo(value) && value.toBool();
}

// Numbers have no empty value: a NULL read into an int becomes 0 and is given back as 0, not NULL.
QVariant ToVariant(int value) { return value; }
QVariant ToVariant(qint64 value) { return value; }
QVariant ToVariant(double value) { return value; }
QVariant ToVariant(const QString& value) { return value; }
QVariant ToVariant(const QChar& value) { return value.isNull() ? QVariant() : QVariant(QString(value)); }
QVariant ToVariant(char value) { return value ? QVariant(QString(QLatin1Char(value))) : QVariant(); }
QVariant ToVariant(const QVariant& value) { return value; }
QVariant ToVariant(const QByteArray& value) { return value; }
QVariant ToVariant(bool value) { return value; }
// An invalid date stands for NULL, so a NULL column survives being read and written back.
QVariant ToVariant(const QDateTime& value) { return value.isValid() ? QVariant(value) : QVariant(); }
QVariant ToVariant(const QDate& value) { return value.isValid() ? QVariant(value) : QVariant(); }

} // namespace rttidetail

/*
 * Derives a table name and a flat list of columns from the attributes and properties of a
 * described class. Attributes are sought on the item itself first and then on its ancestors, so
 * the nearest one wins. collectColumns walks the mapped properties and descends into complex
 * types, while the name functions fall back to the declared names when no attribute is found.
 */
#include "core/orm/CoreDB.h"

#include "core/Exceptions.h"

#include <QStringList>

const TCustomAttribute* FindAttribute(const TAttributeList& attributes, bool (*isA)(const TCustomAttribute*))
{
    for (const TAttr& a : attributes)
        if (isA(a.get()))
            return a.get();
    return nullptr;
}

const TCustomAttribute* FindTypeAttribute(const TRttiClass& type, bool (*isA)(const TCustomAttribute*))
{
    for (const TRttiClass* c = &type; c; c = c->ParentClass())
        if (const TCustomAttribute* a = FindAttribute(c->ClassAttributes, isA))
            return a;
    return nullptr;
}

const TCustomAttribute* FindPropertyAttribute(const TRttiProperty& property, bool (*isA)(const TCustomAttribute*))
{
    if (const TCustomAttribute* a = FindAttribute(property.Attributes, isA))
        return a;
    if (!property.DeclaringClass)
        return nullptr;
    // Starts at the parent because the property's own attributes were tried above. A property
    // redeclared without a field attribute thus keeps the column name given in an ancestor, and
    // ancestors that do not declare it are passed over.
    for (const TRttiClass* c = property.DeclaringClass().ParentClass(); c; c = c->ParentClass())
        if (const TRttiProperty* ancestor = c->FindDeclaredProperty(property.Name))
            if (const TCustomAttribute* a = FindAttribute(ancestor->Attributes, isA))
                return a;
    return nullptr;
}

std::vector<const TRttiProperty*> GetMappedProperties(const TRttiClass& type)
{
    std::vector<const TRttiProperty*> result;
    for (const TRttiProperty* p : type.GetProperties())
        if (!HasPropertyAttribute<NotMappedAttribute>(*p))
            result.push_back(p);
    return result;
}

QString GetColumnName(const TRttiProperty& property)
{
    if (const TDBFieldAttribute* a = FindPropertyAttribute<TDBFieldAttribute>(property))
        return a->FieldName();
    return property.Name;
}

QString GetTableName(const TRttiClass& type)
{
    if (const TableAttribute* a = FindTypeAttribute<TableAttribute>(type))
        return a->Name();
    return type.Name;
}

bool IsComplexType(const TRttiClass* type)
{
    // Null gives false, which lets collectColumns pass the result of GetPropertyClass without a
    // test.
    return type && FindTypeAttribute<ComplexTypeAttribute>(*type) != nullptr;
}

bool IsSimpleKind(const TRttiProperty& property)
{
    switch (property.Kind) {
    case tkInteger: case tkChar: case tkFloat: case tkString: case tkWChar: case tkLString: case tkWString:
    case tkVariant: case tkInt64: case tkUString:
        return true;
    default:
        return false;
    }
}

namespace {

// Nested columns take the place of their complex property: Id, Address with City and Street, then
// Name gives Id, City, Street, Name. Read-only simple and array properties and classes that are
// not complex are skipped silently, but any other kind throws. A complex type must not contain
// itself, as the recursion has no other end.
void collectColumns(const TRttiClass& type, std::vector<const TRttiProperty*>& result)
{
    for (const TRttiProperty* p : GetMappedProperties(type)) {
        if (IsSimpleKind(*p) || p->Kind == tkDynArray) {
            if (p->IsWritable())
                result.push_back(p);
        } else if (p->Kind == tkClass) {
            const TRttiClass* nested = p->GetPropertyClass();
            if (IsComplexType(nested))
                collectColumns(*nested, result);
        } else {
            throw EAssertionFailed(QStringLiteral("Unsupported type: %1 (class: %2, property: %3)")
                                       .arg(p->TypeName, type.Name, p->Name));
        }
    }
}

} // namespace

std::vector<const TRttiProperty*> GetColumnProperties(const TRttiClass& type)
{
    std::vector<const TRttiProperty*> result;
    collectColumns(type, result);
    return result;
}

QStringList GetColumnNames(const TRttiClass& type)
{
    // Names come in the order of GetColumnProperties, so equal positions in both lists belong
    // together.
    QStringList names;
    for (const TRttiProperty* p : GetColumnProperties(type))
        names << GetColumnName(*p);
    return names;
}

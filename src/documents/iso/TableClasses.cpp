/*
 * Builds the run-time description of a class that differs from its base only by a table of rows.
 * DescribeTableClass finds each row's property among the ancestors, copies that declaration and
 * gives the copy the row's own XML and column attributes. A name that no ancestor declares stops
 * the build with an exception.
 */
#include "documents/iso/TableClasses.h"

#include "core/Exceptions.h"
#include "core/orm/CoreSerializationAttributes.h"

#include <cstring>

namespace {

bool IsDash(const char* text)
{
    return text && std::strcmp(text, "-") == 0;
}

// The search begins at from itself and climbs, so a nearer redeclaration hides a farther one.
const TRttiProperty* AncestorDeclaration(const TRttiClass* from, const QString& name)
{
    for (const TRttiClass* c = from; c; c = c->ParentClass())
        if (const TRttiProperty* p = c->FindDeclaredProperty(name))
            return p;
    return nullptr;
}

} // namespace

TRttiClass DescribeTableClass(const QString& name, TRttiClassGetter self, TRttiClassGetter parent,
                              std::function<std::unique_ptr<TOrmObject>()> factory,
                              std::span<const TPropertyRow> rows, TAttributeList classAttributes)
{
    TRttiClass type;
    type.Name = name;
    type.Parent = parent;
    type.Factory = std::move(factory);
    type.ClassAttributes = std::move(classAttributes);
    for (const TPropertyRow& row : rows) {
        const QString propertyName = QString::fromLatin1(row.Name);
        const TRttiProperty* base = AncestorDeclaration(&parent(), propertyName);
        if (!base)
            throw EAssertionFailed(QStringLiteral("%1: %2 has no property %3").arg(name, parent().Name, propertyName));
        TRttiProperty p = *base;
        p.Visibility = mvPublished;
        // Stored without being called: TTableClass::StaticClass passes its own address while its
        // static is still being initialized, and calling it here would re-enter that
        // initialization.
        p.DeclaringClass = self;
        // The copy keeps the base's kind and accessors but not its attributes; a null Path thus
        // leaves none here, and the serializer falls back to the ancestor's.
        p.Attributes.clear();
        if (IsDash(row.Path))
            p.Attributes.emplace_back(XMLNotMappedAttribute());
        else if (row.Path)
            p.Attributes.emplace_back(XMLPathAttribute(QString::fromLatin1(row.Path)));
        if (IsDash(row.Column))
            p.Attributes.emplace_back(NotMappedAttribute());
        else if (row.Column)
            p.Attributes.emplace_back(ColumnAttribute(QString::fromLatin1(row.Column)));
        if (row.MaxLength > 0)
            p.Attributes.emplace_back(MaxLengthAttribute(row.MaxLength));
        type.DeclaredProperties.push_back(std::move(p));
    }
    return type;
}

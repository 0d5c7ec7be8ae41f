#pragma once

#include "core/orm/CoreDBAttributes.h"

// Attributes that the XML serializer reads from the same type descriptions.

// The element path of a property.
class XMLPathAttribute : public TCustomAttribute
{
public:
    explicit XMLPathAttribute(const QString& path);
    const QString& Path() const { return FPath; }

private:
    QString FPath;
};

// The element name of a property and whether the element must be present.
class NodeNameAttribute : public TCustomAttribute
{
public:
    explicit NodeNameAttribute(const QString& name, bool required = false);
    const QString& Name() const { return FName; }
    bool Required() const { return FRequired; }

private:
    QString FName;
    bool FRequired;
};

// The property is not serialized.
class XMLNotMappedAttribute : public TCustomAttribute
{
};

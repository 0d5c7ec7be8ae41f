/*
 * Stores the constructor arguments of two property attributes for their accessors to return.
 */
#include "core/orm/CoreSerializationAttributes.h"

XMLPathAttribute::XMLPathAttribute(const QString& path) : FPath(path)
{
}

NodeNameAttribute::NodeNameAttribute(const QString& name, bool required) : FName(name), FRequired(required)
{
}

#include "xml/docs/ImportedField.h"

TImportedField::TImportedField(const QVariant& AValue, const QString& AName, const QString& ATag,
                               const QString& AValueType, const QString& AAttribute)
    : Name(AName), Attribute(AAttribute), Tag(ATag), Value(AValue), ValueType(AValueType)
{
}

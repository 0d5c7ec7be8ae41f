/*
 * Builds the holder that carries a value from a file's tag to a table column, and the error that
 * names the tag of a bad value.
 */
#include "xml/docs/ImportedField.h"

TImportedField::TImportedField(const QVariant& AValue, const QString& AName, const QString& ATag,
                               const QString& AValueType, const QString& AAttribute)
    : Name(AName), Attribute(AAttribute), Tag(ATag), Value(AValue), ValueType(AValueType)
{
}

ELoadOrder TagFailure(const QString& Tag, const QString& Attribute, const QString& Message)
{
    // The attribute's line brings its own line break, so leaving it out leaves no blank line.
    const QString attribute = Attribute.isEmpty() ? QString() : QStringLiteral("Атрибут: %1\r\n").arg(Attribute);
    return ELoadOrder(QStringLiteral("Тег: %1\r\n%2Ошибка: %3").arg(Tag, attribute, Message));
}

#pragma once

#include "xml/LoadExceptions.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// One value read from a file by a field tag of a template, on its way to a
// column of the body table.
class TImportedField
{
public:
    TImportedField(const QVariant& AValue, const QString& AName, const QString& ATag, const QString& AValueType,
                   const QString& AAttribute);

    // The column.
    QString Name;
    // The attribute the value came from; empty when it is the element's text.
    QString Attribute;
    // The template tag the value came from (the column when the tag names none).
    QString Tag;
    // The text read, later the value bound to the column (ValueToSQL).
    QVariant Value;
    // The tag's type.
    QString ValueType;
};

// The fields read from one element, owned.
using TImportedFieldsList = std::vector<std::unique_ptr<TImportedField>>;

// The failure of a value read from the tag (and attribute) of a file:
// ELoadOrder "Тег: <tag>\r\n[Атрибут: <attribute>\r\n]Ошибка: <message>".
ELoadOrder TagFailure(const QString& Tag, const QString& Attribute, const QString& Message);

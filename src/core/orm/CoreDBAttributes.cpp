/*
 * Builds the attribute objects that mapped classes carry: table, column and key names are
 * lower-cased once on construction, so DOC_ID is kept as doc_id, while the identity flag and the
 * maximum length are stored as given.
 */
#include "core/orm/CoreDBAttributes.h"

TCustomAttribute::~TCustomAttribute() = default;

TableAttribute::TableAttribute(const QString& name) : FName(name.toLower())
{
}

ColumnAttribute::ColumnAttribute(const QString& name) : FFieldName(name.toLower())
{
}

PrimaryKeyAttribute::PrimaryKeyAttribute(const QString& name) : FFieldName(name.toLower())
{
}

ForeignKeyAttribute::ForeignKeyAttribute(const QString& tableName, const QString& fieldName)
    : FTableName(tableName.toLower()), FFieldName(fieldName.toLower())
{
}

IdentityAttribute::IdentityAttribute(bool canUpdate) : FCanUpdate(canUpdate)
{
}

MaxLengthAttribute::MaxLengthAttribute(int maxLength) : FMaxLength(maxLength)
{
}

/*
 * Assembles the mapping tree: the constructor links a node into its parent, and both key setters
 * pass their field through AddField, so a key is also an ordinary field.
 */
#include "unloaders/mapping/Mapping.h"

#include "core/Exceptions.h"

TMapping::TMapping(TMapping* parent, QString xmlPath, QString tableName)
    : TMapping(parent, QStringList(), std::move(xmlPath), std::move(tableName))
{
}

TMapping::TMapping(TMapping* parent, QStringList followingNames, QString xmlPath, QString tableName)
    : FParent(parent)
    , FTableName(std::move(tableName))
    , FXMLPath(std::move(xmlPath))
    , FFollowingNames(std::move(followingNames))
{
    // The parent's unique_ptr takes this object over, so a mapping with a parent must be made with
    // new and not deleted elsewhere.
    if (parent)
        parent->FChildren.emplace_back(this);
}

TMapping::~TMapping() = default;

void TMapping::AddField(const IMappedFieldPtr& field)
{
    if (!FFields.contains(field))
        FFields.append(field);
}

void TMapping::SetPrimaryKey(const IMappedFieldPtr& field)
{
    if (FPrimaryKey)
        throw EAssertionFailed(QStringLiteral("The primary key field was assigned!"));
    FPrimaryKey = field;
    AddField(field);
}

void TMapping::SetForeignKey(const IMappedFieldPtr& field)
{
    if (FForeignKey)
        throw EAssertionFailed(QStringLiteral("The foreign key field was assigned!"));
    FForeignKey = field;
    AddField(field);
}

#pragma once

#include "unloaders/mapping/MappedField.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

// One table tied to one XML sub-tree: the rows of the table are the elements
// at the path (relative to the parent mapping's node, "\" between names; for
// the root, the document element's name), each field ties a column to an
// element or attribute below. A mapping owns its children; the root owns the
// tree. The walks over a tree are in MappingWalks.h.
class TMapping
{
public:
    // A mapping appended to the parent's children (when a parent is given).
    TMapping(TMapping* parent, QString xmlPath, QString tableName);
    // The same with the names of later siblings before which its elements are inserted.
    TMapping(TMapping* parent, QStringList followingNames, QString xmlPath, QString tableName);
    virtual ~TMapping();
    TMapping(const TMapping&) = delete;
    TMapping& operator=(const TMapping&) = delete;

    // The last path element repeats: one element per row.
    virtual bool IsMultiple() const = 0;
    // The mapping only navigates: it has no rows of its own to insert.
    virtual bool IsNavigation() const = 0;

    // Appends the field unless that very field is there already.
    void AddField(const IMappedFieldPtr& field);
    // The field that identifies a row to the children; a second one raises
    // EAssertionFailed "The primary key field was assigned!".
    void SetPrimaryKey(const IMappedFieldPtr& field);
    // The field that ties a row to the parent's row (it may be the primary key
    // field itself); a second one raises "The foreign key field was assigned!".
    void SetForeignKey(const IMappedFieldPtr& field);

    TMapping* FParent = nullptr;
    QString FTableName;
    QString FXMLPath;
    QStringList FFollowingNames;
    // False: the copy walk skips the mapping with its whole sub-tree.
    bool FCopyable = true;
    IMappedFieldPtr FPrimaryKey;
    IMappedFieldPtr FForeignKey;
    // Every field in the order added, the key fields among them.
    QVector<IMappedFieldPtr> FFields;
    std::vector<std::unique_ptr<TMapping>> FChildren;
};

// Every row into the one element at the path.
class TSingleMap : public TMapping
{
public:
    using TMapping::TMapping;
    bool IsMultiple() const override { return false; }
    bool IsNavigation() const override { return false; }
};

// One element per row when the path has two parts or more (a repeating
// element right below the parent's node is written "\Name").
class TMultipleMap : public TMapping
{
public:
    using TMapping::TMapping;
    bool IsMultiple() const override { return true; }
    bool IsNavigation() const override { return false; }
};

// Carries the key and the node to its children and never inserts.
class TNavigationMap : public TMapping
{
public:
    using TMapping::TMapping;
    bool IsMultiple() const override { return false; }
    bool IsNavigation() const override { return true; }
};

#pragma once

#include <QStringList>

class TDBOrder62;
class TDataSet;

// The fields that the owner-list format of an owner list's corporate action
// does not use for a kind of person. The copies between the directory of
// owners and an owner list leave them out. The format checks install the
// rule; until they do, every field is used.
class IOrder62DisabledFields
{
public:
    virtual ~IOrder62DisabledFields() = default;
    // For a directory owner's row (person_type, tax_category).
    virtual QStringList OwnerListFields(TDBOrder62& order, const TDataSet& owner) = 0;
    // For a shareholder's row (individual_or_entity, tax_status_code).
    virtual QStringList ShareholderFields(TDBOrder62& order, const TDataSet& shareholder) = 0;
};

// Installs the rule (null: none) and returns the one installed before; the
// caller keeps ownership.
IOrder62DisabledFields* SetOrder62DisabledFields(IOrder62DisabledFields* rule);
// Through the installed rule; empty without one.
QStringList DisabledFieldsOfOwner(TDBOrder62& order, const TDataSet& owner);
QStringList DisabledFieldsOfShareholder(TDBOrder62& order, const TDataSet& shareholder);

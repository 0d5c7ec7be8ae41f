/*
 * Keeps one process-wide rule pointer and forwards both field queries to it, answering with an
 * empty list while it is null.
 */
#include "ownerlists/model/DisabledFields.h"

namespace {

// Borrowed, so a rule must stay alive until another one or null replaces it.
IOrder62DisabledFields* gRule = nullptr;

} // namespace

IOrder62DisabledFields* SetOrder62DisabledFields(IOrder62DisabledFields* rule)
{
    IOrder62DisabledFields* before = gRule;
    gRule = rule;
    return before;
}

QStringList DisabledFieldsOfOwner(TDBOrder62& order, const TDataSet& owner)
{
    return gRule ? gRule->OwnerListFields(order, owner) : QStringList();
}

QStringList DisabledFieldsOfShareholder(TDBOrder62& order, const TDataSet& shareholder)
{
    return gRule ? gRule->ShareholderFields(order, shareholder) : QStringList();
}

/*
 * Lets the owner-list model ask which fields the format leaves unused. Each call goes through the
 * given order's FormatCheck(), which brings the rules up to that order's corporate action before
 * the row is looked up in them.
 */
#include "ownerlists/formatcheck/FormatDisabledFields.h"

#include "ownerlists/formatcheck/XMLOrder62FormatCheck.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/model/DisabledFields.h"

namespace {

// Each owner list reads the rules of its own corporate action's latest advice.
class TFormatDisabledFields : public IOrder62DisabledFields
{
public:
    QStringList OwnerListFields(TDBOrder62& order, const TDataSet& owner) override
    {
        QStringList fields;
        order.FormatCheck().GetDisabledFieldListOwnerList(owner, fields);
        return fields;
    }

    QStringList ShareholderFields(TDBOrder62& order, const TDataSet& shareholder) override
    {
        QStringList fields;
        order.FormatCheck().GetDisabledFieldListShareholder(shareholder, fields);
        return fields;
    }
};

} // namespace

void InstallOrder62FormatDisabledFields()
{
    // Static because only its address is handed over.
    static TFormatDisabledFields rule;
    SetOrder62DisabledFields(&rule);
}

#include "documents/ports/AgreementOrders.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingAgreementOrders final : public IAgreementOrders
{
public:
    int CreateOrderFromAgreement(int) override
    {
        throw Exception(
            QStringLiteral("Создание поручения по договору (CreateOrderFromAgreement) не подключено к программе"));
    }
};

// Must stand before the slot, whose constructor receives it.
MissingAgreementOrders gMissing;
TPortSlot<IAgreementOrders> gSlot(gMissing);

} // namespace

IAgreementOrders& AgreementOrders()
{
    return gSlot.Get();
}

IAgreementOrders* SetAgreementOrders(IAgreementOrders* orders)
{
    return gSlot.Set(orders);
}

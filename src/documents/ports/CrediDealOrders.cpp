#include "documents/ports/CrediDealOrders.h"

#include "documents/ports/PortDefinition.h"

namespace {

class MissingCrediDealOrders final : public ICrediDealOrders
{
public:
    void MakeCrediDealOrders(int, int) override
    {
        RaiseMissingPart("Формирование поручений по кредитным сделкам (транзитные документы)");
    }
};

} // namespace

ZELT_DEFINE_PORT(ICrediDealOrders, MissingCrediDealOrders, CrediDealOrders, SetCrediDealOrders)

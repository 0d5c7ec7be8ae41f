/*
 * Hands order requests that come through the ICrediDealOrders port on to the deal processing's
 * free function.
 */
#include "transit/creditdeals/CrediDealOrdersPort.h"

#include "documents/ports/CrediDealOrders.h"
#include "transit/creditdeals/CrediDeal.h"

namespace {

class TCrediDealOrdersPort final : public ICrediDealOrders
{
public:
    // The leading :: picks the free function; unqualified, the method would call itself without
    // end.
    void MakeCrediDealOrders(int dealDocId, int step) override { ::MakeCrediDealOrders(dealDocId, step); }
};

} // namespace

void InstallCrediDealOrdersPort()
{
    static TCrediDealOrdersPort port;
    SetCrediDealOrders(&port);
}

#pragma once

// The depository orders the transit subsystem makes for the steps of a
// settlement-REPO credit deal, as the edit window of a deal in default asks
// for them. The transit subsystem installs them at start; until then every
// call fails naming what is missing.
class ICrediDealOrders
{
public:
    virtual ~ICrediDealOrders() = default;
    // Makes the orders of the deal's step (2: the order cancelling the
    // crediting of the settlement asset); a refusal raises EInfoException
    // with its reason.
    virtual void MakeCrediDealOrders(int dealDocId, int step) = 0;
};

// The installed maker, or the stand-in that fails.
ICrediDealOrders& CrediDealOrders();
// Installs the maker (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
ICrediDealOrders* SetCrediDealOrders(ICrediDealOrders* orders);

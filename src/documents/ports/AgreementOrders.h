#pragma once

// The import subsystem's making of the depository order that settles an
// accepted sale agreement. That subsystem installs it at start; until then
// every call fails naming what is missing.
class IAgreementOrders
{
public:
    virtual ~IAgreementOrders() = default;
    // Makes the order 16/2 or 16/3 from the agreement, links it (AGR_ORD),
    // sets the agreement TINPROGRESS and answers the new order's doc_id.
    virtual int CreateOrderFromAgreement(int agreementDocId) = 0;
};

// The installed maker, or the stand-in that fails.
IAgreementOrders& AgreementOrders();
// Installs the maker (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IAgreementOrders* SetAgreementOrders(IAgreementOrders* orders);

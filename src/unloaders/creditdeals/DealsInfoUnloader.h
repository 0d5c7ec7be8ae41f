#pragma once

#include "unloaders/creditdeals/CrediDealUnloader.h"

// The deals information (DEALS_INFO): a participant's money liabilities under
// its settlement-REPO deals, one header row of clc_di_header and one
// clc_di_liability row per liability, each written as a "liabilities" element
// directly below the root. Its header carries the document's date and time.
class TDealsInfoUnloader : public TCrediDealUnloader
{
public:
    explicit TDealsInfoUnloader(const TUnloaderRegistration& registration);

    // The header row (a row of NULLs when the source has none) and every
    // liability under a new id of "di_liability_id".
    void CopyBody(int sourceId, int destinationId) override;

protected:
    void SaveBody() override;
    void LoadBody() override;

private:
    // One liability row from its element: a new id of "di_liability_id", then
    // its account, section and the two sums.
    void LoadLiabilities(xmlNodePtr liability);
};

#pragma once

#include "unloaders/creditdeals/CrediDealUnloader.h"

// The marking of resources (CREDI_MARK, format 2.0): a participant's markups
// (rc_credi_mark), each optionally under a code of its general agreement and
// holding the account lines it marks as collateral or settlement resources
// (rc_resource rows that point to their markup), and the account and section
// for withdrawal (rc_credi_mark_header, the "out" element).
class TCrediMarkUnloader : public TCrediDealUnloader
{
public:
    explicit TCrediMarkUnloader(const TUnloaderRegistration& registration);

    // The header row when the source has one, then every markup under a new
    // "CREDIDEAL_ID" with its lines under new ids pointing to the new markup.
    void CopyBody(int sourceId, int destinationId) override;

protected:
    void SaveBody() override;
    // The markups with their lines, then the header row and "out" (its
    // texts cut to their columns). A markup's code that repeats another
    // markup's of the document (two without one included) fails on the key.
    void LoadBody() override;
    bool InsertsHeaderFirst() const override { return false; }

private:
    void SaveAccounts(xmlNodePtr markup, int markId);
    void LoadAccounts(xmlNodePtr markup, int markId);
};

#pragma once

#include "unloaders/creditdeals/CrediDealUnloader.h"

// The participant form (CREDI_FORM): a settlement-REPO participant's
// questionnaire, one row of rc_credi_form per transit version and the rows of
// its lists (status and mode settings, rates, discounts, accepted security
// codes, maximum shares by category and by issuer, limits by buyer and, in
// format 1.0, the distribution of resources). Format 2.0 is 1.0 without the
// resources: its class neither writes, reads nor copies rc_resource.
class TCrediFormUnloader : public TCrediDealUnloader
{
public:
    explicit TCrediFormUnloader(const TUnloaderRegistration& registration);

    // The header row (made also when the source has none) and every list row
    // under new ids of "CREDIDEAL_ID"; the resources only in format 1.0.
    void CopyBody(int sourceId, int destinationId) override;

protected:
    void SaveBody() override;
    // The creditor and the default type, then each list in the order its ids
    // are drawn. A list item without its key element, a default type the
    // form does not know and a text longer than its element or its column
    // stop the load with an error naming the element.
    void LoadBody() override;

    // Format 1.0 carries the resources list; 2.0 does not.
    bool FWithResources = true;

private:
    void SaveResources();
    void LoadSecurityCodes();
    void LoadResources();
};

class TCrediFormUnloader_v2_0 : public TCrediFormUnloader
{
public:
    explicit TCrediFormUnloader_v2_0(const TUnloaderRegistration& registration);
};

// The default types of a participant form the database takes ("CNCL").
bool IsCrediFormDefaultType(const QString& code);

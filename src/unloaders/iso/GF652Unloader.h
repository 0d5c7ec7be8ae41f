#pragma once

#include "unloaders/iso/ISODocumentUnloader.h"

// The tax disclosure order: for one corporate action, the beneficial owners
// of the securities on an account with their tax status. Its body is one row
// of tax_orders, the owners rows of tax_order_details, and the order it
// replaces a row of tax_related_orders (never copied: a copy replaces its own).
class TGF652Unloader : public TISONotificationUnloader
{
public:
    explicit TGF652Unloader(const TUnloaderRegistration& registration);


protected:
    std::unique_ptr<TMapping> BuildMapping(TXMLDocHelper* doc, int docId) override;
    // The print form ends with the signer of the workstation's settings.
    void AdjustUnloadedKeepEmpty(TXMLDocHelper& doc, TMapping& mapping, int docId) override;
};

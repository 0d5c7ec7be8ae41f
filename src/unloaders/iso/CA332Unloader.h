#pragma once

#include "unloaders/iso/ISODocumentUnloader.h"

// The beneficiary disclosure instruction: the participant's instruction on a
// corporate action event with its beneficial owners and, per owner, the chain
// of intermediaries. Its body is one row of beneficiary_order, the owners rows
// of beneficiary_order_beneficiaries, each owner's intermediaries rows of
// beneficiary_order_intermediaries, and the instruction it replaces a row of
// tax_related_orders (never copied: a copy replaces its own).
class T653Unloader : public TISONotificationUnloader
{
public:
    explicit T653Unloader(const TUnloaderRegistration& registration);

protected:
    std::unique_ptr<TMapping> BuildMapping(TXMLDocHelper* doc, int docId) override;
};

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

    // True for the instruction's descriptor, whatever the type name and version.
    bool IsMyTypeVersion(const QString& typeName, const QString& version, int orderDescId) const override;
    // True for a file whose root is the document type and whose "AppHdr/BizSvc" is the form code.
    bool IsMyFile(const QString& fileName) const override;

protected:
    std::unique_ptr<TMapping> BuildMapping(TXMLDocHelper* doc, int docId) override;
};

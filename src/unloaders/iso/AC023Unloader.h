#pragma once

#include "unloaders/iso/ISODocumentUnloader.h"

// The identification verification request: asks the depository to verify an
// organisation's identity. Its body is one row of
// iso_ident_verification_request; the references to related orders are rows
// of iso_ident_verif_related_orders (never copied).
class TAC023Unloader : public TISONotificationUnloader
{
public:
    explicit TAC023Unloader(const TUnloaderRegistration& registration);


protected:
    std::unique_ptr<TMapping> BuildMapping(TXMLDocHelper* doc, int docId) override;
};

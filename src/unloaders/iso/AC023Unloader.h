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

    // True for the request's descriptor, whatever the type name and version.
    bool IsMyTypeVersion(const QString& typeName, const QString& version, int orderDescId) const override;
    // True for a file whose root is the document type and whose "AppHdr/BizSvc" is the form code.
    bool IsMyFile(const QString& fileName) const override;

protected:
    std::unique_ptr<TMapping> BuildMapping(TXMLDocHelper* doc, int docId) override;
};

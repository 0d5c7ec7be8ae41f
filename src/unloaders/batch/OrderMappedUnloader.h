#pragma once

#include "unloaders/iso/ISODocumentUnloader.h"

// The depository orders written by the mapping engine in the classic order
// layout: "Batch" holding the count and one "Document", whose ORDER_HEADER
// carries the order's header columns and whose body element the form's own
// rows. The form code is the order type in ORDER_HEADER, the version the
// attribute "version" of Document.
class TOrderMappedUnloader : public TISONotificationUnloader
{
public:
    explicit TOrderMappedUnloader(const TUnloaderRegistration& registration);

    // True for the unloader's descriptors, whatever the type name and version.
    bool IsMyTypeVersion(const QString& typeName, const QString& version, int orderDescId) const override;
    // The form codes equal after upper-casing and, for a version given, the
    // version equal to the unloader's exactly.
    bool IsMyFormCode(const QString& formCode, const QString& version) const override;
    // True for a Batch file (root without regard to case) whose
    // "Document/ORDER_HEADER/order_t_id" and Document's version are the unloader's;
    // a blank version matches by the form code alone.
    bool IsMyFile(const QString& fileName) const override;

protected:
    // The common top (root, document, header) with the form's body as the
    // document's second child.
    std::unique_ptr<TMapping> BuildMapping(TXMLDocHelper* doc, int docId) final;
    // Appends the form's body (and its details) to the document's mapping.
    virtual void BuildBody(TMapping& document, TXMLDocHelper* doc, int docId) = 0;
};

#pragma once

#include "unloaders/batch/OrderMappedUnloader.h"

// The order 63: the short owner-list order naming a corporate action, a
// security and a depo account, one row of order63 beside the order's row,
// exchanged as a classic Batch file (form code "63", Document version "2").
// Its print file adds the names the print form shows: the depository's and
// the counterparty's, the security's and the corporate action type's, and
// the registration and signer below.
class TOrder63Unloader : public TOrderMappedUnloader
{
public:
    explicit TOrder63Unloader(const TUnloaderRegistration& registration);

protected:
    // GF063 with its six fields; the account element holds the account and,
    // when the order names a section, "/KRZD/" and the section.
    void BuildBody(TMapping& document, TXMLDocHelper* doc, int docId) override;
    // ORDER_HEADER_XSLT with the parties' names, security_name and
    // corp_type_name added to GF063, and ORDER_BOTTOM_XSLT; empty elements
    // stay, so that the form finds every place it prints.
    void AdjustUnloadedKeepEmpty(TXMLDocHelper& doc, TMapping& mapping, int docId) override;
};

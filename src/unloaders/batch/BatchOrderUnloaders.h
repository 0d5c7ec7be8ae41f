#pragma once

#include "unloaders/batch/OrderMappedUnloader.h"

// The order 18/PAR, version 2: the marking of a section's securities, one row
// of order18.
class TOrder18PAR2Unloader : public TOrderMappedUnloader
{
public:
    explicit TOrder18PAR2Unloader(const TUnloaderRegistration& registration);

protected:
    void BuildBody(TMapping& document, TXMLDocHelper* doc, int docId) override;
};

// The order 94: the sections of depo accounts whose holders are disclosed;
// the body row of order94, its accounts (order94_depo_account) and each
// account's sections (order94_depo_account_section).
class TOrder94Unloader : public TOrderMappedUnloader
{
public:
    explicit TOrder94Unloader(const TUnloaderRegistration& registration);

protected:
    void BuildBody(TMapping& document, TXMLDocHelper* doc, int docId) override;
};

// The order 97: the rules by which the depository sends its reports; the
// body row of order97, its change rules with their e-mail addresses
// (order_emails) and its SWIFT report rows.
class TOrder97Unloader : public TOrderMappedUnloader
{
public:
    explicit TOrder97Unloader(const TUnloaderRegistration& registration);

protected:
    void BuildBody(TMapping& document, TXMLDocHelper* doc, int docId) override;
};

/*
 * Offers three corporate-action order classes for lookup; each row's text has to match the name
 * asked for.
 */
#include "documents/iso/ISODocumentClasses.h"

#include "documents/iso/ISOMessages.h"

std::span<const TIsoDocumentClassRow> IsoCorpActionOrderClasses()
{
    static const TIsoDocumentClassRow rows[] = {
        {"TCA401", &TCA401::StaticClass},
        {"TCA382", &TCA382::StaticClass},
        {"TSM131", &TSM131::StaticClass},
    };
    return rows;
}

/*
 * Names three voting order classes for the lookup, each row carrying the function that yields its
 * description.
 */
#include "documents/iso/ISODocumentClasses.h"

#include "documents/iso/ISOMessages.h"

std::span<const TIsoDocumentClassRow> IsoVotingOrderClasses()
{
    static const TIsoDocumentClassRow rows[] = {
        {"TCA041", &TCA041::StaticClass},
        {"TND004", &TND004::StaticClass},
        {"TCA331", &TCA331::StaticClass},
    };
    return rows;
}

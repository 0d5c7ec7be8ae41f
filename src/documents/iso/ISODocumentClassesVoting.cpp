/*
 * Holds four rows for the voting family in a static array, which the returned span refers to and
 * does not own.
 */
#include "documents/iso/ISODocumentClasses.h"

#include "documents/iso/ISOMessages.h"

std::span<const TIsoDocumentClassRow> IsoVotingDocumentClasses()
{
    static const TIsoDocumentClassRow rows[] = {
        {"T2SEEV041", &T2SEEV041::StaticClass},
        {"T2SEEVND004", &T2SEEVND004::StaticClass},
        {"T2ADMI041", &T2ADMI041::StaticClass},
        {"T2ADMI021", &T2ADMI021::StaticClass},
    };
    return rows;
}

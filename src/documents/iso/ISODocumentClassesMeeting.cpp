/*
 * Gives the lookup five meeting classes; the span takes its length from the array, so a new row
 * needs no count changed.
 */
#include "documents/iso/ISODocumentClasses.h"

#include "documents/iso/ISOMessages.h"

std::span<const TIsoDocumentClassRow> IsoMeetingDocumentClasses()
{
    static const TIsoDocumentClassRow rows[] = {
        {"T2SEEV012", &T2SEEV012::StaticClass},
        {"T2SEEV021", &T2SEEV021::StaticClass},
        {"T2SEEV061", &T2SEEV061::StaticClass},
        {"T2SEEV082", &T2SEEV082::StaticClass},
        {"T2ND005", &T2ND005::StaticClass},
    };
    return rows;
}

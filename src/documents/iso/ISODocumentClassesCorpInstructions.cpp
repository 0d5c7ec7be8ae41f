/*
 * Lists five corporate-action instruction classes by name; the rows are static, so the returned
 * span stays valid after the call.
 */
#include "documents/iso/ISODocumentClasses.h"

#include "documents/iso/ISOMessages.h"

std::span<const TIsoDocumentClassRow> IsoCorpActionInstructionClasses()
{
    static const TIsoDocumentClassRow rows[] = {
        {"T2SEEV033", &T2SEEV033::StaticClass},
        {"T2SEEV040", &T2SEEV040::StaticClass},
        {"T2SEMT013", &T2SEMT013::StaticClass},
        {"T2SEMT014", &T2SEMT014::StaticClass},
        {"T2SEEV382", &T2SEEV382::StaticClass},
    };
    return rows;
}

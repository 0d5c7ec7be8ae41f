/*
 * Supplies four movement rows to IsoDocumentClass, which finds a class added to this table without
 * any change of its own.
 */
#include "documents/iso/ISODocumentClasses.h"

#include "documents/iso/ISOMessages.h"

std::span<const TIsoDocumentClassRow> IsoCorpActionMovementClasses()
{
    static const TIsoDocumentClassRow rows[] = {
        {"T2SEEV411", &T2SEEV411::StaticClass},
        {"T2ND001", &T2ND001::StaticClass},
        {"T2ND002", &T2ND002::StaticClass},
        {"T2ND003", &T2ND003::StaticClass},
    };
    return rows;
}

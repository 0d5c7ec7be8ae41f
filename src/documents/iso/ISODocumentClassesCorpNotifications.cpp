/*
 * Pairs four notification class names with the addresses of their StaticClass functions; nothing
 * is called while the table is made.
 */
#include "documents/iso/ISODocumentClasses.h"

#include "documents/iso/ISOMessages.h"

std::span<const TIsoDocumentClassRow> IsoCorpActionNotificationClasses()
{
    static const TIsoDocumentClassRow rows[] = {
        {"T2SEEV031", &T2SEEV031::StaticClass},
        {"T2SEEV034", &T2SEEV034::StaticClass},
        {"T2SEEV038", &T2SEEV038::StaticClass},
        {"T2SEEV039", &T2SEEV039::StaticClass},
    };
    return rows;
}

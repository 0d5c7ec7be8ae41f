/*
 * Chooses a counter name by the extended kind first and falls back to the plain kind only when
 * that gives no answer. Callers must be ready for an empty name.
 */
#include "documents/manager/DocNumberCounters.h"

#include "documents/ports/UnloaderRegistry.h"

QString DocNumberCounter(TNumberUse use, TDocType kind, TDocTypeExt ext, int orderDescId)
{
    switch (ext) {
    case dteOrder:
    case dtePattern:
    case dteDirection:
        return QStringLiteral("ORDER_NUM");
    case dteAsAdvice:
        return QStringLiteral("ASADVICE_NUM");
    case dteIsoOrderDocument:
    case dteIdentVerifRequestDocument:
    case dteIsoUneditableOrderDocument:
    case dteIsoUneditableOrderDocumentWithAdd:
        return UnloaderRegistry().GetCounterName(orderDescId);
    case dteRepozitDoc:
        // a repository message copied by its converter is numbered as a new one
        return QStringLiteral("REPOZIT_NUM");
    case dteRepozitReport:
        // A copied report leaves the switch here: with kind dtTranzit it still gets TRZT_NUM, with
        // dtSpvbRepo the result is empty.
        if (use == TNumberUse::GiveBack)
            return QStringLiteral("REPOZIT_NUM");
        break;
    default:
        break;
    }
    if (kind == dtTranzit)
        return QStringLiteral("TRZT_NUM");
    if (kind == dtSpvbRepo && use == TNumberUse::GiveBack)
        return QStringLiteral("SPVBREPO_NUM");
    return QString();
}

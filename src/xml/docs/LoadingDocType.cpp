/*
 * Chooses how a stored document is written and loaded, first by its document kind and then, for
 * orders and transit documents alone, by its order type.
 */
#include "xml/docs/LoadingDocType.h"

#include "documents/iso/ISONotificationManager.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/rows/DocumentRows.h"

TLoadingDocType GetLoadingDocType(int DocId)
{
    switch (GetDocType(DocId)) {
    case dtOrder: {
        const QString orderType = GetOrderTypeId(DocId);
        if (orderType == QLatin1String("62"))
            return ldtPARTADOrder;
        // The two fixed types are tested before the registry, so they count as ISO orders whether
        // or not it knows them.
        if (orderType == QLatin1String("65/2") || orderType == QLatin1String("65/3")
            || TISONotificationManager::Supported(orderType))
            return ldtISOOrder;
        return ldtOrder;
    }
    case dtTranzit:
        return IsISOTranzitNotifyType(GetOrderTypeId(DocId)) ? ldtISOTranzit : ldtTranzit;
    case dtRepozit:
        return ldtRepozit;
    case dtRepozit2:
    case dtRepozit2Pattern:
        return ldtRepozit2;
    default:
        return ldtOrder;
    }
}

/*
 * Searches the rows of seven families in turn for an exact, case-sensitive name match; the first
 * match gives the getter, so a name repeated in a later family would not be reached.
 */
#include "documents/iso/ISODocumentClasses.h"

#include "core/Exceptions.h"

TRttiClassGetter IsoDocumentClass(const QString& name)
{
    for (const auto family : {IsoMeetingDocumentClasses, IsoVotingDocumentClasses, IsoCorpActionNotificationClasses,
                              IsoCorpActionMovementClasses, IsoCorpActionInstructionClasses, IsoVotingOrderClasses,
                              IsoCorpActionOrderClasses})
        for (const TIsoDocumentClassRow& row : family())
            if (name == QLatin1String(row.name))
                return row.getter;
    throw EAssertionFailed(QStringLiteral("Класс документа ISO 20022 %1 не объявлен").arg(name));
}

/*
 * Refines a document's kind into its extended kind by the type code. GetDocTypeExt picks the rule
 * by kind: orders go through a chain of tests in OrderExt, while reports, transit and repository
 * documents are looked up in group tables by Refine. Other kinds keep their number. A code that no
 * rule knows gives the kind's general value and raises nothing.
 */
#include "documents/codes/ZeltTypesExt.h"

#include "documents/iso/ISONotificationManager.h"

#include <initializer_list>

namespace {

// A group of type codes and the extended kind they give.
struct TypeGroup
{
    // The list only refers to its array of codes; the arrays live as long as the tables because
    // those are defined at namespace scope.
    std::initializer_list<const char*> codes;
    TDocTypeExt ext;
};

// Transit type codes: the first group that holds the code decides.
const TypeGroup kTranzitGroups[] = {
    {{"4RESTR08", "4RESTR47", "4RESTR48"}, dteRegisterOfShareholders},
    {{"2LISTRU"}, dteSubscrList},
    {{"2SELL4RU", "2SELL4CU"}, dteAgreement},
    {{"KVB0STND"}, dteStnd},
    {{"4FKOTCH"}, dteExtractForFK},
    {{"FATCA"}, dteAnketaFATCA},
    {{"4RESTR01", "4RESTR02", "2200", "2201", "2204", "2001", "5RESTR10", "5RESTR20", "4RESTR39"}, dteVarselDoc},
    {{"5RESTR03", "5RESTR04", "5RESTR05", "5RESTR06", "5RESTR07", "5RESTR09"}, dteVarselReport},
    {{"2212"}, dteVarselMark},
    {{"5CBROTCH"}, dteXMLReport},
    {{"3FMQ01", "3FMQ02", "3FMQ03", "3FMQ04"}, dteFMQDoc},
    {{"4DLOTCH"}, dteRedemptionDoc},
    {{"2ADMI041", "2ADMI042", "2ADMI021"}, dteIsoTranzitAdmiDocument},
    {{"5RESTR50"}, dteTranzitWOForm},
};

// Report form codes.
const TypeGroup kReportGroups[] = {
    {{"LST"}, dteReportDocumentList},
    {{"IS401", "IS411", "MS140", "IS4A1"}, dteReportWithFormEdit},
};

// Repository type codes (both formats); the report codes come first, so a code
// that is a report is never anything else.
const TypeGroup kRepozitGroups[] = {
    {{"RS003", "RS004", "RS011", "RS005", "RS007", "RS006", "RS008", "RM001", "RM002", "RM003", "RM004", "RM005",
      "RM006", "RM007", "RM009", "RM010"},
     dteRepozitReport},
    {{"RS012"}, dteRepozitRS012},
};

bool InGroup(const TypeGroup& group, const QString& code)
{
    for (const char* c : group.codes)
        if (code == QLatin1String(c))
            return true;
    return false;
}

// Groups are tried in table order and codes compared with letter case, so transit "2SELL4RU" gives
// dteAgreement but "2sell4ru" falls through to dteTranzit.
template <std::size_t N>
TDocTypeExt Refine(const TypeGroup (&groups)[N], const QString& code, TDocTypeExt otherwise)
{
    for (const TypeGroup& group : groups)
        if (InGroup(group, code))
            return group.ext;
    return otherwise;
}

bool SameIgnoringCase(const QString& code, const char* text)
{
    return code.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

TDocTypeExt OrderExt(const QString& code)
{
    if (IsOwnerListOrderType(code))
        return dteDirection;
    if (SameIgnoringCase(code, "ASADVICE"))
        return dteAsAdvice;
    if (code == QLatin1String("65/2") || code == QLatin1String("65/3"))
        return dteIsoOrderDocument;
    // "ND004" gets its own kind only when the manager supports the code; otherwise it is a plain
    // dteOrder.
    if (TISONotificationManager::Supported(code))
        return SameIgnoringCase(code, "ND004") ? dteIsoUneditableOrderDocumentWithAdd : dteIsoUneditableOrderDocument;
    return dteOrder;
}

} // namespace

TDocTypeExt GetDocTypeExt(TDocType kind, const QString& typeCode)
{
    switch (kind) {
    case dtOrder:
        return OrderExt(typeCode);
    case dtReport:
        return Refine(kReportGroups, typeCode, dteReport);
    case dtTranzit:
        return Refine(kTranzitGroups, typeCode, dteTranzit);
    case dtRepozit:
    case dtRepozit2:
        // Both repository kinds fall back to dteRepozitDoc, so dteRepozit and dteRepozit2 are not
        // returned for them.
        return Refine(kRepozitGroups, typeCode, dteRepozitDoc);
    default:
        // The cast relies on both enumerations numbering the plain kinds alike: dtFiles and
        // dteFiles are both 14. A kind inserted in only one of them would shift the results
        // silently.
        return TDocTypeExt(kind);
    }
}

// An unrecognised kind code reads as dtUnknown and so ends as dteUnknown, whatever the type code.
TDocTypeExt GetDocTypeExtByCode(const QString& kindCode, const QString& typeCode)
{
    return GetDocTypeExt(DocTypeFromCode(kindCode), typeCode);
}

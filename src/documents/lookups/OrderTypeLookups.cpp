/*
 * Classifies order types by code using fixed lists, the ISO notification registry and the
 * descriptor and category tables. The database readers reopen the thread's shared query and take
 * their answer from it at once, except IsOrderTemplateActive, which runs on a query of its own.
 * The category tests all end in IsOrderTypeInCategories. HasXMLPrintTemplate starts from a
 * document, turns it into a type code and then combines all three sources.
 */
#include "documents/lookups/OrderTypeLookups.h"

#include "core/data/KvbTable.h"
#include "documents/iso/ISONotificationManager.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/HelperQuery.h"

#include <array>

namespace {

// What the registry's document kind numbers mean.
constexpr int kIsoOrder = 1;
constexpr int kIsoTranzit = 2;

template <class List>
bool InList(const QString& code, const List& list)
{
    // The match is exact and case-sensitive, so codes must arrive without blanks around them.
    for (const char* item : list)
        if (code == QLatin1String(item))
            return true;
    return false;
}

// Types whose documents are printed from their XML.
constexpr auto kXmlFormTypes = std::to_array<const char*>({
    "5RESTR03", "5RESTR04", "5RESTR05", "5RESTR06", "5RESTR07", "5CBROTCH", "5RESTR09", "3FMQ05",   "3FMQ06",
    "3FMQ07",   "3FMQ08",   "3FMQ09",   "3FMQ10",   "2201",     "2202",     "2203",     "2205",     "5CUST03",
    "5CUST04",  "4CUST01",  "4CUST10",  "5CUST06",  "4RESTR21", "4RESTR23", "4RESTR25", "4RESTR29", "4RESTR31",
    "4RESTR32", "4RESTR35", "4RESTR36", "4RESTR41", "4RESTR43", "4RESTR44", "4RESTR46", "5RESTR22", "5RESTR24",
    "5RESTR26", "5RESTR27", "5RESTR30", "5RESTR33", "5RESTR34", "5RESTR37", "5RESTR38", "5RESTR40", "5RESTR42",
    "5RESTR45", "5RESTR49", "5RESTR50"});
// Fixes the length of the list, so a code added or lost by accident stops the build; a deliberate
// change must update the number too.
static_assert(kXmlFormTypes.size() == 48);

// Types that have an XML print template of their own.
constexpr auto kXmlPrintTemplateTypes = std::to_array<const char*>({
    "5CBROTCH", "5RESTR05", "4RESTR01", "4RESTR39", "5RESTR07", "4RESTR08", "4RESTR02", "5RESTR09",
    "5RESTR03", "5RESTR06", "5RESTR04", "2200",     "2203",     "2202",     "2201",     "2204",
    "2205",     "2212",     "4CUST01",  "4CUST10",  "4FKOTCH",  "4RESTR21", "4RESTR23", "4RESTR25",
    "4RESTR29", "4RESTR31", "4RESTR32", "4RESTR35", "4RESTR36", "4RESTR41", "4RESTR43", "4RESTR44",
    "4RESTR47", "4RESTR48", "5CUST03",  "5CUST04",  "5CUST06",  "5RESTR10", "5RESTR20", "5RESTR22",
    "5RESTR24", "5RESTR26", "5RESTR27", "5RESTR30", "5RESTR33", "5RESTR34", "5RESTR37", "5RESTR38",
    "5RESTR40", "5RESTR42", "5RESTR49", "5RESTR50", "65/2",     "65/3",     "65/3N",    "AC023"});
// This list and the one above overlap but are not interchangeable: "2204" is only here and
// "5RESTR45" only above. A new type may need an entry in either or both.
static_assert(kXmlPrintTemplateTypes.size() == 56);

// Root names of the ISO 20022 instructions, always active.
constexpr auto kIsoInstructionRoots = std::to_array<const char*>({
    "MeetingInstruction", "CorporateActionInstruction", "CorporateActionInstructionCancellationRequest",
    "IntraPositionMovementInstruction", "CorporateActionNarrative", "RequestForMeeting"});

bool IsIsoTypeOfKind(const QString& typeCode, int kind)
{
    // A code the registry does not know gives a null type, which counts as being of neither kind.
    const IISONotificationType* type = TISONotificationManager::GetInstance().GetTypeByID(typeCode);
    return type && type->GetDocumentType() == kind;
}

} // namespace

int GetActiveOrderDescId(const QString& typeCode)
{
    // When several descriptors of the type are active, the ordering makes the one with the lowest
    // order_desc_id win every time.
    TKVBQuery& query = OpenHelperQuery(QStringLiteral("select order_desc_id from order_descriptors "
                                                      "where order_type_id = :P0 and (isactive = 'Y') "
                                                      "order by order_desc_id"),
                                       {typeCode});
    // Unlike GetActiveXmlVersion, which answers "-1", a missing active descriptor is an error
    // here, so callers never receive an id to check.
    if (query.IsEmpty())
        throw Exception(
            QStringLiteral("Тип поручения \"%1\" в базе данных не зарегистрирован либо не активен.").arg(typeCode));
    return query.FBNI(QStringLiteral("order_desc_id"));
}

QString GetActiveXmlVersion(const QString& typeCode)
{
    TKVBQuery& query = OpenHelperQuery(QStringLiteral("select xt.xml_version from order_descriptors od "
                                                      "join xml_templates xt on xt.xml_template_id = od.xml_template_id "
                                                      "where od.order_type_id = :P0 and od.isactive = 'Y' "
                                                      "order by od.order_desc_id"),
                                       {typeCode});
    // Takes the lowest descriptor id that has a template. The inner join skips active descriptors
    // without one, so this row may belong to a different descriptor than the one
    // GetActiveOrderDescId returns.
    return query.IsEmpty() ? QStringLiteral("-1") : query.FBNS(QStringLiteral("xml_version"));
}

TDocType GetDocTypeByTemplate(const QString& rootName)
{
    // There is no isactive condition, so an inactive descriptor can also settle the kind; the
    // lowest order_desc_id decides when several share the template name.
    TKVBQuery& query = OpenHelperQuery(QStringLiteral("select oc.doc_type from order_descriptors od "
                                                      "join xml_templates xt on xt.xml_template_id = od.xml_template_id "
                                                      "join order_codes oc on oc.order_type_id = od.order_type_id "
                                                      "where xt.xml_template_name = :P0 order by od.order_desc_id"),
                                       {rootName});
    return query.IsEmpty() ? dtUnknown : DocTypeFromCode(query.FBNS(QStringLiteral("doc_type")));
}

bool IsOrderTemplateActive(const QString& rootName)
{
    // These roots are accepted before the database is asked, so they need no descriptor or
    // template there.
    if (InList(rootName, kIsoInstructionRoots))
        return true;
    return ExistsFmt(QStringLiteral("select 1 from order_descriptors od "
                                    "join xml_templates xt on xt.xml_template_id = od.xml_template_id "
                                    "join order_codes oc on oc.order_type_id = od.order_type_id "
                                    "where xt.xml_template_name = :P0 and od.isactive = 'Y' and oc.doc_type = 'ORDER'"),
                     {rootName});
}

bool IsOrderTypeInCategory(const QString& category, const QString& typeCode)
{
    // Passes a list of one, so a single category is trimmed and matched by the same rules as
    // several.
    return IsOrderTypeInCategories({category}, typeCode);
}

bool IsOrderTypeInCategories(const QStringList& categories, const QString& typeCode)
{
    // An empty list would produce "in ()", which is not valid SQL.
    if (categories.isEmpty())
        return false;
    QVariantList values{typeCode};
    QStringList params;
    for (const QString& category : categories) {
        // The name is taken from the list size before the value is appended, which keeps names and
        // positions in step. The type code holds :P0, so two categories become ":P1, :P2".
        params << QStringLiteral(":P%1").arg(values.size());
        values << category.trimmed();
    }
    TKVBQuery& query = OpenHelperQuery(QStringLiteral("select 1 from doc_type_categories "
                                                      "where order_type_id = :P0 and doc_tc_id in (%1)")
                                           .arg(params.join(QStringLiteral(", "))),
                                       values);
    return !query.IsEmpty();
}

bool IsBankEditionOrderType(const QString& typeCode)
{
    return IsOrderTypeInCategory(QStringLiteral("FMQ"), typeCode);
}

bool IsRDCOrderType(const QString& typeCode)
{
    return IsOrderTypeInCategory(QStringLiteral("RDC"), typeCode);
}

bool IsAgreementType(const QString& typeCode)
{
    // Only "2LISTRU" of these codes gets a different table from GetAgreementTableByType; the four
    // sale codes share the default one.
    return InList(typeCode, std::to_array<const char*>({"2SELL4RU", "2SELL_RU", "2SELL4CU", "2SELL_CU", "2LISTRU"}));
}

bool IsStandardTranzitType(const QString& typeCode)
{
    return typeCode == QLatin1String("KVB0STND");
}

bool IsFKExtractType(const QString& typeCode)
{
    return typeCode == QLatin1String("4FKOTCH");
}

bool IsDLExtractType(const QString& typeCode)
{
    return typeCode == QLatin1String("4DLOTCH");
}

bool IsISOTranzitNotifyType(const QString& typeCode)
{
    return IsIsoTypeOfKind(typeCode, kIsoTranzit);
}

bool IsISOOrderNotifyType(const QString& typeCode)
{
    return IsIsoTypeOfKind(typeCode, kIsoOrder);
}

bool IsXMLFormOrderType(const QString& typeCode)
{
    // The fixed list is tried first, and the registry is asked only for codes that are not in it.
    return InList(typeCode, kXmlFormTypes) || TISONotificationManager::Supported(typeCode);
}

bool HasXMLPrintTemplate(int docId)
{
    // Raises for a document without a row, so a missing document is an error and not a False. The
    // code is kept as a copy because the lookups below reuse the shared query.
    const QString typeCode = GetOrderTypeId(docId);
    // The tests run from left to right and stop at the first match, so the category test, the only
    // one of the three that opens the shared query, comes last.
    if (InList(typeCode, kXmlPrintTemplateTypes) || TISONotificationManager::Supported(typeCode)
        || IsBankEditionOrderType(typeCode))
        return true;
    // GetOrderDescId uses this same shared query, but it runs while the arguments are built and
    // hands back a plain number before the statement here is opened.
    TKVBQuery& query = OpenHelperQuery(
        QStringLiteral("select 1 from order_descriptors where order_desc_id = :P0 and xml_print_template_id is not null"),
        {GetOrderDescId(docId)});
    return !query.IsEmpty();
}

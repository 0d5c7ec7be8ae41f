// Version 113: the trade repository's questionnaires of every contract kind
// with their product types, groups, rights and statuses, and version 4 of
// orders 10, 16 and 16/1 with the settlement details of both sides.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/Repozit2Messages.h"
#include "updatelib/steps/Repozit2Questionnaires.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// Registers the questionnaires, sorts their codes into groups, grants rights on them and links
// their statuses, then builds three order descriptors that share one template and one set of query
// texts. The two halves do not depend on each other, but within the first the order counts: the
// questionnaires are registered before groups and rights refer to their codes, and the categories
// are refreshed before rights name them. The order half is driven by a table of three rows, which
// is walked again for most stages.
QString u_v113(const char* text)
{
    return QString::fromUtf8(text);
}

// Adds the groups first, since the member rows refer to them by id. The id equals the two digits
// after "CM": CM022 goes to "02" and CM003 to "00". There is no group "01", and CM021 is not
// placed in a group here.
void messageGroups()
{
    const std::pair<const char*, const char*> groups[] = {
        {"00", "Служебные сообщения"}, {"02", "Валютные сделки"},      {"03", "Процентные сделки"},
        {"04", "Сделки на ценные бумаги"}, {"05", "Товарные ПФИ"},     {"06", "Свопы"},
        {"07", "Кредитные ПФИ"},         {"08", "Иные сделки"},
    };
    for (const auto& [id, name] : groups)
        InsertOrKeep(QStringLiteral("insert into dtc_desc (doc_tc_id, name) values (%1, %2)").arg(StepLiteral(id), StepLiteral(name)));
    const std::pair<const char*, const char*> members[] = {
        {"02", "CM022"}, {"02", "CM023"}, {"02", "CM024"}, {"03", "CM031"}, {"03", "CM032"}, {"03", "CM033"},
        {"03", "CM034"}, {"04", "CM042"}, {"04", "CM043"}, {"04", "CM044"}, {"04", "CM045"}, {"04", "CM046"},
        {"04", "CM047"}, {"04", "CM048"}, {"05", "CM051"}, {"05", "CM052"}, {"05", "CM053"}, {"05", "CM054"},
        {"06", "CM061"}, {"06", "CM062"}, {"07", "CM071"}, {"07", "CM072"}, {"08", "CM081"}, {"00", "CM003"},
    };
    for (const auto& [id, code] : members)
        InsertOrKeep(QStringLiteral("insert into doc_type_categories (doc_tc_id, order_type_id) values (%1, %2)")
                         .arg(StepLiteral(id), StepLiteral(code)));
}

// RJCTREPLACE is added to doc_status before it is linked to the document type. The other nine
// statuses in the list are linked without being created here, so they have to exist already.
void statuses_v113()
{
    InsertOrKeep(QStringLiteral("insert into doc_status (doc_status, description, filtered) values ('RJCTREPLACE', %1, 1)")
                     .arg(StepLiteral("Отказ в замене")));
    for (const char* status : {"AGRREGR", "AGRREGRCHN", "DEREGISTERED", "INCONTRAGENT", "ONREGR", "ONREGRCHN", "REGISTERED",
                               "RJCTREGR", "RJCTREGRCHN", "RJCTREPLACE"})
        InsertOrKeep(QStringLiteral("insert into doc_type2status (doc_type, doc_status) values ('RPZTANK2', %1)")
                         .arg(StepLiteral(status)));
    AddRelationType(QStringLiteral("RPZA_PRN"), u_v113("Связанный документ"));
}

// Version 4 of orders 16, 16/1 and 10: the new descriptor, its source and the
// ids of the source's texts that the new ones replace.
struct Order10Format
{
    int desc;
    const char* orderType;
    int source;
    // The editor differs by order, so both its old and new names are kept in the row.
    const char* oldEditor;
    const char* newEditor;
    // For the texts the row needs just the old ids, because the three descriptors share the new
    // ones: XML10_v4, report10_4 and copy10_4.
    const char* oldXml;
    const char* oldReport;
    const char* oldCopy;
};

// Order 16/1 starts from an older stage than the other two: its XML and copy ids end in 2 where
// theirs end in 3, while the report id is the same. An old id that does not match the source's
// link would leave that link unreplaced.
const Order10Format kOrder10Formats[] = {
    {506, "16", 336, "16_3", "16_4", "XML10_v3", "report10_3", "copy10_3"},
    {507, "16/1", 329, "161_2", "161_3", "XML10_v2", "report10_3", "copy10_2"},
    {508, "10", 337, "10_2", "10_3", "XML10_v3", "report10_3", "copy10_3"},
};

// The placeholders are the target table, the new DOC_ID, the source table and the source DOC_ID.
// Both column lists must keep the same order, as SQL pairs them by position. The settlement
// details are four groups of name, bic and acc, with the prefixes sell, decu, buyr and recu.
const char kCopy10v4[] =
    "insert into %s (DOC_ID, DEP_ACC_C, COR_ACC_C, SEC_C, COR_SEC_C, BASE_ON, DEPONENT_C, LORO_DEPOS, LORO_ACC_C, "
    "LORO_SEC_C, LORO_DEPON, BEN_ACC_C, BEN_SEC_C, BEN_CODE, CORR_CODE, BASED_NUMB, BASED_DATE, pack_num, order_num_pack, "
    "order_count_pack, deal_reference, date_deal, sell_name, sell_bic, sell_acc, decu_name, decu_bic, decu_acc, buyr_name, "
    "buyr_bic, buyr_acc, recu_name, recu_bic, recu_acc, add_info, auto_borr) "
    "select %d as DOC_ID, DEP_ACC_C, COR_ACC_C, SEC_C, COR_SEC_C, BASE_ON, DEPONENT_C, LORO_DEPOS, LORO_ACC_C, "
    "LORO_SEC_C, LORO_DEPON, BEN_ACC_C, BEN_SEC_C, BEN_CODE, CORR_CODE, BASED_NUMB, BASED_DATE, pack_num, order_num_pack, "
    "order_count_pack, deal_reference, date_deal, sell_name, sell_bic, sell_acc, decu_name, decu_bic, decu_acc, buyr_name, "
    "buyr_bic, buyr_acc, recu_name, recu_bic, recu_acc, add_info, auto_borr from %s where DOC_ID = %d";

// Works in passes over the three formats, finishing one stage for all of them before the next.
// Shared rows, such as print form 109, the template and the three texts, are stored once, ahead of
// the pass that refers to them.
void order10Version4()
{
    UpsertPrintFormVersion(109, QStringLiteral("11"));
    for (const Order10Format& f : kOrder10Formats)
        InsertInactiveDescriptor(f.desc, QString::fromLatin1(f.orderType), QStringLiteral("order10"));
    for (const Order10Format& f : kOrder10Formats)
        LinkPrintForm(f.desc, 109, QStringLiteral("Y"));
    // Clears settings left under the new descriptors before the views of the sources are copied to
    // them.
    for (const Order10Format& f : kOrder10Formats)
        DeleteOrderDescriptorSettings(f.desc);
    for (const Order10Format& f : kOrder10Formats)
        CopyOrderViewsWithEditor(f.source, f.desc, QString::fromLatin1(f.oldEditor), QString::fromLatin1(f.newEditor));
    StoreXmlTemplate(QStringLiteral("MF010"), LoadScriptResource(QStringLiteral("steps/v113/MF010_4.xml")), 4,
                     QStringLiteral("4"));
    for (const Order10Format& f : kOrder10Formats)
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF010"), QStringLiteral("4"), f.desc);
    StoreSqlText(QStringLiteral("XML10_v4"), NotWrittenText());
    // Copies the source's XML links with the id replaced: for 507 a link of 329 to XML10_v2
    // becomes a link to XML10_v4, and for 506 a link of 336 to XML10_v3 becomes the same.
    for (const Order10Format& f : kOrder10Formats)
        CopySqlLinksWithId(f.source, f.desc, QStringLiteral("XML"), QString::fromLatin1(f.oldXml), QStringLiteral("XML10_v4"));
    StoreSqlText(QStringLiteral("report10_4"), NotWrittenText());
    for (const Order10Format& f : kOrder10Formats)
        CopySqlLinksWithId(f.source, f.desc, QStringLiteral("RPT"), QString::fromLatin1(f.oldReport),
                           QStringLiteral("report10_4"));
    // Unlike the XML and report texts above, which get the marker, the copy query is stored with
    // its real text.
    StoreSqlText(QStringLiteral("copy10_4"), QString::fromLatin1(kCopy10v4));
    for (const Order10Format& f : kOrder10Formats)
        CopySqlLinksWithId(f.source, f.desc, QStringLiteral("CPY"), QString::fromLatin1(f.oldCopy), QStringLiteral("copy10_4"));
}

} // namespace

// The scripts come before the registrations that follow them, and the questionnaires come before
// messageGroups, whose member rows hold their codes.
ZELT_VERSION_STEP(113)
{
    SetSchemaVersion(QStringLiteral("113"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v113/UPDATE_Z2181.sql")));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_2180_DICTS_2.sql")));
    const QStringList codes = Repozit2QuestionnaireCodes();
    for (const QString& code : codes)
        RegisterRepozit2Questionnaire(code);
    messageGroups();
    RefreshDocCategoriesFromCatalog({"rpzRegistryContracts", "rpzDocs", "rpzMessages", "rpzReportingPartyMessages"});
    // CM021 is registered with the others but left out of the rights granted here. removeAll works
    // on a separate list, so codes itself stays complete.
    QStringList rightsCodes = codes;
    rightsCodes.removeAll(QStringLiteral("CM021"));
    // One set of rights is built per category and the second is appended to the first, so both go
    // to the database in a single call.
    std::vector<TDocTypeRight> rights = Repozit2Rights(rightsCodes, QStringLiteral("rpzDocs"));
    const std::vector<TDocTypeRight> flowRights = Repozit2Rights(rightsCodes, QStringLiteral("RPZDocFlow"));
    rights.insert(rights.end(), flowRights.begin(), flowRights.end());
    AddDocTypeRightsTogether(rights);
    statuses_v113();
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v113/UPDATE_TZZ2292.sql")));
    order10Version4();
}

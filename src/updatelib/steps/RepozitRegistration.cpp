/*
 * Writes the registration data of the trade-repository module: dictionaries, counters, category
 * columns, allowed purposes and the contract information list. The small routines each do one job
 * and can be called alone, while RegisterRepozitContractInfoList combines several of them with
 * shared helpers into one long step. State lives in the database and in the category object passed
 * in, so the order of calls matters: column setters clear the category before they fill it, and
 * rows that others refer to are written first.
 */
#include "updatelib/steps/RepozitRegistration.h"

#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/DocCategory.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategorySql.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// Serves twice in RegisterRepozitContractInfoList: as the caption of the root category and as the
// parent under which the registry category is looked up. Both uses must stay the same text.
const char kRepozitRoot[] = "Документооборот с Репозитарием";
const char kRegistry[] = "Сведения в реестре договоров";

// Decodes the Cyrillic literals of this file as UTF-8. The argument must be a null-terminated
// UTF-8 string.
QString u_RepozitRegistration(const char* text)
{
    return QString::fromUtf8(text);
}

// Appends the four party columns without clearing anything. The positions 60 to 90 continue both
// column sets below, which end at 50. Call it after one of those setters, since they start with
// DelAllColumn and would remove these columns again.
void addPartyColumns(TDocCategory& category)
{
    category.AddColumn(QStringLiteral("party_1_code"), u_RepozitRegistration("Код стороны 1"), QString(), 60);
    category.AddColumn(QStringLiteral("party_1_name"), u_RepozitRegistration("Сторона 1"), QString(), 70);
    category.AddColumn(QStringLiteral("party_2_code"), u_RepozitRegistration("Код стороны 2"), QString(), 80);
    category.AddColumn(QStringLiteral("party_2_name"), u_RepozitRegistration("Сторона 2"), QString(), 90);
}

} // namespace

// Rewrites the whole dictionary, so entries that have left the list disappear as well. An empty
// list leaves the dictionary without rows of this version and schema.
void WriteRepozitDictionary(const QList<TRepozitDictEntry>& entries, const QString& dictionaryId)
{
    // The delete has to come first, or old rows would stay beside the new ones. It names the
    // version and schema as well as the id, so rows of the same dictionary under another version
    // or schema are untouched.
    ExecuteStatement(QStringLiteral("delete from partad_dicts where partad_dict_id = %1 and version = '1.0' and "
                                    "schema_type = 'REPOZIT'")
                         .arg(StepLiteral(dictionaryId)));
    for (const TRepozitDictEntry& entry : entries)
        InsertOrKeep(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, display_value, version, "
                                    "schema_type) values (%1, %2, %3, '1.0', 'REPOZIT')")
                         .arg(StepLiteral(dictionaryId), StepLiteral(entry.first), StepLiteral(entry.second)));
}

QList<TRepozitDictEntry> ClearSettlTypeEntries()
{
    return {{QStringLiteral("OTC"), u_RepozitRegistration("внеклиринговый расчет")},
            {QStringLiteral("CCP"), u_RepozitRegistration("расчёты по результатам централизованного клиринга")},
            {QStringLiteral("CS"), u_RepozitRegistration("расчёты по результатам простого клиринга")}};
}

// Gives six states, or nine with the intermediate ones. The three extra states go to the end, so
// the first six keep their places in both variants.
QList<TRepozitDictEntry> DealStatusEntries(bool withIntermediate)
{
    QList<TRepozitDictEntry> list = {
        {QStringLiteral("O"), u_RepozitRegistration("срок исполнения обязательств не наступил")},
        {QStringLiteral("T"), u_RepozitRegistration("обязательства прекращены надлежащим образом или прекращены досрочно, за исключением "
                                "досрочного прекращении договора вследствие нарушений условий договора или событий, "
                                "связанных с несостоятельностью одной из сторон")},
        {QStringLiteral("C"), u_RepozitRegistration("исполнение по обязательствам просрочено")},
        {QStringLiteral("P"), u_RepozitRegistration("исполнение обязательств приостановлено по предусмотренным в договоре основаниям")},
        {QStringLiteral("D"), u_RepozitRegistration("обязательства прекращены вследствие нарушения стороной условий договора или событий, "
                                "связанных с несостоятельностью одной из сторон")},
        {QStringLiteral("E"), u_RepozitRegistration("продление срока действия договора в результате наступления предусмотренного договором "
                                "обстоятельства или события")},
    };
    if (withIntermediate) {
        list.append({QStringLiteral("A"), u_RepozitRegistration("текущие (промежуточные) обязательства исполнены полностью")});
        list.append({QStringLiteral("H"), u_RepozitRegistration("текущие (промежуточные) обязательства исполнены частично")});
        list.append({QStringLiteral("F"), u_RepozitRegistration("текущие (промежуточные) обязательства зафиксированы договором")});
    }
    return list;
}

// Brings a counter in line with ids that were written without it. Table and column go into the
// statement as bare identifiers, so they must be names and not values; only the counter id is
// quoted as a literal. It is a plain update, so a counter that has no row is not created.
void SetCounterToMaxId(const QString& counterId, const QString& table, const QString& column)
{
    // With a largest id of 57 the counter becomes 57. On an empty table max gives null, which
    // coalesce turns into 0. The placeholders are matched by number, not by place: %2 stands first
    // in the text but takes the column.
    ExecuteStatement(QStringLiteral("update s_counters set counter_value = (select coalesce(max(%2), 0) from %1) "
                                    "where counter_id = %3")
                         .arg(table, column, StepLiteral(counterId)));
}

// Clears the category and adds six columns at positions 0 to 50 in steps of ten, so a repeated
// call ends with the same set. Columns added before the call are lost.
void SetStandardRepozitColumns(TDocCategory& category, const QString& orderTypeSortColumn)
{
    category.DelAllColumn();
    category.AddColumn(QStringLiteral("doc_date"), u_RepozitRegistration("Дата регистрации"), QString(), 0);
    category.AddColumn(QStringLiteral("doc_num"), u_RepozitRegistration("№ документа"), QString(), 10);
    category.AddColumn(QStringLiteral("doc_status_desc"), u_RepozitRegistration("Состояние документа"), QString(), 20);
    // The sort column comes from the caller because its qualified name depends on the aliases in
    // the category's query; RegisterRepozitContractInfoList passes "oc.order_type_id".
    category.AddColumn(QStringLiteral("order_type_id"), u_RepozitRegistration("Тип документа"), orderTypeSortColumn, 30);
    category.AddColumn(QStringLiteral("order_name"), u_RepozitRegistration("Название типа документа"), QString(), 40);
    category.AddColumn(QStringLiteral("msgAction"), u_RepozitRegistration("Назначение"), QString(), 50);
}

// Works like SetStandardRepozitColumns, with the same positions 0 to 50 but other fields. The two
// are alternatives: whichever runs last replaces the columns of the other.
void SetRepozitRegistryColumns(TDocCategory& category)
{
    category.DelAllColumn();
    category.AddColumn(QStringLiteral("anketa_type_desc"), u_RepozitRegistration("Тип анкеты"), QString(), 0);
    category.AddColumn(QStringLiteral("doc_date"), u_RepozitRegistration("Дата создания"), QString(), 10);
    category.AddColumn(QStringLiteral("doc_num"), u_RepozitRegistration("Репозитарный номер анкеты"), QString(), 20);
    category.AddColumn(QStringLiteral("reg_date"), u_RepozitRegistration("Дата регистрации в Репозитарии"), QString(), 30);
    category.AddColumn(QStringLiteral("trade_ref"), u_RepozitRegistration("Рег.номер клиента"), QString(), 40);
    category.AddColumn(QStringLiteral("doc_status_desc"), u_RepozitRegistration("Состояние документа"), QString(), 50);
}

// Writes only the link. The status itself is a separate row, which RegisterRepozitContractInfoList
// adds just before it calls this.
void LinkStatusToRepozitAnketa(const QString& status)
{
    InsertOrKeep(QStringLiteral("insert into doc_type2status (doc_type, doc_status) values ('RPZTANKT', %1)")
                     .arg(StepLiteral(status)));
}

// Takes one of two paths depending on the state. Without one, a row that exists keeps its values;
// with one, the state and both flags of an existing row are overwritten.
void AddRepozitAllowedAction(int docVersionId, const QString& action, const QString& fClient, const QString& fRepozit,
                             const QString& state)
{
    // True for the default argument and for an empty string alike, so neither can be used to clear
    // a stored state.
    if (state.isEmpty()) {
        // The state column is left out of the insert, so a new row gets whatever the table gives
        // by default.
        InsertOrKeep(QStringLiteral("insert into rpz_allow_action (doc_version_id, action, f_client, f_repozit) values "
                                    "(%1, %2, %3, %4)")
                         .arg(docVersionId)
                         .arg(StepLiteral(action), StepLiteral(fClient), StepLiteral(fRepozit)));
        return;
    }
    // In both statements the integer fills %1 first, and the following call with four arguments
    // fills %2 to %5 in one pass. Action, state and the two flags therefore keep the same order in
    // both calls, although the update text uses %3 before %2. The update finds its row by version
    // and action, so those two values never change.
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpz_allow_action (doc_version_id, action, state, f_client, f_repozit) "
                                         "values (%1, %2, %3, %4, %5)")
                              .arg(docVersionId)
                              .arg(StepLiteral(action), StepLiteral(state), StepLiteral(fClient), StepLiteral(fRepozit)),
                          QStringLiteral("update rpz_allow_action set state = %3, f_client = %4, f_repozit = %5 where "
                                         "doc_version_id = %1 and action = %2")
                              .arg(docVersionId)
                              .arg(StepLiteral(action), StepLiteral(state), StepLiteral(fClient), StepLiteral(fRepozit)));
}

// Runs from the script through the categories and messages to the counters, purposes and status.
// Descriptors come before their versions, and the versions before the links, views and purposes
// that use their ids.
void RegisterRepozitContractInfoList()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v102/UPDATE_1570_7.sql")));

    const QString root = u_RepozitRegistration(kRepozitRoot);
    // The column setter must run before addPartyColumns, because it empties the category. The same
    // order holds for the registry category below.
    WriteCatalogCategorySqlWhereFound(root, QString(), [](TDocCategory& category) {
        SetStandardRepozitColumns(category, QStringLiteral("oc.order_type_id"));
        addPartyColumns(category);
        category.ClearFilters();
    });
    WriteCatalogCategorySqlWhereFound(u_RepozitRegistration(kRegistry), root, [](TDocCategory& category) {
        SetRepozitRegistryColumns(category);
        addPartyColumns(category);
        category.ClearFilters();
    });

    const QString rf014 = u_RepozitRegistration("Анкета договоров, заключенных на условиях генеральных соглашений со сроком исполнения менее "
                            "чем 4 рабочих дня");
    const QString rf0141 = u_RepozitRegistration("Подтверждение параметров изменения условий Анкеты договоров, заключенных на условиях "
                             "генеральных соглашений со сроком исполнения менее чем 4 рабочих дня");
    const QString templateName = QStringLiteral("CONTRACT_INFORMATION_LIST");
    AddOrderCodeRow(QStringLiteral("RF014"), rf014, QStringLiteral("REPOZIT"), 0, 0, 0, false);
    AddOrderCodeRow(QStringLiteral("RF0141"), rf0141, QStringLiteral("REPOZIT"), 0, 0, 0, false);
    AddOrderCodeRow(QStringLiteral("RS007"), u_RepozitRegistration("Запрос на согласование"), QStringLiteral("REPOZIT"), 0, 0, 0, true);
    AddXmlTemplateRow(templateName, QStringLiteral("doc_unloader"), 1, QStringLiteral("1"));
    // One row per message, so that descriptor, version, print form and view are written with
    // matching ids by the same loop.
    struct Message {
        int desc;
        const char* type;
        // Body name of the descriptor; an empty literal means that the message has none.
        const char* body;
        int version;
        // Says whether the message gets a row for the "rpz_Anket_RF014" view.
        bool page;
    };
    const Message messages[] = {
        {385, "RF014", "rpz_contract_info_list", 160, true},
        {386, "RF0141", "rpz_contract_info_list", 161, true},
        {387, "RS007", "", 162, false},
    };
    // Announced once ahead of the loop, as each of the three messages is then linked to print form
    // 91.
    AnnouncePrintForm(91);
    for (const Message& m : messages) {
        // Tests the first character: for "" that is the terminator, so RS007 gets a null QString.
        // The same emptiness sets the last argument of AddRepozitStyleDescriptor, which is true
        // for RF014 and RF0141 and false for RS007.
        const QString body = *m.body ? QString::fromLatin1(m.body) : QString();
        AddRepozitStyleDescriptor(m.desc, QString::fromLatin1(m.type), body, !body.isEmpty());
        // Ties the version to the descriptor just added, such as 160 to 385. The print form link
        // and the view row below name the same pair.
        AddDocVersion(m.version, m.desc, 14);
        SetDescriptorXmlTemplateByXmlVersion(templateName, QStringLiteral("1"), m.desc);
        LinkPrintForm(m.desc, 91, QStringLiteral("Y"), m.version);
        if (m.page)
            AddOrderViewRow(m.desc, QStringLiteral("rpz_Anket_RF014"), 0, m.version);
    }
    // Descriptor 379 with version 90 isn't in the list above; it only receives the same view here.
    AddOrderViewRow(379, QStringLiteral("rpz_Anket_RF014"), 0, 90);

    AddCounterRow(QStringLiteral("RPZ_LIABILITY_MONEY_ID"), QStringLiteral("Y"),
                  u_RepozitRegistration("ID для денежных обязательств (Репозитарий)"), QString(), true);
    AddCounterRow(QStringLiteral("RPZ_LIABILITY_ASSET_ID"), QStringLiteral("Y"),
                  u_RepozitRegistration("ID для обязательств по активам (Репозитарий)"), QString(), true);
    // No state is given in these five calls, so rows that exist already are kept with their flags.
    // Version 160 (RF014) gets three purposes, while 161 (RF0141) and 162 (RS007) get one each.
    AddRepozitAllowedAction(160, QStringLiteral("REGI"), QStringLiteral("Y"), QStringLiteral("Y"));
    AddRepozitAllowedAction(160, QStringLiteral("RERE"), QStringLiteral("N"), QStringLiteral("Y"));
    AddRepozitAllowedAction(160, QStringLiteral("RVSL"), QStringLiteral("N"), QStringLiteral("Y"));
    AddRepozitAllowedAction(161, QStringLiteral("CONF"), QStringLiteral("Y"), QStringLiteral("Y"));
    AddRepozitAllowedAction(162, QStringLiteral("RQST"), QStringLiteral("N"), QStringLiteral("N"));
    // The status row is written before the link that refers to it by code.
    AddDocStatusRow(QStringLiteral("DEREGISTERED"), u_RepozitRegistration("Дерегистрирована"));
    LinkStatusToRepozitAnketa(QStringLiteral("DEREGISTERED"));
}

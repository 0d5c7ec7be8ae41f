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

const char kRepozitRoot[] = "Документооборот с Репозитарием";
const char kRegistry[] = "Сведения в реестре договоров";

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

void addPartyColumns(TDocCategory& category)
{
    category.AddColumn(QStringLiteral("party_1_code"), u("Код стороны 1"), QString(), 60);
    category.AddColumn(QStringLiteral("party_1_name"), u("Сторона 1"), QString(), 70);
    category.AddColumn(QStringLiteral("party_2_code"), u("Код стороны 2"), QString(), 80);
    category.AddColumn(QStringLiteral("party_2_name"), u("Сторона 2"), QString(), 90);
}

} // namespace

void WriteRepozitDictionary(const QList<TRepozitDictEntry>& entries, const QString& dictionaryId)
{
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
    return {{QStringLiteral("OTC"), u("внеклиринговый расчет")},
            {QStringLiteral("CCP"), u("расчёты по результатам централизованного клиринга")},
            {QStringLiteral("CS"), u("расчёты по результатам простого клиринга")}};
}

QList<TRepozitDictEntry> DealStatusEntries(bool withIntermediate)
{
    QList<TRepozitDictEntry> list = {
        {QStringLiteral("O"), u("срок исполнения обязательств не наступил")},
        {QStringLiteral("T"), u("обязательства прекращены надлежащим образом или прекращены досрочно, за исключением "
                                "досрочного прекращении договора вследствие нарушений условий договора или событий, "
                                "связанных с несостоятельностью одной из сторон")},
        {QStringLiteral("C"), u("исполнение по обязательствам просрочено")},
        {QStringLiteral("P"), u("исполнение обязательств приостановлено по предусмотренным в договоре основаниям")},
        {QStringLiteral("D"), u("обязательства прекращены вследствие нарушения стороной условий договора или событий, "
                                "связанных с несостоятельностью одной из сторон")},
        {QStringLiteral("E"), u("продление срока действия договора в результате наступления предусмотренного договором "
                                "обстоятельства или события")},
    };
    if (withIntermediate) {
        list.append({QStringLiteral("A"), u("текущие (промежуточные) обязательства исполнены полностью")});
        list.append({QStringLiteral("H"), u("текущие (промежуточные) обязательства исполнены частично")});
        list.append({QStringLiteral("F"), u("текущие (промежуточные) обязательства зафиксированы договором")});
    }
    return list;
}

void SetCounterToMaxId(const QString& counterId, const QString& table, const QString& column)
{
    ExecuteStatement(QStringLiteral("update s_counters set counter_value = (select coalesce(max(%2), 0) from %1) "
                                    "where counter_id = %3")
                         .arg(table, column, StepLiteral(counterId)));
}

void SetStandardRepozitColumns(TDocCategory& category, const QString& orderTypeSortColumn)
{
    category.DelAllColumn();
    category.AddColumn(QStringLiteral("doc_date"), u("Дата регистрации"), QString(), 0);
    category.AddColumn(QStringLiteral("doc_num"), u("№ документа"), QString(), 10);
    category.AddColumn(QStringLiteral("doc_status_desc"), u("Состояние документа"), QString(), 20);
    category.AddColumn(QStringLiteral("order_type_id"), u("Тип документа"), orderTypeSortColumn, 30);
    category.AddColumn(QStringLiteral("order_name"), u("Название типа документа"), QString(), 40);
    category.AddColumn(QStringLiteral("msgAction"), u("Назначение"), QString(), 50);
}

void SetRepozitRegistryColumns(TDocCategory& category)
{
    category.DelAllColumn();
    category.AddColumn(QStringLiteral("anketa_type_desc"), u("Тип анкеты"), QString(), 0);
    category.AddColumn(QStringLiteral("doc_date"), u("Дата создания"), QString(), 10);
    category.AddColumn(QStringLiteral("doc_num"), u("Репозитарный номер анкеты"), QString(), 20);
    category.AddColumn(QStringLiteral("reg_date"), u("Дата регистрации в Репозитарии"), QString(), 30);
    category.AddColumn(QStringLiteral("trade_ref"), u("Рег.номер клиента"), QString(), 40);
    category.AddColumn(QStringLiteral("doc_status_desc"), u("Состояние документа"), QString(), 50);
}

void LinkStatusToRepozitAnketa(const QString& status)
{
    InsertOrKeep(QStringLiteral("insert into doc_type2status (doc_type, doc_status) values ('RPZTANKT', %1)")
                     .arg(StepLiteral(status)));
}

void AddRepozitAllowedAction(int docVersionId, const QString& action, const QString& fClient, const QString& fRepozit,
                             const QString& state)
{
    if (state.isEmpty()) {
        InsertOrKeep(QStringLiteral("insert into rpz_allow_action (doc_version_id, action, f_client, f_repozit) values "
                                    "(%1, %2, %3, %4)")
                         .arg(docVersionId)
                         .arg(StepLiteral(action), StepLiteral(fClient), StepLiteral(fRepozit)));
        return;
    }
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpz_allow_action (doc_version_id, action, state, f_client, f_repozit) "
                                         "values (%1, %2, %3, %4, %5)")
                              .arg(docVersionId)
                              .arg(StepLiteral(action), StepLiteral(state), StepLiteral(fClient), StepLiteral(fRepozit)),
                          QStringLiteral("update rpz_allow_action set state = %3, f_client = %4, f_repozit = %5 where "
                                         "doc_version_id = %1 and action = %2")
                              .arg(docVersionId)
                              .arg(StepLiteral(action), StepLiteral(state), StepLiteral(fClient), StepLiteral(fRepozit)));
}

void RegisterRepozitContractInfoList()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v102/UPDATE_1570_7.sql")));

    const QString root = u(kRepozitRoot);
    const auto category = TDocCategory::CreateDocCategory();
    if (WriteCatalogCategorySqlIfFound(root, QString()) && category->FindCategory(root, QString())) {
        SetStandardRepozitColumns(*category, QStringLiteral("oc.order_type_id"));
        addPartyColumns(*category);
        category->ClearFilters();
    }
    if (WriteCatalogCategorySqlIfFound(u(kRegistry), root) && category->FindCategory(u(kRegistry), root)) {
        SetRepozitRegistryColumns(*category);
        addPartyColumns(*category);
        category->ClearFilters();
    }

    const QString rf014 = u("Анкета договоров, заключенных на условиях генеральных соглашений со сроком исполнения менее "
                            "чем 4 рабочих дня");
    const QString rf0141 = u("Подтверждение параметров изменения условий Анкеты договоров, заключенных на условиях "
                             "генеральных соглашений со сроком исполнения менее чем 4 рабочих дня");
    const QString templateName = QStringLiteral("CONTRACT_INFORMATION_LIST");
    AddOrderCodeRow(QStringLiteral("RF014"), rf014, QStringLiteral("REPOZIT"), 0, 0, 0, false);
    AddOrderCodeRow(QStringLiteral("RF0141"), rf0141, QStringLiteral("REPOZIT"), 0, 0, 0, false);
    AddOrderCodeRow(QStringLiteral("RS007"), u("Запрос на согласование"), QStringLiteral("REPOZIT"), 0, 0, 0, true);
    AddXmlTemplateRow(templateName, QStringLiteral("doc_unloader"), 1, QStringLiteral("1"));
    struct Message {
        int desc;
        const char* type;
        const char* body;
        int version;
        bool page;
    };
    const Message messages[] = {
        {385, "RF014", "rpz_contract_info_list", 160, true},
        {386, "RF0141", "rpz_contract_info_list", 161, true},
        {387, "RS007", "", 162, false},
    };
    AnnouncePrintForm(91);
    for (const Message& m : messages) {
        const QString body = *m.body ? QString::fromLatin1(m.body) : QString();
        AddRepozitStyleDescriptor(m.desc, QString::fromLatin1(m.type), body, !body.isEmpty());
        AddDocVersion(m.version, m.desc, 14);
        SetDescriptorXmlTemplateByXmlVersion(templateName, QStringLiteral("1"), m.desc);
        LinkPrintForm(m.desc, 91, QStringLiteral("Y"), m.version);
        if (m.page)
            AddOrderViewRow(m.desc, QStringLiteral("rpz_Anket_RF014"), 0, m.version);
    }
    AddOrderViewRow(379, QStringLiteral("rpz_Anket_RF014"), 0, 90);

    AddCounterRow(QStringLiteral("RPZ_LIABILITY_MONEY_ID"), QStringLiteral("Y"),
                  u("ID для денежных обязательств (Репозитарий)"), QString(), true);
    AddCounterRow(QStringLiteral("RPZ_LIABILITY_ASSET_ID"), QStringLiteral("Y"),
                  u("ID для обязательств по активам (Репозитарий)"), QString(), true);
    AddRepozitAllowedAction(160, QStringLiteral("REGI"), QStringLiteral("Y"), QStringLiteral("Y"));
    AddRepozitAllowedAction(160, QStringLiteral("RERE"), QStringLiteral("N"), QStringLiteral("Y"));
    AddRepozitAllowedAction(160, QStringLiteral("RVSL"), QStringLiteral("N"), QStringLiteral("Y"));
    AddRepozitAllowedAction(161, QStringLiteral("CONF"), QStringLiteral("Y"), QStringLiteral("Y"));
    AddRepozitAllowedAction(162, QStringLiteral("RQST"), QStringLiteral("N"), QStringLiteral("N"));
    AddDocStatusRow(QStringLiteral("DEREGISTERED"), u("Дерегистрирована"));
    LinkStatusToRepozitAnketa(QStringLiteral("DEREGISTERED"));
}

// Version 102: the trade-repository module (format version 1): its tables and
// views, the two document types, the repository's schema record, one order code
// and descriptor per message with its document version, template, print form
// and pages, the questionnaire group, the categories of the document tree, the
// row-id counters, the allowed purposes, file types, statuses and dictionaries.
// Its second part: the managing-attorney flag of accounts, the entrustor scheme
// of persons and a few statuses and settings.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/DocCategory.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategorySql.h"
#include "updatelib/steps/CheckProcedures.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/RepozitRegistration.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

#include <initializer_list>
#include <utility>

namespace {

// Turns a narrow literal into a QString as UTF-8. Captions go through here because they hold
// Cyrillic, where one letter takes two bytes; fromLatin1, used below for the plain ASCII codes,
// would make two wrong characters out of each such letter.
QString u_v102(const char* text)
{
    return QString::fromUtf8(text);
}

// Caption of the top category. The categories below it are looked up and created by caption plus
// parent caption, so this text works as a key as well as a label, and a changed spelling would
// address a different branch of the tree.
const char kRoot[] = "Документооборот с Репозитарием";

// One row per descriptor, not per message type: the same type may come back with another
// descriptor, version and template. The table fills the fields by position, so a field added or
// moved here has to be added or moved in each row as well.
struct Message_v102 {
    const char* type;
    const char* name;
    // Becomes order_desc_id. It ties together the document version, the template binding, the
    // print form link and the page that registerMessage_v102 writes for the row.
    int desc;
    const char* body;
    // Becomes doc_version_id and has to be spelled out in each row, since it can't be computed
    // from desc. Up to descriptor 380 the difference is 289 (355 and 66, 380 and 91), but 381 goes
    // with 95 and 382 with 92.
    int version;
    const char* templateName;
    bool receivedOnly; // its template has an empty text
    // View for page 0 of the document form; an empty text means that no order_views row is added
    // for the descriptor.
    const char* page0;
    // Handed on to AddOrderCodeRow together with the name; it concerns the order code row, not the
    // descriptor.
    bool updateName;
};

// Shared by the six RS007 rows. Each of them registers the same order code again, so one constant
// keeps the last row from leaving a name that differs from the first.
const char kRs007[] = "Запрос на согласование";

// The descriptor and version numbers are fixed keys that other parts of this step repeat: the
// allowed actions refer to the versions, and registerMessage_v102 branches on 91, 380 and 381.
// Descriptor 379 with version 90 is left out because registerAnketaGroup registers it. A
// renumbered row needs all of these places changed together.
const Message_v102 kMessages_v102[] = {
    {"RF002", "Анкета генерального соглашения", 355, "rpz_ma_reg_request", 66, "MA_REG_REQUEST", false, "rpz_Anket_RF002", false},
    {"RF0021", "Подтверждение параметров Анкеты генерального соглашения", 356, "rpz_ma_reg_request", 67, "MA_REG_REQUEST",
     false, "rpz_Anket_RF002", false},
    {"RF003", "Анкета договора РЕПО", 357, "rpz_repo_request", 68, "REPO_REG_REQUEST", false, "rpz_Anket_RF003", false},
    {"RF0031", "Подтверждение параметров Анкеты договора РЕПО", 358, "rpz_repo_request", 69, "REPO_REG_REQUEST", false, "",
     false},
    {"RF004", "Анкета договора валютного свопа", 359, "rpz_swapcurrency_request", 70, "SWAPCURRENCY_REG_REQUEST", false,
     "rpz_Anket_RF004", false},
    {"RF0041", "Подтверждение параметров Анкеты договора валютного свопа", 360, "rpz_swapcurrency_request", 71,
     "SWAPCURRENCY_REG_REQUEST", false, "", false},
    {"RF008", "Анкета изменения условий договора РЕПО", 361, "rpz_repo_request", 72, "REPO_MOD_REQUEST", false,
     "rpz_Anket_RF008", false},
    {"RF0081", "Подтверждение параметров изменения условий Анкеты договора РЕПО", 362, "rpz_repo_request", 73,
     "REPO_MOD_REQUEST", false, "", false},
    {"RF009", "Анкета изменения условий договора валютного свопа", 363, "rpz_swapcurrency_request", 74,
     "SWAPCURRENCY_MOD_REQUEST", false, "rpz_Anket_RF009", false},
    {"RF0091", "Подтверждение параметров изменения условий Анкеты валютного свопа", 364, "rpz_swapcurrency_request", 75,
     "SWAPCURRENCY_MOD_REQUEST", false, "", false},
    {"RF006", "Уведомление о несогласии с параметрами", 365, "rpz_clt_ma_trade_status_advice", 76,
     "CLT_MA_TRADE_STATUS_ADVICE", false, "rpz_Anket_RF006", true},
    {"RF007", "Запрос на предоставление выписки по договорам зарегистрированным в интересах клиента", 366,
     "rpz_ma_trade_statement_request", 77, "MA_TRADE_STATEMENT_REQUEST", false, "rpz_Anket_RF007", false},
    {"RF010", "Анкета об исполнении обязательств по зарегистрированным договорам", 377, "rpz_clear_off_market", 88,
     "CLEAR_OFF_MARKET", false, "rpz_Anket_RF010", false},
    {"RF0101", "Подтверждение параметров изменения условий Анкеты об исполнении обязательств по зарегистрированным договорам",
     378, "rpz_clear_off_market", 89, "CLEAR_OFF_MARKET", false, "rpz_Anket_RF010", true},
    {"RS003", "Извещение о регистрации", 367, "rpz_status_advice", 78, "STATUS_ADVICE", false, "", true},
    {"RS004", "Извещение об отказе в регистрации", 368, "", 79, "STATUS_ADVICE", false, "", true},
    {"RS011", "Уведомление о расхождениях в условиях анкет", 369, "", 80, "TRADE_DIFFERENCE_REPORT", true, "", true},
    {"RS005", "Уведомление о направлении сведений контрагенту", 372, "", 83, "STATUS_ADVICE", false, "", true},
    {"RS007", kRs007, 373, "", 84, "MA_REG_REQUEST", false, "", true},
    {"RS012", "Уведомление о нахождении анкеты «ожидание»", 374, "", 85, "PENDING_FORMS_REPORT", true, "", true},
    {"RS006", "Выписка по договорам, зарегистрированным в интересах клиента", 375, "", 86, "MA_TRADE_STATEMENT", true, "",
     false},
    {"RS008", "Извещение об отказе в исполнении", 376, "", 87, "STATEMENT_OF_REJECTED", true, "", true},
    {"RS007", kRs007, 380, "", 91, "REPO_REG_REQUEST", false, "", true},
    {"RS007", kRs007, 381, "", 95, "REPO_MOD_REQUEST", false, "", true},
    {"RS007", kRs007, 382, "", 92, "SWAPCURRENCY_REG_REQUEST", false, "", true},
    {"RS007", kRs007, 383, "", 93, "SWAPCURRENCY_MOD_REQUEST", false, "", true},
    {"RS007", kRs007, 384, "", 94, "CLEAR_OFF_MARKET", false, "", true},
};

// Writes everything one table row stands for, from the order code down to the page. The order
// follows the references: the code comes before its descriptor, the descriptor before its version,
// and the template before its binding. Schema 14 and print form 91 are expected to be there
// already, which is why the step writes them before its loop.
void registerMessage_v102(const Message_v102& m)
{
    const QString type = QString::fromLatin1(m.type);
    // An empty body becomes a null QString, and the same test supplies the last argument of
    // AddRepozitStyleDescriptor, so the body name and its flag can't disagree.
    const QString body = *m.body ? QString::fromLatin1(m.body) : QString();
    AddOrderCodeRow(type, u_v102(m.name), QStringLiteral("REPOZIT"), 0, 0, 0, m.updateName);
    AddRepozitStyleDescriptor(m.desc, type, body, !body.isEmpty());
    // Version 91 brings its own update statement, so a doc_versions row that already has this id
    // is pointed at the descriptor of this message. With the table above that gives order_desc_id
    // 380 and xml_schema_id 14.
    if (m.version == 91)
        ExecuteInsertOrUpdate(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values "
                                             "(91, %1, 14)")
                                  .arg(m.desc),
                              QStringLiteral("update doc_versions set order_desc_id = %1, xml_schema_id = 14 where "
                                             "doc_version_id = 91")
                                  .arg(m.desc));
    else
        AddDocVersion(m.version, m.desc, 14);
    // Several rows may share a template: MA_REG_REQUEST comes by with descriptors 355, 356 and
    // 373, each time as version 1. The template row is therefore written repeatedly under one
    // name, while the binding below differs by descriptor.
    const QString templateName = QString::fromLatin1(m.templateName);
    if (m.receivedOnly)
        StoreXmlTemplate(templateName, QStringLiteral(""), 1, QStringLiteral("1"));
    else
        AddXmlTemplateRow(templateName, QStringLiteral("doc_unloader"), 1, QStringLiteral("1"));
    // Comes after both branches, since it finds the template by the name and the version "1" that
    // either of them has just used.
    SetDescriptorXmlTemplateByXmlVersion(templateName, QStringLiteral("1"), m.desc);
    // For these two descriptors an existing link is moved to the version of the row; the update
    // leaves isactive as it is. QString::arg fills the lowest numbered marker first, so desc goes
    // into %1 and version into %2 although %2 stands first in the update. For 381 this sets
    // doc_version_id to 95; the 91 in both statements is the print form, not the version.
    if (m.desc == 380 || m.desc == 381)
        ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, doc_version_id) "
                                             "values (%1, 91, 'Y', %2)")
                                  .arg(m.desc)
                                  .arg(m.version),
                              QStringLiteral("update rpt_rel_od set doc_version_id = %2 where order_desc_id = %1 and "
                                             "print_form_id = 91")
                                  .arg(m.desc)
                                  .arg(m.version));
    else
        LinkPrintForm(m.desc, 91, QStringLiteral("Y"), m.version);
    if (*m.page0)
        AddOrderViewRow(m.desc, QString::fromLatin1(m.page0), 0, m.version);
}

// Registers the questionnaire as a document of its own, descriptor 379 with version 90, beside the
// messages that act on it. Its order_views rows are written anew here, after the step has deleted
// the old ones for 379.
void registerAnketaGroup()
{
    AddOrderCodeRow(QStringLiteral("RPZTANKT"), u_v102("Анкета Репозитария"), QStringLiteral("RPZTANKT"), 0, 0, 0, false);
    AddRepozitStyleDescriptor(379, QStringLiteral("RPZTANKT"), QStringLiteral("repozit_ankets"), true);
    AddDocVersion(90, 379, 14);
    const std::pair<const char*, int> pages[] = {
        {"rpz_Anket_RF002", 0}, {"rpz_Anket_RF003", 0}, {"rpz_Anket_RF004", 0},
        {"rpz_Anket_RF010", 0}, {"rpz_docs", 1},        {"history", 2},
    };
    // Four questionnaire views share page 0, followed by the documents on page 1 and the history
    // on page 2. The page number is therefore no unique key within the descriptor; the view name
    // is needed to tell these rows apart.
    for (const auto& [uid, page] : pages)
        AddOrderViewRow(379, QString::fromLatin1(uid), page, 90);
    AddRelationType(QStringLiteral("RPZA_DOC"), u_v102("Документы по репозитарной анкете"));
}

// Builds the branch from the top down, because each child names its parent by caption. Old layouts
// are dealt with on the way: a renamed registry before the registry is created, misplaced archives
// after the right one exists.
void categories_v102()
{
    const QString root = u_v102(kRoot);
    // One editor object serves all the lambdas below. The edits name no category and act on
    // whichever one the surrounding call has made current, so column and filter changes belong
    // inside the edit callback, not after it.
    const auto category = TDocCategory::CreateDocCategory();
    // Makes the category when missing, writes its catalog list query and runs
    // the edit on it (the operations on the current category only).
    const auto create = [&](const QString& caption, const QString& parent, int sortOrder, const char* docType,
                            const std::function<void()>& edit) {
        EditCreatedWithCatalogSql(*category, caption, parent, QStringLiteral(" "), QString::fromLatin1(docType), sortOrder,
                                  edit);
    };
    // The null parent puts this category at the top level. It has to come first, as all the others
    // are created under it.
    create(root, QString(), 60, "REPOZIT", [&] {
        SetStandardRepozitColumns(*category, QString());
        category->ClearFilters();
    });

    // A pilot database named the registry "Анкеты".
    category->EditIfFound(u_v102("Анкеты"), root, [&] { category->RenameCategory(u_v102("Сведения в реестре договоров")); });
    // Follows the rename, so a registry that existed under its former caption is picked up here
    // with its new one; in the opposite order the tree would get a second registry.
    create(u_v102("Сведения в реестре договоров"), root, 10, "RPZTANKT", [&] {
        SetRepozitRegistryColumns(*category);
        category->ClearFilters();
    });

    const std::pair<const char*, int> children[] = {
        {"Документы в Репозитарий", 20}, {"Сообщения Репозитария", 30}, {"Выписки", 40}, {"Архив", 50}};
    // The caption is converted outside the inner lambda on purpose: it is a structured binding,
    // which a C++17 lambda can't capture. The lambda itself needs only the shared category object.
    for (const auto& [caption, sortOrder] : children)
        create(u_v102(caption), root, sortOrder, "REPOZIT", [&] {
            SetStandardRepozitColumns(*category, QString());
            category->ClearFilters();
        });
    // Removes an archive only where it hangs under one of these three siblings. The one created
    // above sits directly under the root, is not matched by these parents and stays.
    for (const char* misplacedUnder : {"Сообщения Репозитария", "Документы в Репозитарий", "Выписки"})
        category->EditIfFound(u_v102("Архив"), u_v102(misplacedUnder), [&] { category->DelCategory(); });
}

void counters()
{
    // The document number counter differs from those below in its flags and in having a value of
    // its own, so it is added separately and not through the list.
    AddCounterRow(QStringLiteral("REPOZIT_NUM"), QStringLiteral("N"), u_v102("Нумератор документов Репозитария"),
                  QStringLiteral("3"), false);
    const std::pair<const char*, const char*> systemCounters[] = {
        {"REPOZIT_ID", "Идентификатор для таблиц Репозитария"},
        {"RPZ_PERSON_ID", "ID для персон (Репозитарий)"},
        {"RPZ_PRICE_ID", "ID для цен (Репозитарий)"},
        {"RPZ_BASE_ASSET_ID", "ID для активов (Репозитарий)"},
        {"RPZ_CHANGE_RATE_ID", "ID для изменений процентной ставки (Репозитарий)"},
        {"RPZ_PAYMENT_ID", "ID для платежей (Репозитарий)"},
        {"RPZ_SETTLEMENT_ID", "ID для поставок (Репозитарий)"},
        {"RPZ_SETTLEMENT_AMOUNT_ID", "ID для сумм расчетов (Репозитарий)"},
    };
    for (const auto& [id, caption] : systemCounters)
        AddCounterRow(QString::fromLatin1(id), QStringLiteral("Y"), u_v102(caption), QString(), true);
}

// Fills the tables that say what may be done with a document: purposes per document version, file
// types for attachments, and statuses. The purposes refer to version ids, so the messages have to
// be registered before this runs.
void allowedActionsFileTypesStatuses()
{
    struct Action {
        int version;
        const char* action;
        const char* client;
        const char* repozit;
        const char* state;
    };
    // The first column is the document version, not the descriptor: 66 is RF002 with descriptor
    // 355. Confirmation versions such as 67 take CONF alone, and the RVSL rows are closed to the
    // client but open to the repository. Versions 78, 79 and 83 share the STATUS_ADVICE template
    // and the NEWM action, so the state (REGISTERED, RJCT, AMENDING) is what tells them apart.
    const Action actions[] = {
        {66, "REGI", "Y", "Y", ""}, {66, "RERE", "Y", "Y", ""}, {66, "DERI", "Y", "Y", ""}, {66, "TCRS", "Y", "Y", ""},
        {66, "RVSL", "N", "Y", ""}, {67, "CONF", "Y", "Y", ""}, {68, "REGI", "Y", "Y", ""}, {69, "CONF", "Y", "Y", ""},
        {70, "REGI", "Y", "Y", ""}, {71, "CONF", "Y", "Y", ""}, {72, "RERE", "Y", "Y", ""}, {72, "DERI", "Y", "Y", ""},
        {72, "RVSL", "N", "Y", ""}, {73, "CONF", "Y", "Y", ""}, {74, "RERE", "Y", "Y", ""}, {74, "DERI", "Y", "Y", ""},
        {74, "RVSL", "N", "Y", ""}, {75, "CONF", "Y", "Y", ""}, {76, "NEWM", "Y", "Y", ""}, {77, "NEWM", "Y", "Y", ""},
        {77, "RVSL", "N", "Y", ""}, {88, "REGI", "Y", "Y", ""}, {88, "RVSL", "N", "Y", ""}, {89, "CONF", "Y", "Y", ""},
        {80, "NEWM", "N", "N", ""}, {84, "RQST", "N", "N", ""}, {85, "NEWM", "N", "N", ""}, {86, "NEWM", "N", "N", ""},
        {87, "NEWM", "N", "N", ""}, {91, "RQST", "N", "N", ""}, {95, "RQST", "N", "N", ""}, {92, "RQST", "N", "N", ""},
        {93, "RQST", "N", "N", ""}, {94, "RQST", "N", "N", ""}, {78, "NEWM", "N", "N", "REGISTERED"},
        {79, "NEWM", "N", "N", "RJCT"}, {83, "NEWM", "N", "N", "AMENDING"},
    };
    for (const Action& a : actions)
        AddRepozitAllowedAction(a.version, QString::fromLatin1(a.action), QString::fromLatin1(a.client),
                                QString::fromLatin1(a.repozit), QString::fromLatin1(a.state));

    struct FileType {
        const char* type;
        const char* description;
        const char* nameTemplate;
        const char* ext;
    };
    const FileType fileTypes[] = {
        {"RPZT", "Документ репозитария", "F:dd::m::n4:.*", "*.*"},
        {"RPZT_PRM", "Параметры", nullptr, "*.xml"},
        {"RPZT_SCN", "Отсканированная копия", nullptr, "*.pdf"},
    };
    for (const FileType& f : fileTypes) {
        // A missing name template goes into the SQL as the bare word null, outside StepLiteral, so
        // that the column gets a real NULL and not a text reading "null".
        const QString nameTemplate = f.nameTemplate ? StepLiteral(f.nameTemplate) : QStringLiteral("null");
        // All values go in through a single arg call, which replaces the markers in one pass.
        // Chained calls would search the already inserted texts again and could take a percent
        // sign with a digit in a value for a marker.
        ExecuteInsertOrUpdate(QStringLiteral("insert into file_types (file_type, description, file_name_template, allowed_ext) "
                                             "values (%1, %2, %3, %4)")
                                  .arg(StepLiteral(f.type), StepLiteral(f.description), nameTemplate, StepLiteral(f.ext)),
                              QStringLiteral("update file_types set description = %2, file_name_template = %3, allowed_ext "
                                             "= %4 where file_type = %1")
                                  .arg(StepLiteral(f.type), StepLiteral(f.description), nameTemplate, StepLiteral(f.ext)));
    }

    const std::pair<const char*, const char*> statuses[] = {
        {"ONREGR", "На регистрации"},
        {"AGRREGR", "Согласование регистрации"},
        {"RJCTREGR", "Отказ в регистрации"},
        {"REGISTERED", "Зарегистрирована"},
        {"ONREGRCHN", "На регистрации изменений"},
        {"AGRREGRCHN", "Согласование изменений"},
        {"RJCTREGRCHN", "Отказ в регистрации изменений"},
        {"INCONTRAGENT", "У контрагента"},
    };
    // The status row is written before the link that refers to it. These are the statuses a
    // questionnaire can have; the two attachment statuses in secondPart are added without such a
    // link.
    for (const auto& [status, description] : statuses) {
        AddDocStatusRow(QString::fromLatin1(status), u_v102(description));
        LinkStatusToRepozitAnketa(QString::fromLatin1(status));
    }
}

using Entries = QList<TRepozitDictEntry>;

// Turns a braced list of code and text pairs into the list type that WriteRepozitDictionary takes,
// keeping the order of the source. Codes and texts are both read as UTF-8.
Entries entries(std::initializer_list<std::pair<const char*, const char*>> list)
{
    Entries result;
    for (const auto& [code, text] : list)
        result.append({QString::fromUtf8(code), QString::fromUtf8(text)});
    return result;
}

// Replaces the dictionaries of format version 1.0 as a whole. It relies on
// widenRepozitDictionaries having run: codes such as FORCIBLY_TERMINATED and SERVICES_TERMINATED
// have 19 characters and need the kvb_code width of 20.
void dictionaries()
{
    // Deleting first means that codes no longer listed below disappear too, which writing row by
    // row would not achieve. The condition on schema type and version leaves the rows of other
    // formats in partad_dicts alone.
    ExecuteStatement(QStringLiteral("delete from partad_dicts where schema_type = 'REPOZIT' and version = '1.0'"));
    // The pair's first member is the partad_dict_id. The action and state codes used for the
    // allowed actions above have their readable texts here, in action_et and maState_et, so a new
    // code there calls for an entry here.
    const std::pair<const char*, Entries> dicts[] = {
        {"action_et",
         entries({{"NEWM", "Сообщение в/из Репозитария"},
                  {"RQST", "Для подтверждения сведений, представленных контрагентом"},
                  {"CANC", "Запрос об отмене ранее направленного сообщения"},
                  {"REGI", "Для внесения сведений в реестр договоров"},
                  {"DERI", "Для внесения сведений о прекращении генерального соглашения/договора в реестр договоров"},
                  {"RERE", "Для внесения изменений в сведения в реестре договоров"},
                  {"CONF", "Подтверждение параметров Анкеты для внесения сведений в реестр договоров"},
                  {"RVSL", "Исправительная запись репозитария"},
                  {"TCRS", "Прекращение действия репозитарного договора по указанному генеральному соглашению"}})},
        {"clear_settl_method_et", entries({{"D", "поставочный"}, {"C", "расчетный"}, {"DC", "расчетно-поставочный"}})},
        {"clear_settl_type_et", ClearSettlTypeEntries()},
        {"dealStatus_et", DealStatusEntries(false)},
        {"dfiState_et",
         entries({{"AGRM_ACT", "договор заключен"},
                  {"DEAL_COMPL_1", "исполнена первая часть договора"},
                  {"DEAL_COMPL_2", "исполнена вторая часть договора"}})},
        {"fields_type_et", entries({{"FULL", "Полная сверка"}, {"GENF", "Сверка по основным полям"}})},
        {"id_type_et",
         entries({{"OGRN", "ОГРН"},
                  {"RINN", "ИНН"},
                  {"RBIC", "БИК"},
                  {"SBIC", "SWIFT BIC"},
                  {"RPZR", "идентификатор, присваиваемый репозитарием"}})},
        {"maState_et",
         entries({{"ADDING", "Ожидает подтверждения контрагента"},
                  {"REGISTERED", "Внесено в реестр договоров"},
                  {"AMENDING", "Ожидает подтверждения контрагента"},
                  {"REVOKED", "текущее/новое состояние отменено, необходимо заново предоставить сведения"},
                  {"TERMINATING", "Ожидает подтверждения прекращения договора от контрагента"},
                  {"TERMINATED", "прекращено по обоюдному согласию"},
                  {"FORCIBLY_TERMINATED", "прекращено принудительно"},
                  {"EXPIRED", "прекращено по дате окончания действия"},
                  {"RJCT", "Отказ в регистрации"},
                  {"SERVICES_TERMINATED", "Прекращен репозитарный договор по указанному генеральному соглашению"}})},
        {"match_type_et",
         entries({{"MATH", "Встречный способ подтверждения"}, {"MXME", "Комбинированный способ подтверждения"}})},
        {"rep_dfi_type_et",
         entries({{"REPO", "договора репо"},
                  {"SWAP", "договора своп"},
                  {"ALLD", "все договора"},
                  {"MSAG", "генеральное соглашение"},
                  {"CMAR", "исполнение обязательств по зарегистрированным договорам"}})},
        {"rep_party_et", entries({{"Party1", "Сторона 1"}, {"Party2", "Сторона 2"}, {"all", "Обе стороны"}})},
        {"statement_type_et",
         entries({{"MAGR", "генеральное соглашение"},
                  {"DEAL", "договор"},
                  {"BRUP", "предоставление документов, связанное с процедурой банкротства"},
                  {"ALLD", "все зарегистрированные договоры"}})},
        {"type_reason_et",
         entries({{"AEXS", "сведения о договоре, содержащиеся в сообщении, уже внесены в реестр договоров"},
                  {"BFMT", "сообщение составлено с нарушением установленных требований"},
                  {"BINF", "сообщение получено от лица, которое в соответствии с генеральным соглашением не определено в "
                           "качестве информирующего"},
                  {"BSGN", "сообщение подписано не уполномоченным лицом"},
                  {"DISA", "форс-мажор; стихийное бедствие"},
                  {"NARR", "иная причина"},
                  {"NEXS", "сообщение содержит сведения о договоре, заключенном на условиях генерального соглашения, "
                           "которое не внесено в реестр договоров и не представлено одновременно с сообщением о договоре"},
                  {"REFU", "документ не опознан"}})},
        {"type_reason_clt_et",
         entries({{"DEPT", "Неверное место расчета"},
                  {"DISA", "форс-мажор; стихийное бедствие"},
                  {"DQUA", "Непонятное или недопустимое количество финансового инструмента, подлежащее расчетам"},
                  {"DSEC", "Непонятное или недопустимое определение финансового инструмента"},
                  {"ICAG", "Неверно указан контрагент: Идентификатор контрагента не распознан/отсутствует/ или Неверно "
                           "указаны реквизиты контрагента"},
                  {"NARR", "иная причина"},
                  {"NCRR", "Отклонено из-за валюты расчетов: Код валюты отличен от RUB/ USD/ EUR/ Или Не указана сумма "
                           "договора/ Не согласен с валютой расчетной суммы."},
                  {"REFU", "документ не опознан"}})},
    };
    for (const auto& [id, list] : dicts)
        WriteRepozitDictionary(list, QString::fromLatin1(id));
}

// Changes that don't depend on the repository tables: nothing here uses the descriptors, versions
// or categories registered before.
void secondPart()
{
    RunCheckProcedureScript();
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v102/UPDATE_1527.sql")));
    // Only the PRAT scheme is kept for persons: it is inserted here, and the statement after it
    // deletes the display values TRST and OPRT. Just the display texts are touched, not the
    // persons that carry a scheme.
    InsertOrKeep(QStringLiteral("insert into display_values (group_id, field_name, field_value, display_value) values "
                                "('persons', 'entrustor_scheme', 'PRAT', %1)")
                     .arg(StepLiteral("Доверитель/Поверенный")));
    ExecuteStatement(QStringLiteral("delete from display_values where group_id = 'persons' and field_name = "
                                    "'entrustor_scheme' and field_value in ('TRST', 'OPRT')"));
    AddRelationType(QStringLiteral("ORD_TRZT"), u_v102("Поручение - НТЭД"));
    AddDocStatusRow(QStringLiteral("PMERROR"), u_v102("Ошибки при отправке вложения в КВБ"));
    AddDocStatusRow(QStringLiteral("PMSENT"), u_v102("Вложение отправлено в КВБ"));
    for (const char* caption : {"Исходящие документы", "Входящие документы"})
        WriteCatalogCategorySqlWhereFound(u_v102(caption), u_v102("Нетипизированные документы"));
    // Goes in without an update statement, unlike the rows written through ExecuteInsertOrUpdate,
    // so this code carries nothing that would replace a value already set in the control table.
    InsertOrKeep(QStringLiteral("insert into control (systemid, varname, varvalue, description) values ('SYS', "
                                "'ATTORNEY_CODE', 'GP26544173SL', %1)")
                     .arg(StepLiteral("Код Поверенного")));
}

// The repository's dictionaries have long ids and codes; the key is rebuilt
// over the four columns that tell one dictionary row from another.
void widenRepozitDictionaries()
{
    const QString table = QStringLiteral("partad_dicts");
    // Both columns have to be wide enough to skip the work. With sizes 100 and 10, for instance,
    // the second test fails and the change goes ahead; at 100 and 20 or more the key and the
    // columns are left untouched.
    if (GetColumnSize(table, QStringLiteral("partad_dict_id")) >= 100 && GetColumnSize(table, QStringLiteral("kvb_code")) >= 20)
        return;
    // The old key has to go before the columns it may cover change, and because a table can have
    // only one primary key, so the one added below would be refused beside it.
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v102/DROP_PARTAD_DICTS_KEY.sql")));
    SetNVarCharColumnLengths(table, {{QStringLiteral("partad_dict_id"), 100}, {QStringLiteral("kvb_code"), 20}}, true);
    // The database checks existing rows while adding the key, so two rows that agree in all four
    // columns would make this statement fail. Schema type and version belong to the key because
    // the same dictionary and code may occur in several formats.
    ExecuteStatement(QStringLiteral("alter table partad_dicts add constraint pk_partad_dicts primary key (partad_dict_id, "
                                    "kvb_code, schema_type, version)"));
}

} // namespace

// Order matters throughout. Columns are widened before longer values are written, document types,
// schema 14 and print form 91 come before the messages that refer to them, and the allowed actions
// follow the versions they name.
ZELT_VERSION_STEP(102)
{
    SetSchemaVersion(QStringLiteral("102"), true);
    // Clears the page layout of the questionnaire group alone, so that pages from an earlier
    // layout don't stay beside the six that registerAnketaGroup adds. The pages of the single
    // messages are not cleared.
    ExecuteStatement(QStringLiteral("delete from order_views where order_desc_id = 379"));
    // Document numbers of the repository run up to 35 characters; the views
    // over documents are kept around the change.
    SetNVarCharColumnLength(QStringLiteral("documents"), QStringLiteral("doc_num"), 35, true);
    // Placed before everything that writes to partad_dicts, in particular dictionaries(), whose
    // long codes depend on the new width.
    widenRepozitDictionaries();
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v102/UPDATE_1570.sql")));

    // The two document types written here are the ones that the order codes and the catalog
    // categories name later: REPOZIT for the messages, RPZTANKT for the questionnaire group.
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_types (doc_type, description, filtered) values ('REPOZIT', %1, 1)")
                              .arg(StepLiteral("Документы Репозитария")),
                          QStringLiteral("update doc_types set description = %1, filtered = 1 where doc_type = 'REPOZIT'")
                              .arg(StepLiteral("Документы Репозитария")));
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_types (doc_type, description, filtered) values ('RPZTANKT', %1, 1)")
                              .arg(StepLiteral("Анкета Репозитария")),
                          QStringLiteral("update doc_types set description = %1, filtered = 1 where doc_type = 'RPZTANKT'")
                              .arg(StepLiteral("Анкета Репозитария")));
    ExecuteInsertOrUpdate(QStringLiteral("insert into xml_schema_types (schema_type, description) values ('REPOZIT', %1)")
                              .arg(StepLiteral("Формат документов репозитария")),
                          QStringLiteral("update xml_schema_types set description = %1 where schema_type = 'REPOZIT'")
                              .arg(StepLiteral("Формат документов репозитария")));
    // Row 14 is the schema id passed with each document version of this step, and its REPOZIT type
    // has been written just before. If the row exists, the update sets only its version and leaves
    // its schema type as found.
    ExecuteInsertOrUpdate(QStringLiteral("insert into XML_Schemas (xml_schema_id, schema_type, version) values (14, "
                                         "'REPOZIT', '1.0')"),
                          QStringLiteral("update XML_Schemas set version = '1.0' where xml_schema_id = 14"));
    AnnouncePrintForm(91);

    for (const Message_v102& m : kMessages_v102)
        registerMessage_v102(m);
    registerAnketaGroup();
    categories_v102();
    counters();
    allowedActionsFileTypesStatuses();
    dictionaries();
    secondPart();
}

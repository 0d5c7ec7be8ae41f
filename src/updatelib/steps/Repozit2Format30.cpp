/*
 * Installs the repository documents of format 3.0 from one constant table of messages, and later
 * moves rows stored under a Cyrillic spelling of CM093 to the Latin code. The install runs its
 * scripts first, then writes reference rows, refreshes the categories and grants the rights last,
 * since later parts look up what earlier ones wrote. A table entry reaches the database through
 * RegisterRepozit2Message, in the full install as well as when a single message is registered
 * again. The repair creates the Latin order code first, moves the rows that name the Cyrillic one
 * and deletes that one at the end.
 */
#include "updatelib/steps/Repozit2Format30.h"

#include "core/Exceptions.h"
#include "core/text/FormatText.h"
#include "updatelib/RepozitDocuments.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/Repozit2Messages.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

#include <QStringList>

namespace {

// The Russian texts are UTF-8 literals and must come through here; fromLatin1, used for the ASCII
// codes, would turn each of their bytes into a separate character.
QString u_Repozit2Format30(const char* text)
{
    return QString::fromUtf8(text);
}

struct Message_Repozit2Format30
{
    const char* code;
    const char* name;
    const char* xmlTemplate;
    const char* outForm;
    // The list is split without trimming, so no spaces may follow the commas: "trade, amendment"
    // would look for the code " amendment" and link no event model for it.
    const char* events; // comma-separated
    // Each entry has a version id 200 above its descriptor id, as 1001 for 801. The pair 1017 and
    // 817 is absent because referenceData gives it to the questionnaire.
    int docVersionId;
    int orderDescId;
};

// Codes must be distinct, because the search by code stops at the first match. XML templates may
// repeat: "nonpublicExecutionReport" serves several entries, each binding its own descriptor to
// it.
const Message_Repozit2Format30 kMessages_Repozit2Format30[] = {
    {"CM010", "Анкета генерального соглашения", "nonpublicExecutionReport", "kvbext:masterAgreementTerms",
     "trade,amendment", 1000, 800},
    {"CM021", "Анкета договора валютного свопа", "nonpublicExecutionReport", "fxSwap", "trade,amendment", 1001, 801},
    {"CM041", "Анкета договора РЕПО", "nonpublicExecutionReport", "fpmlext:repo", "trade,amendment", 1002, 802},
    {"CM091",
     "Анкета договоров, заключенных на условиях генеральных соглашений со сроком исполнения менее чем 4 рабочих дня",
     "nonpublicExecutionReport", "kvbext:quarterlyReport", "trade,amendment", 1003, 803},
    {"CM092", "Отчет об уплате маржевых сумм", "nonpublicExecutionReport", "", "kvbext:transfersAndExecution", 1004, 804},
    {"CM093", "Анкета о состоянии обязательств по договорам", "nonpublicExecutionReport", "", "kvbext:executionStatus",
     1005, 805},
    {"CM001", "Подтверждение параметров Анкеты генерального соглашения/договора",
     "nonpublicExecutionReportAcknowledgement", "", "", 1007, 807},
    {"CM002", "Уведомление о несогласии с параметрами", "nonpublicExecutionReportException", "", "", 1008, 808},
    {"CM004", "Запрос на предоставление выписки по договорам, зарегистрированным в интересах клиента",
     "kvbext:statementRequest", "", "", 1009, 809},
    {"RM001", "Извещение о регистрации", "nonpublicExecutionReportAcknowledgement", "", "", 1010, 810},
    {"RM002", "Извещение об отказе в исполнении/регистрации", "nonpublicExecutionReportException", "", "", 1011, 811},
    {"RM003", "Уведомление о направлении сведений контрагенту", "eventStatusResponse", "", "", 1012, 812},
    {"RM004", "Выписка по договорам, зарегистрированным в интересах клиента", "kvbext:statementReport", "", "", 1013,
     813},
    {"RM005", "Запрос на согласование", "nonpublicExecutionReport", "", "", 1014, 814},
    {"RM006", "Уведомление о расхождениях в условиях анкет", "kvbext:reportDifference", "", "", 1015, 815},
    {"RM007", "Уведомление о нахождении анкеты «ожидание»", "kvbext:pendingMessagesReport", "", "", 1016, 816},
    {"CM011", "Анкета прекращения генерального соглашения", "nonpublicExecutionReport", "",
     "kvbext:masterAgreementTermination", 1018, 818},
};

void registerMessage_Repozit2Format30(const Message_Repozit2Format30& m)
{
    const QString events = QString::fromLatin1(m.events);
    // The descriptor id goes before the version id here, the reverse of the struct; both are int,
    // so a swap would compile unnoticed. An empty event text needs its own case, because split
    // would return a list holding one empty code instead of an empty list.
    RegisterRepozit2Message(QString::fromLatin1(m.code), u_Repozit2Format30(m.name), QString::fromLatin1(m.xmlTemplate), m.orderDescId,
                            m.docVersionId, QString::fromLatin1(m.outForm),
                            events.isEmpty() ? QStringList() : events.split(QLatin1Char(',')), true);
}

// Both statements receive the same arguments, so they use numbered placeholders: %0 is the key and
// %1 the text, although the update names the text first. Plain %s would pair them by position and
// swap the two.
void upsert(const QString& insertFormat, const QString& updateFormat, const QStringList& texts)
{
    QVariantList args;
    for (const QString& t : texts)
        args << QuoteSqlText(t, false, false);
    ExecuteInsertOrUpdateSameArgs(insertFormat, updateFormat, args);
}

// For rows whose present content must survive a second run: with no update statement given, an
// existing row stays as it is. The arguments fill the %s places in order, inside quotes that the
// format itself carries.
void insertOrKeep_Repozit2Format30(const QString& format, const QStringList& texts)
{
    QVariantList args;
    for (const QString& t : texts)
        args << QuoteSqlText(t, false, false);
    ExecuteInsertOrUpdateFmt(format, args, QString(), {});
}

// The order matters: schema 30, print form 200 and the event models come before the messages that
// use their ids or codes, and the category groups before their members.
void referenceData()
{
    for (const auto& [type, description] : {std::pair{"REPOZIT2", "Документы Репозитария"},
                                            std::pair{"RPZTANK2", "Анкета Репозитария"}})
        upsert(QStringLiteral("insert into doc_types (doc_type, description, filtered) values ('%0:s', '%1:s', 1)"),
               QStringLiteral("update doc_types set description = '%1:s', filtered = 1 where doc_type = '%0:s'"),
               {QString::fromLatin1(type), u_Repozit2Format30(description)});
    upsert(QStringLiteral("insert into xml_schema_types (schema_type, description) values ('%0:s', '%1:s')"),
           QStringLiteral("update xml_schema_types set description = '%1:s' where schema_type = '%0:s'"),
           {QStringLiteral("REPOZIT2"), u_Repozit2Format30("Формат документов репозитария")});
    // The number 30 must equal kRepozit2Schema in Repozit2Messages.cpp, which every document
    // version registered there receives.
    ExecuteInsertOrUpdate(QStringLiteral("insert into xml_schemas (xml_schema_id, schema_type, version) values (30, 'REPOZIT2', '3.0')"),
                          QStringLiteral("update xml_schemas set version = '3.0' where xml_schema_id = 30"));
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id) values (200)"), QString());

    const std::pair<const char*, const char*> events[] = {
        {"trade", "Описание рапортуемого генерального соглашения или сделки"},
        {"amendment", "Изменения в параметрах сделки"},
        {"kvbext:masterAgreementTermination", "Прекращение генерального соглашения"},
        {"kvbext:transfersAndExecution", "Сведения об уплате маржевых сумм"},
        {"kvbext:executionStatus", "Информация о состоянии обязательств"},
    };
    // These rows must be in place before the message loop, which links events by selecting them by
    // code. A missing code would raise no error there; the message would just be left without that
    // link.
    for (const auto& [code, name] : events)
        insertOrKeep_Repozit2Format30(QStringLiteral("insert into rpz2_events_model (code, name) values ('%s', '%s')"),
                     {QString::fromLatin1(code), u_Repozit2Format30(name)});

    for (const Message_Repozit2Format30& m : kMessages_Repozit2Format30)
        registerMessage_Repozit2Format30(m);

    // The questionnaire pseudo-document with its descriptor, version and pages.
    insertOrKeep_Repozit2Format30(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, "
                                "hde_max_period, in_use) values ('RPZTANK2', '%s', 0, 'RPZTANK2', 0, 0, 'Y')"),
                 {u_Repozit2Format30("Анкета Репозитария")});
    // The questionnaire is written by hand rather than through RegisterRepozit2Message, which
    // would give it the document type REPOZIT2, an XML template and event links. It has its own
    // type RPZTANK2 and the body table rpz2_ankets.
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, "
                                         "print_form_id, editor_version, isactive, xml_template_id, body_table, "
                                         "xml_schema_id) values (817, 'RPZTANK2', -1, null, 1, 'Y', -1, 'rpz2_ankets', null)"),
                          QString());
    AddDocVersion(1017, 817, 30);
    // The pages are numbered 0, 10 and 20, which leaves room to put another page between two of
    // them without renumbering.
    AddOrderViewRow(817, QStringLiteral("rpz2_anketa"), 0, -1);
    AddOrderViewRow(817, QStringLiteral("rpz2_docs"), 10, -1);
    AddOrderViewRow(817, QStringLiteral("history"), 20, -1);

    const std::pair<const char*, const char*> groups[] = {
        {"00", "Служебные сообщения"}, {"01", "Генеральное соглашение"}, {"02", "Валютные сделки"},
        {"04", "Сделки на ценные бумаги"}, {"09", "Суммарная отчетность"},
    };
    for (const auto& [id, name] : groups)
        insertOrKeep_Repozit2Format30(QStringLiteral("insert into dtc_desc (doc_tc_id, name) values ('%s', '%s')"),
                     {QString::fromLatin1(id), u_Repozit2Format30(name)});
    const std::pair<const char*, const char*> members[] = {
        {"00", "CM001"}, {"00", "CM002"}, {"00", "CM004"}, {"01", "CM010"}, {"01", "CM011"},
        {"02", "CM021"}, {"04", "CM041"}, {"09", "CM091"}, {"09", "CM092"}, {"09", "CM093"},
    };
    // The ten CM codes are the same as in docCodes; a new CM message has to be added to both lists
    // and to the message table. The RM messages belong to no group here.
    for (const auto& [id, code] : members)
        insertOrKeep_Repozit2Format30(QStringLiteral("insert into doc_type_categories (doc_tc_id, order_type_id) values ('%s', '%s')"),
                     {QString::fromLatin1(id), QString::fromLatin1(code)});
}

// The codes that get rights in two categories, rpzDocs and RPZDocFlow. The list is built on the
// first call and then shared by reference.
const QStringList& docCodes()
{
    static const QStringList codes{QStringLiteral("CM001"), QStringLiteral("CM002"), QStringLiteral("CM004"),
                                   QStringLiteral("CM010"), QStringLiteral("CM011"), QStringLiteral("CM021"),
                                   QStringLiteral("CM041"), QStringLiteral("CM091"), QStringLiteral("CM092"),
                                   QStringLiteral("CM093")};
    return codes;
}

// "СМ093" with the Cyrillic letters Es and Em, as an SQL literal.
QString cyrillicCm093()
{
    return StepLiteral("СМ093");
}

} // namespace

void InstallRepozit2Format30()
{
    // The scripts come first because referenceData inserts into tables such as rpz2_events_model
    // that they set up.
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_2180.sql")));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_2180_DICTS.sql")));
    referenceData();
    // Must precede the rights, since a right names its category by code and a code without a
    // category fails the step.
    RefreshDocCategoriesFromCatalog({"rpzRegistryContracts", "rpzDocs", "rpzMessages"});
    std::vector<TDocTypeRight> rights = Repozit2Rights(docCodes(), QStringLiteral("rpzDocs"));
    // The three lists are joined into one of 27 rights: ten for rpzDocs, seven for rpzMessages and
    // ten for RPZDocFlow. Nothing is granted until AddDocTypeRightsTogether receives them all.
    for (const std::vector<TDocTypeRight>& more :
         {Repozit2Rights({QStringLiteral("RM001"), QStringLiteral("RM002"), QStringLiteral("RM003"), QStringLiteral("RM004"),
                          QStringLiteral("RM005"), QStringLiteral("RM006"), QStringLiteral("RM007")},
                         QStringLiteral("rpzMessages")),
          Repozit2Rights(docCodes(), QStringLiteral("RPZDocFlow"))})
        rights.insert(rights.end(), more.begin(), more.end());
    AddDocTypeRightsTogether(rights);
    AddRelationType(QStringLiteral("DOC_REP"), u_Repozit2Format30("Документ - отчет"));
}

// Compares the code exactly, with case, and writes nothing when it is unknown. The questionnaire
// RPZTANK2 is not in the table, so it raises the exception too. The event models must already
// exist, as they are not added here.
void RegisterRepozit2Format30Message(const QString& code)
{
    for (const Message_Repozit2Format30& m : kMessages_Repozit2Format30)
        if (code == QLatin1String(m.code)) {
            registerMessage_Repozit2Format30(m);
            return;
        }
    throw Exception(QStringLiteral("Неизвестное сообщение репозитария: %1").arg(code));
}

void MoveCyrillicCm093References()
{
    // The literal brings its own quotes, which is why %1 stands unquoted in the statements below.
    const QString cyr = cyrillicCm093();
    if (CountRows(QStringLiteral("select count(*) from doc_type_code_reference where order_type_id = 'CM093'")) == 1) {
        // The category links and rights go before the reference row, because they are found
        // through its rec_id; once the row is gone, the subselect would return nothing and they
        // would stay behind.
        ExecuteStatement(QStringLiteral("delete from doc_category_doc_type_codes where doc_type_code_rec_id in "
                                        "(select rec_id from doc_type_code_reference where order_type_id = %1)")
                             .arg(cyr));
        ExecuteStatement(QStringLiteral("delete from s_users_doc_rights where doc_type_code_rec_id in "
                                        "(select rec_id from doc_type_code_reference where order_type_id = %1)")
                             .arg(cyr));
        ExecuteStatement(QStringLiteral("delete from doc_type_code_reference where order_type_id = %1").arg(cyr));
    } else {
        // Only the code changes and rec_id stays, so links and rights that point to the row remain
        // valid without being touched.
        ExecuteStatement(
            QStringLiteral("update doc_type_code_reference set order_type_id = 'CM093' where order_type_id = %1").arg(cyr));
    }
    // Decided by its own count, independent of the one above: the Latin code may have a reference
    // row but no group yet, and then the Cyrillic group row is recoded instead of deleted.
    if (CountRows(QStringLiteral("select count(*) from doc_type_categories where order_type_id = 'CM093'")) == 1)
        ExecuteStatement(QStringLiteral("delete from doc_type_categories where order_type_id = %1").arg(cyr));
    else
        ExecuteStatement(
            QStringLiteral("update doc_type_categories set order_type_id = 'CM093' where order_type_id = %1").arg(cyr));
}

void RepairRepozit2Format30()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_2180_1.sql")));

    const QString cyr = cyrillicCm093();
    // After a completed run the Cyrillic order code is gone, so a second run skips this block and
    // goes straight to the dictionary names.
    if (CountRows(QStringLiteral("select count(*) from order_codes where order_type_id = %1").arg(cyr)) == 1) {
        // The Latin row has to exist before anything is pointed at it, and it is copied while the
        // Cyrillic row is still there. A Latin row already present keeps its own name and
        // settings.
        if (CountRows(QStringLiteral("select count(*) from order_codes where order_type_id = 'CM093'")) == 0)
            ExecuteStatement(QStringLiteral(
                "insert into order_codes (order_type_id, order_name, out_form, period, doc_type, hde_def_period, "
                "hde_max_period, in_use, alt_order_name, f_calc_exec_period) "
                "select 'CM093', order_name, out_form, period, doc_type, hde_def_period, hde_max_period, in_use, "
                "alt_order_name, f_calc_exec_period from order_codes where order_type_id = %1").arg(cyr));
        ExecuteStatement(
            QStringLiteral("update order_descriptors set order_type_id = 'CM093' where order_type_id = %1").arg(cyr));
        MoveCyrillicCm093References();
        ExecuteStatement(QStringLiteral("update rpz2_ankets set anketa_type = 'CM093' where anketa_type = %1").arg(cyr));
        // Last, when descriptors, references and questionnaires have all left the Cyrillic code;
        // the copy above also reads from this row.
        ExecuteStatement(QStringLiteral("delete from order_codes where order_type_id = %1").arg(cyr));
    }
    // Runs whether or not a Cyrillic code was found. A name already corrected no longer matches
    // the condition, so repeating the update changes nothing.
    ExecuteStatement(QStringLiteral("update rpz2_dicts set DICT_Name = 'clear-settlement-method(kvbrus)' "
                                    "where DICT_Name = 'clear-settlment-method(kvbrus)'"));
    ExecuteStatement(QStringLiteral("update rpz2_dicts set DICT_Name = 'clear-settlement-type(kvbrus)' "
                                    "where DICT_Name = 'clear-settlment-type(kvbrus)'"));
}

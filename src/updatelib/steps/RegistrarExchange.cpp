/*
 * Writes the database rows behind the registrar exchange: order codes, descriptors, document
 * versions, XML templates, print forms, pages and categories, plus new descriptors for orders 35,
 * 35/1, 36 and 37. RegisterRegistrarExchange runs three steps that pass data on through database
 * rows. The message table drives registration under schemas 16 and 17, while a second list hands
 * consecutive version numbers to descriptors that are already there. Schema 17 copies its pages
 * from schema 16, so the older format has to be registered first.
 */
#include "updatelib/steps/RegistrarExchange.h"

#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategorySql.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

QString u_RegistrarExchange(const char* text)
{
    return QString::fromUtf8(text);
}

const char kNotWritten_RegistrarExchange[] = "@NOT_WRITTEN_YET@";

// Ties a message type to its descriptor, XML template and document version in each format. The
// version fields are doc_version_id values written out by hand, so a new message needs numbers
// that nothing else uses. formatFcdr2012 passes over a zero in version2012; version1202 has no
// such check and must be filled in.
struct RegistrarMessage {
    const char* type;
    const char* name;
    int desc;
    const char* templateName;
    int version2012; // 0: not in FCDR_2012_01
    int version1202;
};

// The gaps in the version numbers are taken: 115 to 122 and 142 to 149 go to kRegistrarDescs, 123
// to 125 and 157 to descriptor 411.
const RegistrarMessage kMessages_RegistrarExchange[] = {
    {"4RESTR21", "Поручение на проведение операции по лицевому счету номинального держателя центрального депозитария "
                 "(далее – НДЦД) в реестре",
     401, "SETTLEMENT_TRANSACTION_INSTRUCTION", 106, 133},
    {"4RESTR29", "Поручение на отмену", 402, "TRANSACTION_CANCELLATION_REQUEST", 107, 134},
    {"4RESTR23", "Подтверждение исполненной операции", 403, "SETTLEMENT_TRANSACTION_STATUS_ADVICE", 108, 135},
    {"4RESTR35", "Служебное сообщение – сведения о приеме документа. Не подлежит направлению в ответ на получение "
                 "служебного сообщения",
     404, "MESSAGE_STATUS_ADVICE", 109, 136},
    {"5RESTR26", "Уведомление о подаче контрагентом поручения по счету НДЦД (встречного поручения)", 405,
     "SETTLEMENT_TRANSACTION_ALLEGEMENT_REPORT", 110, 137},
    {"5RESTR27", "Уведомление об отказе в проведении операции в реестре", 406, "STATEMENT_OF_REJECTED_TRANSACTION_V02", 111,
     138},
    {"5RESTR22", "Сообщение о проведенной операции для проведения сверки (Запрос сверки)", 407,
     "REPORT_OF_UNCONFIRMED_TRANSACTION", 112, 139},
    {"5RESTR30", "Служебное сообщение – Подтверждение о получении (принятии к обработке). Не подлежит направлению в ответ "
                 "на получение служебного сообщения",
     408, "STATUS_PROCESSING_SETTLEMENT_ADVICE", 113, 140},
    {"5RESTR20", "Сообщение, письмо в свободном формате", 409, "FREE_FORMAT_MESSAGE_V02", 114, 141},
    {"5RESTR24", "Запрос ежедневной сверки", 419, "REQUEST_FOR_DAILY_RECONCILIATION", 126, 150},
    {"4RESTR25", "Сведения о проведении ежедневной сверки", 413, "STATEMENT_OF_DAILY_RECONCILIATION", 127, 151},
    {"4RESTR36", "Справочник по ценным бумагам", 414, "LIST_OF_SECURITY", 128, 152},
    {"5RESTR37", "Запрос на предоставление Справочника по ценным бумагам", 415, "LIST_OF_SECURITY_REQUEST", 129, 153},
    {"4RESTR31", "Анкета на открытие/ внесение изменений в информацию лицевого счета/ изменение статуса (вида) счета "
                 "номинального держателя центрального депозитария",
     416, "ACCOUNT_MODIFICATION_INSTRUCTION", 130, 154},
    {"4RESTR32", "Распоряжение на закрытие счета", 417, "ACCOUNT_CLOSING_REQUEST", 131, 155},
    {"5RESTR33", "Уведомление об открытии/ об изменении информации лицевого счета/ Уведомление об изменении статуса (вида) "
                 "лицевого счета",
     418, "ACCOUNT_DETAILS_CONFIRMATION", 132, 156},
    {"5RESTR34", "Справка об операциях по лицевому счету", 420, "STATEMENT_OF_TRANSACTIONS_V02", 0, 158},
    {"5RESTR38", "Уведомление о проведении операции версия 2", 421, "STATEMENT_OF_CONFIRMED_TRANSACTION_V02", 0, 159},
};

// The registrar descriptors that exist before the exchange (139 to 145 and the
// register of shareholders 335), in the order of their document versions.
const int kRegistrarDescs[] = {139, 140, 141, 142, 143, 144, 145, 335};

// OpenQuery hands back a reference, not a query owned here, so the count is read into a local
// before CloseQuery. A query without a row counts as not found.
bool descriptorExists(int orderDescId)
{
    QSqlQuery& q = OpenQuery(QStringLiteral("select count(*) from order_descriptors where order_desc_id = %1").arg(orderDescId));
    const bool found = q.next() && q.value(0).toInt() > 0;
    CloseQuery();
    return found;
}

// Changes existing links, so LinkPrintForm has to run for 139 and 140 first; otherwise both
// updates match no row and no caption is set.
void captionsOfRegistrarForms(int printFormId)
{
    ExecuteStatement(QStringLiteral("update rpt_rel_od set caption = %1 where order_desc_id=139 and print_form_id=%2")
                         .arg(StepLiteral("ПФ 'Передаточное распоряжение'"))
                         .arg(printFormId));
    ExecuteStatement(QStringLiteral("update rpt_rel_od set caption = %1 where order_desc_id=140 and print_form_id=%2")
                         .arg(StepLiteral("ПФ 'Распоряжение на предоставление информации'"))
                         .arg(printFormId));
}

// The pages of the descriptor for its document version under the new schema,
// copied from its pages of the version under the older schema; one page uid
// may be replaced. Pages the version has are kept.
void copyVersionPages(int orderDescId, int newVersion, int fromSchema, const QString& replacedUid, const QString& replacement)
{
    // The first arg call fills %1 and %2 together and the later ones fill %3, %4 and %5 in turn,
    // so their order matters. If the descriptor has no version under fromSchema, nothing is
    // inserted. For 139, 115 and 12, page Pg_InstToDeliver2 is stored for version 115 as
    // Pg_InstToDeliver3 with the same page number, and other pages keep their uid. The existence
    // test compares the uid after replacement, which stops a repeated run from adding duplicates.
    ExecuteStatement(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                                    "select distinct od.order_desc_id, case when ov.editor_uid = %1 then %2 else "
                                    "ov.editor_uid end, ov.page_number, %3 from order_descriptors od join doc_versions dv on "
                                    "dv.order_desc_id = od.order_desc_id join XML_Schemas xs on xs.xml_schema_id = "
                                    "dv.xml_schema_id join order_views ov on ov.order_desc_id = od.order_desc_id and "
                                    "ov.doc_version_id = dv.doc_version_id where od.order_desc_id = %4 and xs.xml_schema_id "
                                    "= %5 and not exists (select 1 from order_views t where t.order_desc_id = %4 and "
                                    "t.doc_version_id = %3 and t.editor_uid = case when ov.editor_uid = %1 then %2 else "
                                    "ov.editor_uid end)")
                         .arg(StepLiteral(replacedUid), StepLiteral(replacement))
                         .arg(newVersion)
                         .arg(orderDescId)
                         .arg(fromSchema));
}

// Parents are written before children. The parent caption is passed as well because "Распоряжения"
// and "Отчеты" also occur under another category, where the caption alone would not tell them
// apart.
void refreshRegistrarCategories(bool withReports)
{
    const QString root = u_RegistrarExchange("Документооборот с участниками ЭДО КВБ");
    const QString registrar = u_RegistrarExchange("Марвет. Документооборот регистратора");
    WriteCatalogCategorySqlWhereFound(root, QString());
    WriteCatalogCategorySqlWhereFound(registrar, root);
    WriteCatalogCategorySqlWhereFound(u_RegistrarExchange("Распоряжения"), registrar);
    if (withReports)
        WriteCatalogCategorySqlWhereFound(u_RegistrarExchange("Отчеты"), registrar);
}

// Builds descriptors 398, 399, 400 and 412 from 325, 326, 347 and 327 in three passes: descriptors
// with forms and pages, then XML templates, then links to SQL texts. The later passes address the
// descriptors by number and rely on the first having added them.
void newOrderFormats()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v103/UPDATE_1531.sql")));
    AnnouncePrintForm(96);
    struct Format {
        int desc;
        const char* type;
        const char* body;
        int printForm;
        int pagesFrom;
        const char* oldPage;
        const char* newPage;
    };
    const Format formats[] = {
        {398, "35", "order35", 96, 325, "35_6", "35_7"},
        {399, "35/1", "order35", 96, 326, "351_6", "351_7"},
        {400, "36", "order36", 85, 347, "36_7", "36_8"},
        {412, "37", "order35", 96, 327, "37_6", "37_7"},
    };
    for (const Format& f : formats) {
        InsertInactiveDescriptor(f.desc, QString::fromLatin1(f.type), QString::fromLatin1(f.body));
        LinkPrintForm(f.desc, f.printForm, QStringLiteral("Y"));
        // Settings are cleared before the copies, so nothing just copied is removed again. For
        // 399, the pages of 326 are then taken over with 351_6 turned into 351_7.
        DeleteOrderDescriptorSettings(f.desc);
        if (f.desc == 399)
            CopyOrderAndSecChecks(326, 399);
        CopyOrderViewsReplacing(f.desc, QString::fromLatin1(f.oldPage), QString::fromLatin1(f.newPage), f.pagesFrom);
    }
    // One MF035 body serves the three descriptors bound below, so a tag changed here changes for
    // orders 35, 35/1 and 37 at once.
    StoreXmlTemplate(
        QStringLiteral("MF035"),
        QStringLiteral(
            "<MF035><#dep_acc_c><#deponent_c><#sec_c><#client_cod><#client_name><#client_bic><#client_acc><#reestr_cod>"
            "<#reestr_bic><#sender_cod><#full_name><#person_bic><#sr_acc_c><#sr_acc_type><#pr_jur_or_ind tag=sr_jur_or_ind>"
            "<#TEMPLATE name=PERSON_DOCS filter=\"person_type==O\" node=person_documents relationship=CHILD> "
            "<#pr_client_code><#pr_client_name><#pr_client_bic><#pr_client_acc><#oper_mark><#oper_num><#oper_date type=DATE>"
            "<#date_deal tag=trad_dt type=DATE><#deal_reference tag=trad_id><#need_cvit><#reciv_payment><#add_info>"
            "<#base_on tag=based_on><#security_c><#security_q type=NUMBER_BCD><#sec_price type=NUMBER><#curr_code>"
            "<#deponent_bic><#security_isin><#TEMPLATE name=DOCUMENTS filter=\"order_doc_base_id!=\" node=documents "
            "relationship=CHILD></MF035>"),
        7, QStringLiteral("7"));
    for (int desc : {398, 399, 412})
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF035"), QStringLiteral("7"), desc);
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF036"), QStringLiteral("7"), 400);

    // Order 35's exchange select is the catalog's, so that the closing refresh
    // gives it to a database that took the marker from an earlier build; its
    // print and copy texts not written yet take a marker, which never
    // replaces a written text.
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("xml35_v7"));
    for (const char* id : {"report35_7", "copy35_7"})
        UpsertSqlText(QString::fromLatin1(id), QString::fromLatin1(kNotWritten_RegistrarExchange));
    // These pairs repeat desc and pagesFrom of the formats table, so a changed source descriptor
    // has to be changed in both places. Descriptor 400 is left out because it has no text to swap;
    // the last loop copies its links from 347.
    const std::pair<int, int> copies[] = {{398, 325}, {399, 326}, {412, 327}};
    for (const auto& [desc, from] : copies) {
        CopySqlLinksReplacing(desc, QStringLiteral("xml35_v6"), QStringLiteral("xml35_v7"), from, QStringLiteral("XML"));
        CopySqlLinksReplacing(desc, QStringLiteral("report35_6"), QStringLiteral("report35_7"), from, QStringLiteral("RPT"));
        CopySqlLinksReplacing(desc, QStringLiteral("copy35_6"), QStringLiteral("copy35_7"), from, QStringLiteral("CPY"));
    }
    for (const char* type : {"XML", "RPT", "CPY"})
        CopySqlLinksReplacing(400, QString(), QString(), 347, QString::fromLatin1(type));
}

// Called once per format, so code, descriptor and template repeat with the same values while the
// version and print form differ. 4RESTR21 gives descriptor 401 version 106 with form 97 under
// schema 16, then version 133 with form 99 under schema 17. The code row precedes the descriptor
// that names it, and the descriptor precedes its version and links.
void registerMessage_RegistrarExchange(const RegistrarMessage& m, int xmlSchemaId, int version, int printForm)
{
    const QString type = QString::fromLatin1(m.type);
    AddOrderCodeRow(type, u_RegistrarExchange(m.name), QStringLiteral("TRANZIT"), 0, 0, 0, false);
    AddRepozitStyleDescriptor(m.desc, type, QStringLiteral(""), false);
    AddDocVersion(version, m.desc, xmlSchemaId);
    AddXmlTemplateRow(QString::fromLatin1(m.templateName), QStringLiteral(""), 1, QStringLiteral("1"));
    SetDescriptorXmlTemplateByXmlVersion(QString::fromLatin1(m.templateName), QStringLiteral("1"), m.desc);
    LinkPrintForm(m.desc, printForm, QStringLiteral("Y"), version);
}

void formatFcdr2012()
{
    // copyVersionPages keeps the pages it finds, so these three versions are emptied first and
    // rebuilt from schema 12 on each run.
    ExecuteStatement(QStringLiteral("delete from order_views where order_desc_id = 139 and doc_version_id = 115"));
    ExecuteStatement(QStringLiteral("delete from order_views where order_desc_id = 140 and doc_version_id = 116"));
    ExecuteStatement(QStringLiteral("delete from order_views where order_desc_id = 335 and doc_version_id = 122"));
    for (int desc : kRegistrarDescs)
        ExecuteStatement(QStringLiteral(" delete from rpt_rel_od where order_desc_id = %1 and print_form_id = 97").arg(desc));

    AnnouncePrintForm(97);
    AnnouncePrintForm(98);
    InsertOrKeep(QStringLiteral("insert into XML_Schemas (xml_schema_id, schema_type, version ) values(16, 'PARTAD', "
                                "'FCDR_2012_01')"));
    for (const RegistrarMessage& m : kMessages_RegistrarExchange)
        if (m.version2012)
            registerMessage_RegistrarExchange(m, 16, m.version2012, 97);
    // The daily reconciliation request owns its version now; the descriptor is
    // there before the version is pointed at it.
    ExecuteStatement(QStringLiteral("update  doc_versions set order_desc_id = 419 where doc_version_id = 126"));

    // Versions follow the array's order: 139 gets 115, 140 gets 116, and so on up to 335 with 122.
    // Moving an entry in kRegistrarDescs would shift them away from the numbers fixed in the page
    // deletions and copies.
    int version = 115;
    for (int desc : kRegistrarDescs) {
        AddDocVersion(version, desc, 16);
        LinkPrintForm(desc, 98, QStringLiteral("Y"), version);
        ++version;
    }
    captionsOfRegistrarForms(98);
    copyVersionPages(139, 115, 12, QStringLiteral("Pg_InstToDeliver2"), QStringLiteral("Pg_InstToDeliver3"));
    copyVersionPages(140, 116, 12, QStringLiteral("Pg_ReqForStatement2"), QStringLiteral("Pg_ReqForStatement3"));
    copyVersionPages(335, 122, 12, QStringLiteral("pg_RegisterOfShareholders"), QStringLiteral("pg_RegisterOfShareholders"));
    refreshRegistrarCategories(true);
    // Files under 'POG' the order types of this format that have no category yet; a type already
    // in some category stays there. The select reads doc_versions, so it has to follow the
    // registrations above. 5RESTR34 and 5RESTR38 have no version in this format and get their rows
    // in formatFcdr1202.
    ExecuteStatement(QStringLiteral("insert into doc_type_categories (doc_tc_id, order_type_id) select distinct 'POG', "
                                    "od.order_type_id from order_descriptors od join doc_versions dv on dv.order_desc_id = "
                                    "od.order_desc_id join XML_Schemas xs on xs.xml_schema_id = dv.xml_schema_id where "
                                    "xs.schema_type = 'PARTAD' and xs.version = 'FCDR_2012_01' and not exists (select 1 "
                                    "from doc_type_categories c where c.order_type_id = od.order_type_id)"));
}

void formatFcdr1202()
{
    AnnouncePrintForm(99);
    AnnouncePrintForm(100);
    // Unlike schema 16, an existing row 17 has its version text set again. The row comes before
    // the document versions that refer to it.
    ExecuteInsertOrUpdate(QStringLiteral("insert into XML_Schemas (xml_schema_id, schema_type, version ) values(17, 'PARTAD', "
                                         "'FCDR_12_02')"),
                          QStringLiteral("update XML_Schemas set version = 'FCDR_12_02' where xml_schema_id = 17"));
    for (const RegistrarMessage& m : kMessages_RegistrarExchange)
        registerMessage_RegistrarExchange(m, 17, m.version1202, 99);

    // The same order as in formatFcdr2012, from 139 with 142 to 335 with 149. The page copies
    // below name the same uid twice, so pages pass over from schema 16 unchanged.
    int version = 142;
    for (int desc : kRegistrarDescs) {
        AddDocVersion(version, desc, 17);
        LinkPrintForm(desc, 100, QStringLiteral("Y"), version);
        ++version;
    }
    captionsOfRegistrarForms(100);
    copyVersionPages(139, 142, 16, QStringLiteral("Pg_InstToDeliver3"), QStringLiteral("Pg_InstToDeliver3"));
    copyVersionPages(140, 143, 16, QStringLiteral("Pg_ReqForStatement3"), QStringLiteral("Pg_ReqForStatement3"));
    copyVersionPages(335, 149, 16, QStringLiteral("pg_RegisterOfShareholders"), QStringLiteral("pg_RegisterOfShareholders"));
    // The processing-status message (411) comes with version 104; its version
    // of this format is registered once it is there (from the second run of
    // version 104 on).
    if (descriptorExists(411)) {
        AddDocVersion(157, 411, 17);
        LinkPrintForm(411, 99, QStringLiteral("Y"), 157);
        copyVersionPages(411, 157, 16, QStringLiteral("Pg_StatusProcessingAdvice"), QStringLiteral("Pg_StatusProcessingAdvice"));
    }

    // Renames 5RESTR38 just where it carries the name of 5RESTR34; another name in the database is
    // kept.
    ExecuteStatement(QStringLiteral("update order_codes set order_name = %1 where order_type_id = '5RESTR38' and order_name = %2")
                         .arg(StepLiteral("Уведомление о проведении операции версия 2"),
                              StepLiteral("Справка об операциях по лицевому счету")));
    // Descriptor 420 moves to 5RESTR34, a code the message loop has already added, before the rows
    // of 5RESTR39 are deleted. Deleting first would leave the descriptor naming a code that is
    // gone. The category rows go before the code they refer to.
    ExecuteStatement(QStringLiteral("update order_descriptors set order_type_id = '5RESTR34' where order_desc_id = 420  and "
                                    "order_type_id = '5RESTR39'"));
    ExecuteStatement(QStringLiteral("delete from doc_type_categories where order_type_id = '5RESTR39'"));
    ExecuteStatement(QStringLiteral("delete from order_codes where order_type_id = '5RESTR39'"));
    InsertOrKeep(QStringLiteral("insert into doc_type_categories (doc_tc_id, order_type_id) values ('POG', '5RESTR38')"));
    InsertOrKeep(QStringLiteral("insert into doc_type_categories (doc_tc_id, order_type_id) values ('POG', '5RESTR34')"));
}

} // namespace

void RegisterRegistrarExchange()
{
    newOrderFormats();
    formatFcdr2012();
    formatFcdr1202();
}

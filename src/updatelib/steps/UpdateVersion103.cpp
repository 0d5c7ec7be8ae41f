// Version 103: the obligation orders 18/4, 18/5, 18/Z and 18/54, the resource
// marking of settlement-repo credit deals, order templates as file documents,
// the control-settings procedure and the version check of the program that
// shares the database, two widened columns, and the registrar exchange in the
// registrars' formats.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/DocCategory.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategorySql.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrarExchange.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// Stamps schema 103 and then, in a fixed order, mixes two SQL scripts with functions that register
// order types, document versions, templates, list columns and column widths. The functions return
// nothing to each other; they meet through the database, where descriptor numbers, version numbers
// and template names written by one call are named again by later ones. An id changed in one place
// must therefore be changed wherever it recurs. Captions are Cyrillic and go through the UTF-8
// helper, while plain codes use Latin-1.
QString u_v103(const char* text)
{
    return QString::fromUtf8(text);
}

// Markers in order: target table, new DOC_ID, source table, old DOC_ID. With order18, 7, order18
// and 5 it reads "insert into order18 select 7 as DOC_ID, ... from order18 where DOC_ID=5". The
// insert names no columns, so the select list must follow the column order of the target table.
const char kCopy18[] =
    "insert into %s select %d as DOC_ID, deponent_c, dep_acc_c, con_code, con_acc_c, sec_c, con_sec_c, obligation_type, "
    "exposure_num, termntn_dt, sctr_ref, termntn_flag, add_info from %s where DOC_ID=%d";

// Writes what the four order types share (print form 94, the templates, the SQL texts) before the
// descriptors 393 to 396 that refer to it by number or name.
void obligationOrders()
{
    const std::pair<const char*, const char*> codes[] = {
        {"18/4", "Регистрация изменения и прекращения обязательства"},
        {"18/5", "Регистрация изменения и прекращения обязательства Встречное поручение"},
        {"18/Z", "Замена обеспечения обязательства"},
        {"18/54", "Регистрация изменения и прекращения обязательства поручением кредитора"},
    };
    for (const auto& [type, name] : codes)
        AddOrderCodeRow(QString::fromLatin1(type), u_v103(name), QStringLiteral("ORDER"), 1, 1, 90, true);
    AnnouncePrintForm(94);

    // The templates nest by name: MF018 pulls in SECURITIES18, which pulls in SECURITY18 for
    // order_sec rows that pass its filter. Renaming one means changing the reference in its parent
    // too, and for MF018 the descriptor loop below.
    StoreXmlTemplate(QStringLiteral("MF018"),
                     QStringLiteral("<MF018><#deponent_c><#dep_acc_c><#sec_c><#con_code><#con_acc_c><#con_sec_c>"
                                    "<#obligation_type><#exposure_num><#termntn_dt type=DATE><#termntn_flag><#TEMPLATE "
                                    "name=SECURITIES18 node=securities relationship=child><#add_info></MF018>"),
                     1, QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("SECURITIES18"),
                     QStringLiteral("<securities><#TEMPLATE name=SECURITY18 allrecord=TRUE filter=\"SEC_DIR==N\" "
                                    "table=order_sec node=security relationship=CHILD></securities>"),
                     1, QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("SECURITY18"),
                     QStringLiteral("<security><#sec_code tag=security_c><#field_value tag=in_out><#quantity "
                                    "tag=security_q type=NUMBER_BCD></security>"),
                     1, QStringLiteral("1"));
    // The XML and print sources of order 18 are not written yet: the marker
    // fills the gap and never replaces a written text.
    UpsertSqlText(QStringLiteral("XML18_v1"), QStringLiteral("@NOT_WRITTEN_YET@"));
    UpsertSqlText(QStringLiteral("report18_1"), QStringLiteral("@NOT_WRITTEN_YET@"));
    // Stored with its percent markers unfilled; nothing is formatted here.
    UpsertSqlText(QStringLiteral("copy18_1"), QString::fromLatin1(kCopy18));

    const std::pair<int, const char*> descriptors[] = {{393, "18/4"}, {394, "18/5"}, {395, "18/Z"}, {396, "18/54"}};
    for (const auto& [desc, type] : descriptors) {
        // The descriptor row comes first, since the links, views and template below are all
        // attached to its number.
        InsertInactiveDescriptor(desc, QString::fromLatin1(type), QStringLiteral("order18"));
        LinkPrintForm(desc, 94, QStringLiteral("Y"));
        DeleteOrderDescriptorSettings(desc);
        // Only 395, the type 18/Z, has a page of its own; 393, 394 and 396 share 18_1.
        AddStandardOrderViews(desc, desc == 395 ? QStringLiteral("18Z_1") : QStringLiteral("18_1"));
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF018"), QStringLiteral("1"), desc);
        AddSqlLink(desc, QStringLiteral("XML18_v1"), QStringLiteral("XML"), 0);
        AddSqlLink(desc, QStringLiteral("report18_1"), QStringLiteral("RPT"), 0);
        AddSqlLink(desc, QStringLiteral("copy18_1"), QStringLiteral("CPY"), 0);
    }
    // Presence is judged by report_form because order_type_id is null, and by default a unique key
    // that includes a null column does not stop a second such row.
    const QString insert = QStringLiteral("insert into terminal_reports (order_type_id, report_form) values (null, 'MS018')");
    // Kept, the count travels with the insert.
    ExecuteOrKeepBlock(QStringLiteral("if not exists (select 1 from terminal_reports where report_form = 'MS018') then\n"
                                      "%1%2;\nend if;")
                           .arg(insert, ConflictClauseSkipsDuplicates() ? QStringLiteral(" on conflict do nothing") : QString()),
                       [insert] {
                           QSqlQuery& q =
                               OpenQuery(QStringLiteral("select count(*) cnt from terminal_reports where report_form = 'MS018' "));
                           // A query that yields no row leaves this false, so nothing is inserted
                           // unless a count of 0 was really read. The query is closed before the
                           // insert starts.
                           const bool missing = q.next() && q.value(0).toInt() == 0;
                           CloseQuery();
                           if (missing)
                               InsertOrKeep(insert);
                       });
}

// Builds up in layers: the order code and descriptor 397, then schema 15, then document versions
// 100 to 105 on that schema, and last the pages, which name those versions. Descriptors 311 to 314
// and 323 are not created here, they only receive a new version.
void resourceMarking()
{
    AddOrderCodeRow(QStringLiteral("2212"), u_v103("Маркирование ресурсов"), QStringLiteral("TRANZIT"), 0, 0, 0, false);
    InsertOrKeep(QStringLiteral("insert into doc_type_categories values('RPO', '2212')"));
    AnnouncePrintForm(95);
    AddRepozitStyleDescriptor(397, QStringLiteral("2212"), QStringLiteral("rc_credi_mark_header"), true);
    // Id 15 is repeated in the AddDocVersion call below; the two must stay equal.
    InsertOrKeep(QStringLiteral("insert into XML_Schemas (xml_schema_id, schema_type, version) values (15, 'CREDI_DEAL', "
                                "'2.0')"));
    struct Version {
        int desc;
        int version;
        const char* templateName;
        bool unloader;
    };
    const Version versions[] = {
        {397, 100, "CREDI_MARK", true},         {311, 101, "CREDI_LETTER", true},
        {312, 102, "TRANZIT_DOC_REPO", false},  {313, 103, "TRANZIT_DOC_AGREEMENT", false},
        {314, 104, "CREDI_LETTER_INFO", false}, {323, 105, "CREDI_FORM", true},
    };
    for (const Version& v : versions) {
        // The version is added before the print form is linked to it. For 311 that means version
        // 101 on schema 15, template CREDI_LETTER in version 2, and form 95 linked to version 101.
        AddDocVersion(v.version, v.desc, 15);
        const QString name = QString::fromLatin1(v.templateName);
        AddXmlTemplateRow(name, v.unloader ? QStringLiteral("doc_unloader") : QStringLiteral(""), 2,
                          QStringLiteral("2"));
        SetDescriptorXmlTemplateByXmlVersion(name, QStringLiteral("2"), v.desc);
        LinkPrintForm(v.desc, 95, QStringLiteral("Y"), v.version);
    }
    const std::pair<int, const char*> ownPages[] = {{397, "credi_mark"}, {311, "credi_letter"}, {323, "credi_form"}};
    // Runs parallel to ownPages by position: 397 takes 100, 311 takes 101, 323 takes 105, the same
    // pairs as in the versions table. A new page needs an entry in both arrays, or the index runs
    // past the end of this one.
    const int versionOf[] = {100, 101, 105};
    int i = 0;
    for (const auto& [desc, page] : ownPages) {
        const int version = versionOf[i++];
        AddOrderViewRow(desc, QStringLiteral("trz_stnd"), 0, version);
        // The descriptor's own page sits at 3, between trz_stnd at 0 and history at 6.
        AddOrderViewRow(desc, QString::fromLatin1(page), 3, version);
        AddOrderViewRow(desc, QStringLiteral("history"), 6, version);
        AddOrderViewRow(desc, QStringLiteral("trzfiles"), 9, version);
    }

    const QString root = u_v103("Документооборот с участниками ЭДО КВБ");
    const QString marking = u_v103("Маркирование");
    const auto category = TDocCategory::CreateDocCategory();
    EditCreatedWithCatalogSql(*category, marking, root, QStringLiteral(" "), QStringLiteral("TRANZIT"), 10, [&] {
        // The columns are copied from a list that listColumns_v103 edits only later in the step,
        // so order_type_id arrives in its earlier form and is replaced here. It is deleted before
        // it is added, or the list would hold it twice.
        category->CopyColumns(u_v103("Анкета"), u_v103("Марвет. Расчетное РЕПО"));
        category->DelColumn(QStringLiteral("order_type_id"));
        category->AddColumn(QStringLiteral("order_type_id"), u_v103("Тип документа"), QString(), 0);
        category->ClearFilters();
    });
    // No quotes surround %1, so StepLiteral has to supply a complete SQL literal, quotes included.
    InsertOrKeep(QStringLiteral("insert into doc_types(doc_type, description, filtered) values ('INFOMARK', %1, 1)")
                     .arg(StepLiteral("Информационное письмо по маркированию ресурсов")));
    AddCounterRow(QStringLiteral("INFO_MARK_NUM"), QStringLiteral("N"), u_v103("Нумератор информационных писем по маркированию"),
                  QStringLiteral("3"), false);
}

void orderTemplates()
{
    AddOrderCodeRow(QStringLiteral("TMPLORD"), u_v103("Шаблоны поручений"), QStringLiteral("FILES"), 0, 0, 0, true);
    AddRepozitStyleDescriptor(410, QStringLiteral("TMPLORD"), QStringLiteral("document_file"), false);
    DeleteOrderDescriptorSettings(410);
    // No document version is added for 410, so its pages carry -1 where resourceMarking passes a
    // real version number.
    AddOrderViewRow(410, QStringLiteral("file_doc"), 0, -1);
    AddOrderViewRow(410, QStringLiteral("history"), 2, -1);
    AddOrderViewRow(410, QStringLiteral("filefiles"), 4, -1);
}

// Gives the document type column a new definition by deleting and adding it again, then clears the
// filters. The questionnaire list reads it through the alias od at position 0, the repository
// lists through oc at position 30.
void listColumns_v103()
{
    const auto category = TDocCategory::CreateDocCategory();
    category->EditIfFound(u_v103("Анкета"), u_v103("Марвет. Расчетное РЕПО"), [&] {
        category->DelColumn(QStringLiteral("order_type_id"));
        category->AddColumn(QStringLiteral("order_type_id"), u_v103("Тип документа"), QStringLiteral("od.order_type_id"), 0);
        category->ClearFilters();
    });
    const QString root = u_v103("Документооборот с Репозитарием");
    // The root stands here twice over: as a list of its own with an empty parent, and as the
    // parent of the other four.
    const std::pair<QString, QString> repozit[] = {
        {root, QString()},
        {u_v103("Документы в Репозитарий"), root},
        {u_v103("Сообщения Репозитария"), root},
        {u_v103("Выписки"), root},
        {u_v103("Архив"), root},
    };
    for (const auto& [caption, parent] : repozit)
        category->EditIfFound(caption, parent, [&] {
            category->DelColumn(QStringLiteral("order_type_id"));
            category->AddColumn(QStringLiteral("order_type_id"), u_v103("Тип документа"), QStringLiteral("oc.order_type_id"), 30);
            category->ClearFilters();
        });
}

// Payment property codes take 60 characters (each column widened where shorter;
// the views over the tables are kept around the change).
void widenPaymentPropertyCodes()
{
    for (const char* table : {"o07_payment_req", "rd_bank_prop"}) {
        const QString name = QString::fromLatin1(table);
        // The existence test comes first so that the size is asked only of a column that is there.
        // A width of 40 is widened to 60; at 60 or 100 the table is skipped whole, and its null
        // rule stays as it was.
        if (!ColumnExists(name, QStringLiteral("proper_cod")) || GetColumnSize(name, QStringLiteral("proper_cod")) >= 60)
            continue;
        SetNVarCharColumnLength(name, QStringLiteral("proper_cod"), 60, true);
        ExecuteStatement(QStringLiteral("alter table %1 alter column proper_cod drop not null").arg(name));
    }
}

} // namespace

ZELT_VERSION_STEP(103)
{
    SetSchemaVersion(QStringLiteral("103"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v103/UPDATE_1551.sql")));
    // The clearing orders' remarks take 254 characters; a longer column is not cut.
    SetNVarCharColumnLength(QStringLiteral("order19"), QStringLiteral("add_info"), 254, true);
    // The remark may also be left null from here on.
    ExecuteStatement(QStringLiteral("alter table order19 alter column add_info drop not null"));
    obligationOrders();
    resourceMarking();
    orderTemplates();
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v103/UPDATE_1511_1.sql")));
    widenPaymentPropertyCodes();
    RegisterRegistrarExchange();
    // Has to follow resourceMarking, which copies the columns of one of the lists changed here.
    listColumns_v103();
}

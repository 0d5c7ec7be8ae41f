// Version 93: settlement REPO. The transit documents exchanged for it (deal
// request 2200, REPO agreement 2201, settlement agreement 2202, registration
// result 2203, participant's questionnaire 2204: descriptors 311 to 314 and
// 323), the deal document CRDDEAL (descriptor 315) with its tables, statuses,
// counters, categories and dictionary values, and the flag auto_borr with new
// format versions of orders 16, 10, 20 and 16/2 (descriptors 336 to 339).
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/DocCategory.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategorySql.h"
#include "updatelib/steps/CheckProcedures.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/SettlementRepoTables.h"
#include "updatelib/steps/StepSupport.h"

#include <QString>

#include <functional>
#include <initializer_list>

namespace {

// Category captions double as keys: the calls below find a parent by this text, so it has to match
// the stored caption letter for letter.
const char kEdoRoot_v93[] = "Документооборот с участниками ЭДО КВБ";
// Used both as the caption of the category that firstCategories creates and as the parent of the
// categories placed under it, so a change here moves both together.
const char kRepo[] = "Марвет. Расчетное РЕПО";

// The Cyrillic literals of this step are UTF-8, so they must be decoded as such; QLatin1String,
// used further down for table and column names, would garble them and suits plain ASCII only.
QString u_v93(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Writes one code and name pair so that a repeated run also refreshes the name. Table and column
// names go into the SQL as they are and must be plain identifiers; key and name pass through
// StepLiteral, which supplies the quoting, so their placeholders stand without quotes.
void upsertNamed(const char* table, const char* keyColumn, const char* key, const char* nameColumn, const char* name)
{
    // For the pair NEW and "Новая" in rc_status, the insert fills code and name, and the update
    // sets name where code is 'NEW'. The two texts number their placeholders differently: %2 is
    // the key column in the insert but the name column in the update.
    ExecuteInsertOrUpdate(QStringLiteral("insert into %1 (%2, %3) values (%4, %5)")
                              .arg(QLatin1String(table), QLatin1String(keyColumn), QLatin1String(nameColumn), StepLiteral(key),
                                   StepLiteral(name)),
                          QStringLiteral("update %1 set %2 = %3 where %4 = %5")
                              .arg(QLatin1String(table), QLatin1String(nameColumn), StepLiteral(name), QLatin1String(keyColumn),
                                   StepLiteral(key)));
}

// Goes through upsertNamed, so codes of rc_status that are not in the list are left alone. That is
// why the step can call it a second time later to add a single status.
void statuses_v93(std::initializer_list<std::pair<const char*, const char*>> rows)
{
    for (const auto& [code, name] : rows)
        upsertNamed("rc_status", "code", code, "name", name);
}

// Registers an order type under a document type, with zero for the period columns. With updateName
// false the update text is a null string and an existing row keeps its name; with true only
// order_name is rewritten, so doc_type and the periods of an existing row stay as they are.
void orderCode(const char* type, const char* name, const char* docType, bool updateName)
{
    const QString insert = QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, "
                                          "hde_max_period, in_use) values (%1, %2, 0, %3, 0, 0, 'Y')")
                               .arg(StepLiteral(type), StepLiteral(name), StepLiteral(docType));
    ExecuteInsertOrUpdate(insert, updateName ? QStringLiteral("update order_codes set order_name = %1 where order_type_id = %2")
                                                   .arg(StepLiteral(name), StepLiteral(type))
                                             : QString());
}

// Adds an editor page to one document version of a descriptor. The check for an existing row
// compares descriptor, editor and version but not the page number, so a page stored under another
// number is neither duplicated nor renumbered here.
void page(int desc, const char* editor, int number, int docVersion)
{
    // Each arg call replaces every occurrence of the lowest numbered placeholder left, so the four
    // values serve both the select list and the subquery; their order must stay descriptor,
    // editor, number, version.
    InsertOrKeep(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) select %1, %2, "
                                "%3, %4 where not exists (select 1 from order_views where order_desc_id = %1 and editor_uid = %2 "
                                "and doc_version_id = %4)")
                     .arg(desc)
                     .arg(StepLiteral(editor))
                     .arg(number)
                     .arg(docVersion));
}

// One transit document as registerTransit needs it. The rows are initialised by position, so a
// field inserted or moved here shifts the values of every row below.
struct TransitDocument {
    int desc;
    const char* orderType;
    const char* name;
    const char* bodyTable; // nullptr: none
    // In the rows of this step it is 1 where a body table is named and 0 where there is none.
    int editorVersion;
    // Keys the doc_versions row and the print form link. Calls to transitPages receive the number
    // separately and must repeat it, as with 42 for descriptor 311 and 54 for 323.
    int docVersion;
    const char* templateName;
    const char* templateText;
};

// The descriptor row of a settlement REPO document (active, no print form or
// schema); with update, an existing row is given these values.
void descriptor(int desc, const char* orderType, const char* bodyTable, int editorVersion, bool update)
{
    // A missing table has to become the bare SQL word null; passed through StepLiteral it would be
    // stored as text.
    const QString body = bodyTable ? StepLiteral(bodyTable) : QStringLiteral("null");
    const QString active = FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), true);
    const QString insert = QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, template_id, "
                                          "print_form_id, editor_version, isactive, xml_template_id, xml_schema_id) "
                                          "values (%1, %2, %3, -1, null, %4, %5, -1, null)")
                               .arg(desc)
                               .arg(StepLiteral(orderType), body)
                               .arg(editorVersion)
                               .arg(active);
    // Placeholders are filled by number and not by position, so the first arg, the descriptor id,
    // lands in the where clause at the end. The update leaves xml_template_id out, so an existing
    // template link survives until registerTransit sets it.
    const QString updateSql = QStringLiteral("update order_descriptors set order_type_id = %2, body_table = %3, template_id = -1, "
                                             "print_form_id = null, editor_version = %4, isactive = %5, xml_schema_id = null "
                                             "where order_desc_id = %1")
                                  .arg(desc)
                                  .arg(StepLiteral(orderType), body)
                                  .arg(editorVersion)
                                  .arg(active);
    ExecuteInsertOrUpdate(insert, update ? updateSql : QString());
}

// Writes everything a transit document needs apart from its pages: order type, descriptor,
// document version, XML template and print form. The order runs from the rows that are referred to
// towards the links that name them. The schema row 9 used for the version must be inserted by the
// step before the first call.
void registerTransit(const TransitDocument& t, bool updateName)
{
    orderCode(t.orderType, t.name, "TRANZIT", updateName);
    // Descriptor 312 alone has an existing row overwritten; for 311, 313, 314 and 323 the update
    // text is empty.
    descriptor(t.desc, t.orderType, t.bodyTable, t.editorVersion, t.desc == 312);
    InsertOrKeep(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (%1, %2, 9)")
                     .arg(t.docVersion)
                     .arg(t.desc));
    const QString name = u_v93(t.templateName);
    // The guard looks at name and version 1, so a template already stored under that pair keeps
    // its text, even if templateText has changed since.
    InsertOrKeep(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, xml_version) "
                                "select %1, %2, 1, '1' where not exists (select 1 from xml_templates where xml_template_name = %1 "
                                "and xml_template_version = 1)")
                     .arg(StepLiteral(t.templateName), StepLiteral(t.templateText)));
    // The insert above does not touch an existing template, so this document needs an update of
    // its own. It has no version condition and therefore reaches every version stored under the
    // name.
    if (t.desc == 312)
        ExecuteStatement(QStringLiteral("update xml_templates set xml_template = '' where xml_template_name = 'TRANZIT_DOC_REPO'"));
    // Name and version 1 are the same pair the insert above is guarded by; the two places must
    // change together.
    SetDescriptorXmlTemplate(name, 1, t.desc);
    LinkPrintForm(t.desc, 70, QStringLiteral("Y"), t.docVersion);
}

// Gives a document its four pages, with the document's own editor second. For 311 the result is
// trz_stnd at 0, credi_letter at 3, history at 6 and trzfiles at 9.
void transitPages(int desc, const char* ownPage, int docVersion)
{
    page(desc, "trz_stnd", 0, docVersion);
    page(desc, ownPage, 3, docVersion);
    page(desc, "history", 6, docVersion);
    page(desc, "trzfiles", 9, docVersion);
}

struct ListColumn_v93 {
    const char* field;
    const char* caption;
    int orderBy;
};

// Deletes each column before adding it, so a column already in the list ends with the caption and
// order given here. This matters where a category is extended without DelAllColumn, as "Документы"
// is in laterCategories.
void addColumns_v93(TDocCategory& category, std::initializer_list<ListColumn_v93> columns)
{
    for (const ListColumn_v93& c : columns) {
        category.DelColumn(u_v93(c.field));
        category.AddColumn(u_v93(c.field), u_v93(c.caption), u_v93(c.field), c.orderBy);
    }
}

// Creates the category when missing (with a list query of one blank), writes
// its catalog list query, clears its filters and runs the edit on it (the
// operations on the current category only), as one piece that travels with
// the statements the step keeps.
void editPrepared_v93(TDocCategory& category, const char* caption, const char* parent, int sortOrder, const char* docType,
                      const std::function<void()>& edit)
{
    EditCreatedWithCatalogSql(category, u_v93(caption), u_v93(parent), QStringLiteral(" "), u_v93(docType), sortOrder, [&] {
        // Filters go before the edit runs, so a filter that an edit might add would be kept.
        category.ClearFilters();
        edit();
    });
}

// Creates the REPO branch. The parent category comes first because the two others are placed under
// it by its caption. One category object is reused, and each edit works on whichever category is
// current at that moment.
void firstCategories()
{
    auto category = TDocCategory::CreateDocCategory();
    editPrepared_v93(*category, kRepo, kEdoRoot_v93, 100, "", [&] {
        category->DelAllColumn();
        addColumns_v93(*category, {{"doc_date", "Дата регистрации", 10},
                               {"doc_num", "№ документа", 20},
                               {"description", "Состояние документа", 30},
                               {"order_type_id", "Тип документа", 40},
                               {"order_name", "Название типа документа", 50}});
    });
    // This column list is provisional within the step: laterCategories empties and rebuilds it.
    editPrepared_v93(*category, "Сделки", kRepo, 10, "CRDDEAL", [&] {
        category->DelAllColumn();
        addColumns_v93(*category, {{"reference", "Референс операции репо", 10},
                               {"cl_doc_date", "Дата заявки", 20},
                               {"cl_doc_num", "№ заявки", 30},
                               {"credi_sec_code", "Код ц.б. расчетного актива", 40},
                               {"debi_sec_code", "Код ц.б. актива обеспечения", 50},
                               {"status_code_name", "Состояние операции", 60}});
    });
    // Takes its columns from an existing category, named by caption and parent, instead of listing
    // them, so the result depends on what that category holds when the step runs.
    editPrepared_v93(*category, "Документы", kRepo, 20, "TRANZIT",
                     [&] { category->CopyColumns(u_v93("Акцептованные"), u_v93("Вирел. Сделки с ценными бумагами")); });
}

// Second pass over the categories, run once the questionnaire is registered. It relies on
// firstCategories, since it extends "Документы" and rebuilds "Сделки", and its own order counts
// too.
void laterCategories()
{
    auto category = TDocCategory::CreateDocCategory();
    WriteCatalogCategorySqlWhereFound(u_v93("Архив"), u_v93(kEdoRoot_v93), [](TDocCategory& c) { c.ClearFilters(); });
    // Must stay ahead of "Анкета", which copies the columns of this category and so receives the
    // five added here as well.
    WriteCatalogCategorySqlWhereFound(u_v93("Документы"), u_v93(kRepo), [](TDocCategory& c) {
        addColumns_v93(c, {{"intr_status_desc", "Состояние документа КВБ", 100},
                               {"CONTRAGENT_CODE", "Контрагент", 0},
                               {"order_name", "Название типа документа", 0},
                               {"order_type_id", "Тип документа", 0},
                               {"RECIPIENT_DELIV_TIME", "Время доставки", 0}});
    });
    editPrepared_v93(*category, "Анкета", kRepo, 30, "TRANZIT",
                     [&] { category->CopyColumns(u_v93("Документы"), u_v93(kRepo)); });
    // Replaces the six columns from firstCategories with twelve. As an example, status_code_name
    // moves from order 60 to 40, credi_sec_code from 40 to 80, and debi_sec_code is no longer
    // listed.
    editPrepared_v93(*category, "Сделки", kRepo, 10, "CRDDEAL", [&] {
        category->DelAllColumn();
        addColumns_v93(*category, {{"reference", "Референс операции репо", 10},
                               {"cl_doc_date", "Дата заявки", 20},
                               {"cl_doc_num", "№ заявки", 30},
                               {"status_code_name", "Состояние операции", 40},
                               {"collateral_sec_list", "Обеспечение (ц.б.)", 50},
                               {"cred_collateral_acc", "Обеспечение (счет зач.)", 60},
                               {"cred_collateral_sec", "Обеспечение (раздел зач.)", 70},
                               {"credi_sec_code", "Расч.актив (ц.б.)", 80},
                               {"credi_sec_qty", "Расч.актив (количество)", 90},
                               {"cred_account_code", "Расч.актив (счет списания)", 100},
                               {"cred_section_code", "Расч.актив (раздел списания)", 110},
                               {"credi_deal_type_name", "Тип сделки", 120}});
    });
}

// Creates a counter at zero with the current date. There is no update branch, so a counter already
// in use is not set back by a repeated run. A null period is written as SQL null.
void counter(const char* id, const char* caption, const char* period)
{
    InsertOrKeep(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value, system, caption, period) "
                                "values (%1, current_date, 0, 'N', %2, %3)")
                     .arg(StepLiteral(id), StepLiteral(caption), period ? StepLiteral(period) : QStringLiteral("null")));
}

void displayValues()
{
    // The whole group is cleared and refilled, so a repeated run leaves the thirteen rows below
    // once each. Values added to the group REPO by other means are lost at this point.
    ExecuteStatement(QStringLiteral("delete from display_values where group_id = 'REPO'"));
    struct Value {
        const char* field;
        const char* value;
        const char* text;
    };
    // The field name and the code together identify an entry; the text is what is displayed for
    // it. Entries with the same field name form one list of choices.
    const Value values[] = {
        {"person_state", "FSBR", "Первоначальный покупатель"},
        {"person_state", "FSSL", "Первоначальный продавец"},
        {"person_state", "AUBR", "Уполномоченный покупатель"},
        {"person_state", "AUSL", "Уполномоченный продавец"},
        {"rate_code", "INDK",
         "Индивидуальный размер платы за пользование расчетным активом, определенный Первоначальным продавцом"},
        {"rate_code", "INDZ",
         "Индивидуальный размер платы за пользование расчетным активом, определенный Первоначальным покупателем"},
        {"security_category", "SHAR", "Акции: Корпоративные"},
        {"security_category", "BDFD", "Облигации: Федеральные"},
        {"security_category", "BDSB", "Облигации: Субфедеральные"},
        {"security_category", "BDMN", "Облигации: Муниципальные"},
        {"security_category", "BDCR", "Облигации: Корпоративные"},
        {"security_category", "BDNB", "Облигации: Национального Банка"},
        {"default_type", "CNCL", "Расторжение договора РЕПО"},
    };
    for (const Value& v : values)
        ExecuteStatement(QStringLiteral("insert into display_values (group_id, field_name, field_value, display_value, in_use) "
                                        "values ('REPO', %1, %2, %3, 'Y')")
                             .arg(StepLiteral(v.field), StepLiteral(v.value), StepLiteral(v.text)));
}

// One new order format and the descriptor it is derived from. Source is the descriptor whose
// checks, views and SQL links are copied, and each old and new pair names the id used there and
// the one that takes its place in the copy.
struct AutoBorrowFormat {
    int desc;
    const char* orderType;
    const char* bodyTable;
    int printForm;
    int source;
    const char* oldEditor;
    const char* newEditor;
    const char* templateName;
    int templateVersion;
    const char* oldXml;
    const char* newXml;
    const char* oldReport;
    const char* newReport;
    const char* oldCopy;
    const char* newCopy;
};

// Several rows share targets: 336 and 337 have the same template, XML and report ids, and copy10_3
// serves 336, 337 and 338. Changing the text behind a shared id therefore changes every format
// that uses it.
const AutoBorrowFormat kFormats_v93[] = {
    {336, "16", "ORDER10", 77, 328, "16_2", "16_3", "MF010", 3, "XML10_v2", "XML10_v3", "report10_2", "report10_3", "copy10_2",
     "copy10_3"},
    {337, "10", "ORDER10", 77, 1, "10_1", "10_2", "MF010", 3, "XML10", "XML10_v3", "report10", "report10_3", "order10_copy",
     "copy10_3"},
    {338, "20", "ORDER10", 78, 2, "20_1", "20_2", "MF020", 2, "xml10", "XML20_v1", "report10", "report20_1", "order10_copy",
     "copy10_3"},
    {339, "16/2", "order170", 79, 334, "162_6", "162_7", "MF170", 5, "xml170_3", "xml170_5", "report170_5", "report170_7",
     "o170_5_cpy", "o170_7_cpy"},
};

// Works in passes over the table: descriptors and checks, views, templates, SQL texts, then links.
// Each pass finishes for all formats before the next begins, so templates and texts are stored
// before anything is pointed at them.
void autoBorrowFormats()
{
    for (int form : {77, 78, 79})
        AnnouncePrintForm(form);
    for (const AutoBorrowFormat& f : kFormats_v93) {
        InsertInactiveDescriptor(f.desc, u_v93(f.orderType), u_v93(f.bodyTable));
        LinkPrintForm(f.desc, f.printForm, QStringLiteral("Y"));
        // Clears the target before the copy, so settings do not pile up when the step is repeated.
        // None of the sources 328, 1, 2 and 334 is itself a target, so no deletion takes away what
        // a later row has to copy.
        DeleteOrderDescriptorSettings(f.desc);
        CopyOrderAndSecChecks(f.source, f.desc);
    }
    for (const AutoBorrowFormat& f : kFormats_v93)
        CopyOrderViewsWithEditor(f.source, f.desc, u_v93(f.oldEditor), u_v93(f.newEditor));
    // These three calls must cover each template name and version in kFormats_v93, because the
    // loop after them looks the templates up by that pair. MF010 version 3 is stored once and
    // serves both 336 and 337.
    StoreXmlTemplateIfWritten(QStringLiteral("MF010"), 3, QStringLiteral("3"), NotWrittenText());
    StoreXmlTemplateIfWritten(QStringLiteral("MF170"), 5, QStringLiteral("5"), NotWrittenText());
    StoreXmlTemplateIfWritten(QStringLiteral("MF020"), 2, QStringLiteral("2"), NotWrittenText());
    for (const AutoBorrowFormat& f : kFormats_v93)
        SetDescriptorXmlTemplateByXmlVersion(u_v93(f.templateName), QString::number(f.templateVersion), f.desc);
    // Shared ids are stored more than once, copy10_3 three times, each time with the same text, so
    // the repetition changes nothing.
    for (const AutoBorrowFormat& f : kFormats_v93) {
        StoreSqlText(u_v93(f.newXml), NotWrittenText());
        StoreSqlText(u_v93(f.newReport), NotWrittenText());
        StoreSqlText(u_v93(f.newCopy), NotWrittenText());
    }
    // For 336 this takes the XML link of 328 and puts XML10_v3 in place of XML10_v2; the two loops
    // below do the same for reports and copies.
    for (const AutoBorrowFormat& f : kFormats_v93)
        CopySqlLinksWithId(f.source, f.desc, QStringLiteral("XML"), u_v93(f.oldXml), u_v93(f.newXml));
    for (const AutoBorrowFormat& f : kFormats_v93)
        CopySqlLinksWithId(f.source, f.desc, QStringLiteral("RPT"), u_v93(f.oldReport), u_v93(f.newReport));
    for (const AutoBorrowFormat& f : kFormats_v93)
        CopySqlLinksWithId(f.source, f.desc, QStringLiteral("CPY"), u_v93(f.oldCopy), u_v93(f.newCopy));
}

} // namespace

// Runs in dependency order: tables before the rows that fill them, schema 9 and print form 70
// before the transit documents, and document types before the orders and counters that belong to
// them. The new order formats come near the end and share no descriptor with the REPO part.
ZELT_VERSION_STEP(93)
{
    SetSchemaVersion(QStringLiteral("93"), true);
    RunCheckProcedureScript();

    CreateSettlementRepoDealTables();
    statuses_v93({{"NEW", "Новая"},
              {"REG", "Заявка зарегистрирована"},
              {"CNL", "Заявка отменена"},
              {"FRM", "Документы оформлены"},
              {"CT1", "Исполнена 1 часть сделки"},
              {"CT2", "Исполнена 2 часть сделки"},
              {"DLY", "Просрочена"}});

    InsertOrKeep(QStringLiteral("insert into xml_schema_types (schema_type, description) values ('CREDI_DEAL', %1)")
                     .arg(StepLiteral("Форматы документов для расчетного кредитования")));
    // The id 9 is repeated as a literal in registerTransit and in the version row of descriptor
    // 315, so the three places have to agree.
    InsertOrKeep(QStringLiteral("insert into xml_schemas (xml_schema_id, schema_type, version) values (9, 'CREDI_DEAL', '1.0')"));
    AnnouncePrintForm(70);
    InsertOrKeep(QStringLiteral("insert into dd_rel_types (relation_type, description) values ('CRDL_DOC', %1)")
                     .arg(StepLiteral("Сделка расчетного РЕПО - документы по сделке")));
    const TransitDocument transits[] = {
        {311, "2200", "Заявка на сделку расчетного РЕПО", "rc_credi_letter", 1, 42, "CREDI_LETTER", "doc_unloader"},
        {312, "2201", "Договор РЕПО", nullptr, 0, 43, "TRANZIT_DOC_REPO", ""},
        {313, "2202", "Соглашение об урегулировании", nullptr, 0, 44, "TRANZIT_DOC_AGREEMENT", ""},
        {314, "2203", "Результат регистрации Заявки", nullptr, 0, 45, "CREDI_LETTER_INFO", ""},
    };
    // Descriptor 311 is the only one here that has its order name refreshed and receives pages;
    // 312 to 314 are registered without any.
    for (const TransitDocument& t : transits) {
        registerTransit(t, t.desc == 311);
        if (t.desc == 311) {
            // Inserts missing pages but leaves the number of an existing one, which is why the
            // updates after it are needed. A history page stored earlier under another number ends
            // at 6.
            transitPages(311, "credi_letter", 42);
            // Pages that an earlier run numbered otherwise get their numbers.
            ExecuteStatement(QStringLiteral("update order_views set page_number = 6 where order_desc_id = 311 and editor_uid = "
                                            "'history' and doc_version_id = 42"));
            ExecuteStatement(QStringLiteral("update order_views set page_number = 9 where order_desc_id = 311 and editor_uid = "
                                            "'trzfiles' and doc_version_id = 42"));
        }
    }

    InsertOrKeep(QStringLiteral("insert into doc_types (doc_type, description, filtered) values ('CRDDEAL', %1, 1)")
                     .arg(StepLiteral("Сделка расчетного РЕПО")));
    orderCode("CRDDEAL", "Сделка расчетного РЕПО", "CRDDEAL", false);
    // No update is requested, so a row already present for 315 keeps its values, unlike that of
    // 312.
    descriptor(315, "CRDDEAL", "rc_credi_deal", 1, false);
    InsertOrKeep(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (46, 315, 9)"));
    // Version 46 must match the doc_versions row inserted just above.
    page(315, "credi_deal", 0, 46);
    page(315, "credi_deal_doc", 10, 46);
    counter("CREDIDEAL_NUM", "Нумератор сделок расчетного РЕПО", "3");

    firstCategories();

    InsertOrKeep(QStringLiteral("insert into dtc_desc (doc_tc_id, name) values ('RPO', %1)")
                     .arg(StepLiteral("Документы для взаимодействия по сделкам РЕПО")));
    for (const char* type : {"2200", "2201", "2202", "2203"})
        InsertOrKeep(QStringLiteral("insert into doc_type_categories (doc_tc_id, order_type_id) values ('RPO', %1)")
                         .arg(StepLiteral(type)));

    // Comes before descriptor 323 is registered, because that descriptor names rc_credi_form as
    // its body table.
    InstallSettlementRepoQuestionnaire();

    InsertOrKeep(QStringLiteral("insert into doc_types (doc_type, description, filtered) values ('INFOREPO', %1, 1)")
                     .arg(StepLiteral("Информационное письмо по расчетному РЕПО")));
    const TransitDocument questionnaire{323, "2204", "Анкета участника расчетного РЕПО", "rc_credi_form", 1, 54, "CREDI_FORM",
                                        "doc_unloader"};
    // Follows the same path as the four documents above, but an existing order name for 2204 is
    // kept.
    registerTransit(questionnaire, false);
    transitPages(323, "credi_form", 54);
    laterCategories();

    // Repeats the insert made before the first four types were linked; the row is then already
    // there, and 2204 joins the same category.
    InsertOrKeep(QStringLiteral("insert into dtc_desc (doc_tc_id, name) values ('RPO', %1)")
                     .arg(StepLiteral("Документы для взаимодействия по сделкам РЕПО")));
    InsertOrKeep(QStringLiteral("insert into doc_type_categories (doc_tc_id, order_type_id) values ('RPO', '2204')"));
    counter("INFO_REPO_NUM", "Нумератор информационных писем по расчетному РЕПО", "3");
    counter("CREDIDEAL_ID", "Идентификатор для таблиц расчетного РЕПО", nullptr);
    displayValues();
    // Both deal types are written before the update below assigns RATED to existing deals.
    upsertNamed("rc_credi_deal_type", "code", "BESP", "name", "Кредитование через БЭСП");
    upsertNamed("rc_credi_deal_type", "code", "RATED", "name", "Расчетное РЕПО");
    // Fills in deals without a type only, so a deal already marked BESP keeps it and a repeated
    // run finds nothing more to change.
    ExecuteStatement(QStringLiteral("update rc_credi_deal set credi_deal_type = 'RATED' where credi_deal_type is null"));

    autoBorrowFormats();
    // Adds an eighth status to the seven written at the start, which this call leaves as they are.
    statuses_v93({{"DFL", "Дефолт"}});
    AddColumn(QStringLiteral("tranzit_files_dtl"), QStringLiteral("ident_code varchar(8)"));
}

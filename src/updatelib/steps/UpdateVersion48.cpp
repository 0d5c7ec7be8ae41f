// Version 48: document versions (a format in several XML schema versions, each
// with its own print forms), the owner-list module, and the document exchange
// with another depository (transit orders 3FMQ01 to 3FMQ10 as descriptors 301
// to 310, their directories and document tables, and the distribution centre
// of directory rows).
#include "updatelib/VersionStep.h"

#include "core/Exceptions.h"
#include "core/data/SqlDialect.h"
#include "updatelib/DocCategory.h"
#include "updatelib/OwnerListModule.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CategoryRows.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/StepResourceBlobs.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <map>

namespace {

// Inserts a row and gives no update to go with it, so a row already there stays as it is. That
// makes the step repeatable, but it also means that changed values in the lists below do not reach
// an existing database by themselves; where they must, an update or a delete stands beside the
// insert.
void insertOrKeep_v48(const QString& sql)
{
    ExecuteInsertOrUpdate(sql, QString());
}

// --- document versions -----------------------------------------------------

void documentVersionTables()
{
    // A document version ties one descriptor to one XML schema. The table is created with a
    // template column that the next block takes away again, so a table created earlier and one
    // created now end up with the same columns.
    ExecuteIfNotExists(QStringLiteral(
        "create table doc_versions (doc_version_id integer not null, order_desc_id integer, xml_template_id integer, "
        "xml_schema_id integer, constraint pk_doc_versions primary key (doc_version_id), "
        "constraint fk_od_dv foreign key (order_desc_id) references order_descriptors (order_desc_id))"));
    // The statements of a guarded block run in order, and one that throws ends the block. The
    // template column is therefore dropped after the schema key has been added, not before.
    RunGuarded([] {
        ExecuteStatement(QStringLiteral("alter table doc_versions add constraint fk_od_xs foreign key (xml_schema_id) "
                                        "references xml_schemas (xml_schema_id)"));
        ExecuteStatement(QStringLiteral("alter table doc_versions drop column xml_template_id"));
    });
    ExecuteIfNotExists(QStringLiteral("create table xml_schema_types (schema_type varchar(12) not null, description varchar(120), "
                                      "constraint pk_xml_schema_types primary key (schema_type))"));
    if (TableExists(QStringLiteral("xml_templates_rel_schemas")))
        ExecuteStatement(QStringLiteral("drop table xml_templates_rel_schemas"));

    // The kinds must be in place before the foreign key on xml_schemas.schema_type is added and
    // before any schema is given its kind. The codes fit the 12 characters that both columns
    // share.
    const std::pair<const char*, const char*> kinds[] = {
        {"PARTAD", "ПАРТАД-формат документов регистратора"},
        {"FMQ", "формат документов депозитария"},
        {"KVB", "формат внутренних документов КВБ"},
    };
    for (const auto& [kind, description] : kinds)
        insertOrKeep_v48(QStringLiteral("insert into xml_schema_types (schema_type, description) values (%1, %2)")
                         .arg(StepLiteral(kind), StepLiteral(description)));
    // The schema kind keeps its values: the column is made the kind's width in
    // place and bound to the kinds, rather than dropped and added again.
    RunGuarded([] {
        if (ColumnExists(QStringLiteral("xml_schemas"), QStringLiteral("schema_type")))
            ChangeNVarCharColumnLength(QStringLiteral("xml_schemas"), QStringLiteral("schema_type"), 12, true);
        else
            AddColumn(QStringLiteral("xml_schemas"), QStringLiteral("schema_type varchar(12) null"));
        // The foreign key accepts null but no value that lacks a row in xml_schema_types, so this
        // has to come before the constraint.
        ExecuteStatement(QStringLiteral("update xml_schemas set schema_type = null where schema_type = ''"));
        ExecuteStatement(QStringLiteral("alter table xml_schemas add constraint fk_s_st foreign key (schema_type) "
                                        "references xml_schema_types (schema_type)"));
    });
    // The version may be null: the print forms of descriptors 301 to 310 are linked further down
    // without one, and those of 139 to 145 with one.
    RunGuarded([] {
        ExecuteStatement(QStringLiteral("alter table rpt_rel_od add doc_version_id integer null"));
        ExecuteStatement(QStringLiteral("alter table rpt_rel_od add constraint fk_rro_dv foreign key (doc_version_id) "
                                        "references doc_versions (doc_version_id)"));
    });
    // Documents stored before this step get no version, so whoever reads tranzit_docs must allow
    // for null here.
    RunGuarded([] {
        ExecuteStatement(QStringLiteral("alter table tranzit_docs add doc_version_id integer null"));
        ExecuteStatement(QStringLiteral("alter table tranzit_docs add constraint fk_td_dv foreign key (doc_version_id) "
                                        "references doc_versions (doc_version_id)"));
    });

    // Sets the kind of schemas that exist already. If schema 4 is not there yet, its update
    // changes nothing and fmqRegistration later inserts the row with the kind FMQ.
    const std::pair<int, const char*> schemaKinds[] = {{1, "KVB"}, {2, "PARTAD"}, {3, "PARTAD"}, {4, "FMQ"}};
    for (const auto& [id, kind] : schemaKinds)
        ExecuteStatement(QStringLiteral("update xml_schemas set schema_type = %1 where xml_schema_id = %2").arg(StepLiteral(kind)).arg(id));
    // Schemas 5 and 6 must exist before registrarDocumentVersions, whose versions refer to them
    // through the foreign key.
    insertOrKeep_v48(QStringLiteral("insert into xml_schemas (xml_schema_id, schema_type, version) values (5, 'PARTAD', '1.1')"));
    insertOrKeep_v48(QStringLiteral("insert into xml_schemas (xml_schema_id, schema_type, version) values (6, 'PARTAD', '2.0')"));
}

// Writes 21 document versions, numbers 1 to 21: three schemas for each of the seven descriptors
// 139 to 145. Each version is then linked to its print forms through rpt_rel_od. The numbers are
// fixed in the code, so later steps can refer to them but must not use them for anything else.
void registrarDocumentVersions()
{
    for (int form : {55, 56, 57, 58})
        insertOrKeep_v48(QStringLiteral("insert into rpt_templates (print_form_id) values (%1)").arg(form));
    // Each triple is version, descriptor, schema: {3, 139, 6} makes version 3 the form of
    // descriptor 139 under schema 6, that is PARTAD 2.0. The schemas follow in the order 5, 3, 6
    // for both descriptors.
    const int versions[][3] = {{1, 139, 5}, {2, 139, 3}, {3, 139, 6}, {4, 140, 5}, {5, 140, 3}, {6, 140, 6}};
    for (const auto& v : versions)
        insertOrKeep_v48(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (%1, %2, %3)")
                         .arg(v[0])
                         .arg(v[1])
                         .arg(v[2]));

    // Old links carry no version and would be kept by the inserts, so they are removed first. Any
    // choice of active form stored in these rows is reset to the one listed here.
    ExecuteStatement(QStringLiteral("delete from rpt_rel_od where order_desc_id between 139 and 145"));
    // A link from a descriptor to a print form under one document version. The version must be one
    // of those inserted above for the same descriptor; nothing here checks that the two agree.
    struct Relation {
        int desc;
        int form;
        const char* caption;
        const char* active;
        int version;
    };
    const char* const a = "ПФ 'Передаточное распоряжение' редакция КВБ";
    const char* const b = "ПФ 'Передаточное распоряжение' согласно 27 Постановлению ФКЦБ";
    const char* const c = "ПФ 'Распоряжение на предоставление информации' редакция КВБ";
    const char* const d = "ПФ 'Распоряжение на предоставление информации' сокращенная";
    // Every version has two forms, the first active and the second not. The pair of forms depends
    // on the schema: 55 and 56 for schema 5, 52 and 53 for schema 3, 57 and 58 for schema 6. The
    // captions a and b belong to descriptor 139, c and d to 140.
    const Relation relations[] = {
        {139, 55, a, "Y", 1}, {139, 56, b, "N", 1}, {139, 52, a, "Y", 2}, {139, 53, b, "N", 2}, {139, 57, a, "Y", 3},
        {139, 58, b, "N", 3}, {140, 55, c, "Y", 4}, {140, 56, d, "N", 4}, {140, 52, c, "Y", 5}, {140, 53, d, "N", 5},
        {140, 57, c, "Y", 6}, {140, 58, d, "N", 6},
    };
    for (const Relation& r : relations)
        insertOrKeep_v48(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, caption, isactive, doc_version_id) "
                                    "values (%1, %2, %3, %4, %5)")
                         .arg(r.desc)
                         .arg(r.form)
                         .arg(StepLiteral(r.caption), StepLiteral(r.active))
                         .arg(r.version));
    // Goes on after the six versions above. The inner loop raises the number along with i, so 141
    // gets 7, 8 and 9, and 145 gets 19, 20 and 21.
    int version = 7;
    for (int desc = 141; desc <= 145; ++desc) {
        // The two arrays are read by the same index and must stay in step: schema 5 goes with form
        // 55, 3 with 52 and 6 with 57, as in the table above. These descriptors have one form for
        // each version, always active and without a caption.
        const int schemas[] = {5, 3, 6};
        const int forms[] = {55, 52, 57};
        for (int i = 0; i < 3; ++i, ++version) {
            insertOrKeep_v48(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (%1, %2, %3)")
                             .arg(version)
                             .arg(desc)
                             .arg(schemas[i]));
            insertOrKeep_v48(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, doc_version_id) "
                                        "values (%1, %2, 'Y', %3)")
                             .arg(desc)
                             .arg(forms[i])
                             .arg(version));
        }
    }

    // The old descriptors are switched off by order type, the new ones on by number. With this
    // order a descriptor that fits both conditions ends up active; the other way round it would be
    // switched off.
    ExecuteStatement(QStringLiteral("update order_descriptors set isactive = %1 where order_type_id in ('4RESTR01', '4RESTR02', "
                                    "'5RESTR03', '5RESTR04', '5RESTR05', '5RESTR06', '5RESTR09')")
                         .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false)));
    ExecuteStatement(QStringLiteral("update order_descriptors set isactive = %1 where order_desc_id between 139 and 145")
                         .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), true)));
    ExecuteStatement(QStringLiteral("update xml_templates set xml_version = '1.2-' where xml_template_id in "
                                    "(select xml_template_id from order_descriptors where order_desc_id between 139 and 145)"));
    AddColumn(QStringLiteral("persons"), QStringLiteral("version varchar(6) null"));
}

void ordersCategoryAndReportsView()
{
    auto category = TDocCategory::CreateDocCategory();
    // The query is replaced inside the callback, on the category found under this parent. The
    // parent matters because depositoryCategories creates another category with the same caption.
    category->EditIfFound(QString::fromUtf8("Поручения"), QString::fromUtf8("Документооборот с КВБ"), [&] {
        // The request view is joined from the left, so an order without a request stays in the
        // list with a null info_text.
        category->UpdateSQLStr(QStringLiteral(
            "SELECT oc.order_type_id, oc.ORDER_NAME, d.Doc_Date, d.DOC_NUM, d.doc_status, ds.description AS doc_status_desc, "
            "d.DOC_ID, dks.description AS keep_status_desc, false AS is_selected, oreq.info_text, o.reg_n, o.reg_dt, "
            "o.depo_acc_code, o.section_code, o.depz_with, o.contragent, o.sec_code_count, o.secur_name, o.base, "
            "o.detalisation FROM ((order_codes AS oc INNER JOIN order_descriptors AS od ON oc.order_type_id = "
            "od.order_type_id) INNER JOIN ((doc_status AS ds INNER JOIN (doc_keep_status AS dks INNER JOIN documents AS d "
            "ON dks.keep_status = d.keep_status) ON ds.doc_status = d.doc_status) INNER JOIN orders AS o ON d.DOC_ID = "
            "o.DOC_ID) ON od.order_desc_id = o.order_desc_id) LEFT JOIN v_order_request oreq ON d.DOC_ID = oreq.doc_id "
            "WHERE d.keep_status='WORK' AND d.Doc_Type='ORDER'"));
    });
    // The archive is joined from the left: a report whose file is not archived appears with a null
    // file_body_arh. The other joins are inner, so a report without a file is missing, and one
    // with two files gives two rows.
    ExecuteIfNotExists(QStringLiteral(
        "Create view v_reports as select r.*, f.file_name, f.archived, f.file_body, fa.file_body as file_body_arh from "
        "(((documents d inner join reports r on d.doc_id = r.doc_id) inner join doc_file df on d.doc_id=df.doc_id) inner "
        "join files f on df.file_id = f.file_id) left outer join files_arh fa on f.file_id = fa.file_id"));
}

// --- the exchange with the other depository --------------------------------

QString transitListSql_v48(const QString& orderTypes, bool withFormCode)
{
    // The form code is taken from the administrative order and, where that gives null, from the
    // inventory order. Both tables are joined from the left, so a document found in neither stays
    // in the list with a null code. The alias di exists in the query only when withFormCode is
    // set.
    const QString formCode = withFormCode ? QStringLiteral(", case when da.form_code is null then di.form_code else "
                                                           "da.form_code end as form_code")
                                          : QString();
    const QString joins = withFormCode ? QStringLiteral(" left outer join depo_order_adm as da on t.tranzit_doc_id = "
                                                        "da.tranzit_doc_id left outer join depo_order_inv as di on "
                                                        "t.tranzit_doc_id = di.tranzit_doc_id")
                                       : QString();
    // The order types are pasted into the "in" list as they come, so the caller passes a non-empty
    // list of quoted codes separated by commas. The aliases d, t, od and oc are also used by
    // addStandardColumnsAndFilters and cannot be renamed here alone.
    return QStringLiteral("select d.doc_id, d.doc_date, d.doc_status, d.doc_num, t.RECIPIENT_DELIV_TIME, ds.description, "
                          "od.order_type_id, oc.order_name, t.contragent_code") +
           formCode +
           QStringLiteral(" from (((documents as d inner join tranzit_docs as t on d.doc_id=t.doc_id) inner join "
                          "order_descriptors as od on t.order_desc_id=od.order_desc_id) inner join doc_status as ds on "
                          "d.doc_status=ds.doc_status) inner join order_codes as oc on od.order_type_id=oc.order_type_id") +
           joins +
           QStringLiteral(" where d.doc_type='TRANZIT' and t.is_current = 'Y' and "
                          "od.order_type_id in (") +
           orderTypes + QStringLiteral(")");
}

// Each row holds the field of the result, its caption and the expression in the query behind it.
// The two need not be the same: the column description shows the text from doc_status, but its
// expression is the code d.doc_status. The expressions rely on the aliases of transitListSql_v48,
// so this fits categories built on that query.
void addStandardColumnsAndFilters(TDocCategory& category)
{
    const char* const columns[][3] = {
        {"contragent_code", "Контрагент", "t.contragent_code"},
        {"description", "Состояние документа", "d.doc_status"},
        {"doc_date", "Дата регистрации", "d.doc_date"},
        {"doc_num", "№ документа", "d.doc_num"},
        {"order_name", "Название типа документа", "oc.order_name"},
        {"order_type_id", "Тип документа", "od.order_type_id"},
        {"recipient_deliv_time", "Время доставки", "t.recipient_deliv_time"},
    };
    for (const auto& c : columns)
        category.AddColumn(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), QString::fromUtf8(c[2]), 0);
    category.SetFilter(QStringLiteral("Date"));
    category.SetFilter(QStringLiteral("status"));
}

// Deletes the category the editor has found together with what hangs under
// it, so that no child is left pointing at a parent that is gone.
void deleteFoundCategory(TDocCategory& category)
{
    // The id is that of the category the editor holds at the moment, so the call must directly
    // follow a FindCategory that returned true.
    DeleteCaptionCategoryById(category.DocCategoryID());
}

// Builds a branch with one list of all exchange documents and two lists below it, orders and
// reports. An existing branch is deleted and created anew rather than edited, so a repeated run
// brings the current queries and leaves no duplicates. The parent is created before its children,
// which name it as their parent.
void depositoryCategories()
{
    const QString root = QString::fromUtf8("Документооборот с участниками ЭДО КВБ");
    const QString exchange = QString::fromUtf8("Документооборот с депозитариями");
    auto category = TDocCategory::CreateDocCategory();
    // The branch is looked for twice, without a parent and under its proper one, so that a copy in
    // either place is removed.
    if (category->FindCategory(exchange, QString()))
        deleteFoundCategory(*category);
    if (category->FindCategory(exchange, root))
        deleteFoundCategory(*category);
    // The ten codes are split below: 01 to 04 go to the orders, 05 to 10 to the reports. A new
    // type has to be added both here and to one of the two.
    const QString all = QStringLiteral("'3FMQ01', '3FMQ02', '3FMQ03', '3FMQ04', '3FMQ05', '3FMQ06', '3FMQ07', '3FMQ08', "
                                       "'3FMQ09', '3FMQ10'");
    category->EditCreated(exchange, root, transitListSql_v48(all, false), QStringLiteral("TRANZIT"), 130,
                          [&] { addStandardColumnsAndFilters(*category); });

    // The parent must be given: a category with the same caption belongs to the branch that
    // ordersCategoryAndReportsView edits, and that one must not be deleted.
    if (category->FindCategory(QString::fromUtf8("Поручения"), exchange))
        deleteFoundCategory(*category);
    category->EditCreated(QString::fromUtf8("Поручения"), exchange,
                          transitListSql_v48(QStringLiteral("'3FMQ01', '3FMQ02', '3FMQ03', '3FMQ04'"), true),
                          QStringLiteral("TRANZIT"), 10, [&] {
                              // Needs the query with the form code, since the expression uses the
                              // alias di. The report list below is built without it and so does
                              // not get this column or the fcode filter.
                              category->AddColumn(QStringLiteral("form_code"), QString::fromUtf8("Код формы"),
                                                  QStringLiteral("di.form_code"), 0);
                              category->SetFilter(QStringLiteral("fcode"));
                              addStandardColumnsAndFilters(*category);
                          });

    if (category->FindCategory(QString::fromUtf8("Отчеты"), exchange))
        deleteFoundCategory(*category);
    category->EditCreated(QString::fromUtf8("Отчеты"), exchange,
                          transitListSql_v48(QStringLiteral("'3FMQ05', '3FMQ06', '3FMQ07', '3FMQ08', '3FMQ09', '3FMQ10'"), false),
                          QStringLiteral("TRANZIT"), 20, [&] { addStandardColumnsAndFilters(*category); });
}

// Loads a resource of the module into its row. The row must be there even
// while the resource is only a placeholder, so a lost row is never passed over.
void loadModuleResource(const QString& name, const QString& table, const QString& blobField, const QString& keyField,
                        int key)
{
    // OpenQuery hands out a reference, so the answer is copied into found and the query closed
    // before the row is judged; the exception then leaves no open query behind.
    QSqlQuery& q = OpenQuery(QStringLiteral("select 1 from %1 where %2 = %3").arg(table, keyField).arg(key));
    const bool found = q.next();
    CloseQuery();
    if (!found)
        throw Exception(QStringLiteral("Не найдена запись для вставки ресурса <%1>").arg(name));
    // The name is given without its folder, which is added here. The row is looked up by the same
    // key column and number as in the check above.
    LoadStepResourceToBlob(QStringLiteral("steps/v48/") + name, table, blobField, keyField, key);
}

// One order type of the exchange with everything that is registered for it. The templateName is
// also the key by which the id of the XML template is found again, so it must be unique in the
// table. A null bodyTable means that the descriptor is written without a body table.
struct FmqDescriptor {
    int id;
    const char* orderType;
    const char* name;
    const char* templateName;
    const char* bodyTable;
};

// The first four, 301 to 304, are the orders and have a body table; 305 to 310 are reports and
// have none. Code below relies on these numbers: the limit 304 for the template text, the range
// 301 to 310 for the print links, and the list of editor pages.
const FmqDescriptor kFmqDescriptors[] = {
    {301, "3FMQ01", "Поручение на административную операцию", "MODIFICATION_CLIENT_OR_ACCOUNT_DTLS_DEPO", "depo_order_adm"},
    {302, "3FMQ02", "Поручение на информационную операцию", "REQUEST_FOR_STATEMENT_DEPO", "depo_order_adm"},
    {303, "3FMQ03", "Распоряжение на снятие ц/б", "INSTRUCTION_TO_DELIVER_DEPO", "depo_order_inv"},
    {304, "3FMQ04", "Распоряжение на приём ц/б", "INSTRUCTION_TO_RECEIVE_DEPO", "depo_order_inv"},
    {305, "3FMQ05", "Уведомление о регистрации поручения", "SETTLEMENT_STATUS_ADVICE_DEPO", nullptr},
    {306, "3FMQ06", "Отказ в исполнении поручения", "STATEMENT_OF_REJECTED_TRANSACTION_DEPO", nullptr},
    {307, "3FMQ07", "Отчет об исполнении инвентарной операции", "STATEMENT_OF_CONFIRMED_TRANSACTION_DEPO", nullptr},
    {308, "3FMQ08", "Выписка/справка о состоянии счета/раздела счета", "STATEMENT_OF_HOLDINGS_DEPO", nullptr},
    {309, "3FMQ09", "Выписка из журнала поручений со счета депо", "STATEMENT_OF_TRANSACTIONS_DEPO", nullptr},
    {310, "3FMQ10", "Выписка по группе счетов депо", "STATEMENT_OF_ACCOUNTS_HOLDINGS_DEPO", nullptr},
};

// Registers the exchange from the bottom up: order codes, schema, templates and print forms come
// first, and then the descriptors that refer to them by number. The links to print forms and
// editor pages follow last because they name the descriptors.
void fmqRegistration()
{
    insertOrKeep_v48(QStringLiteral("insert into doc_status (doc_status, description, filtered) values ('CANCELED', %1, 1)")
                     .arg(StepLiteral("Аннулировано")));
    for (const FmqDescriptor& d : kFmqDescriptors)
        insertOrKeep_v48(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, "
                                    "hde_max_period, in_use) values (%1, %2, 0, 'TRANZIT', 0, 0, 'N')")
                         .arg(StepLiteral(d.orderType), StepLiteral(d.name)));
    depositoryCategories();

    // The row is inserted before its content is loaded, because loadModuleResource fills an
    // existing row and throws if there is none.
    insertOrKeep_v48(QStringLiteral("insert into XML_Schemas (xml_schema_id, description, schema_type, version) values "
                                "(4, 'FMQXSD_v1_0', 'FMQ', '1.0')"));
    loadModuleResource(QStringLiteral("FMQXSD_v1_0"), QStringLiteral("XML_Schemas"), QStringLiteral("XML_Schema"),
                       QStringLiteral("xml_schema_id"), 4);

    std::map<QString, int> templateIds;
    for (const FmqDescriptor& d : kFmqDescriptors) {
        // The four orders get the text doc_unloader as their template, the six reports a null.
        const bool unloader = d.id <= 304;
        insertOrKeep_v48(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, sql_id, "
                                    "xml_version) values (%1, %2, 1, null, '1.2')")
                         .arg(StepLiteral(d.templateName), unloader ? QStringLiteral("'doc_unloader'") : QStringLiteral("null")));
    }
    // Every template's first id in one query, each looked up by its name as alone.
    QStringList lookups;
    // Each part of the query carries its own position in kFmqDescriptors, as the rows of a union
    // have no promised order. lookups.size() is read before the part is appended, so the second
    // descriptor yields "select 1, (...)". The inner select gives null when no template is found,
    // and so there is still one row for each descriptor.
    for (const FmqDescriptor& d : kFmqDescriptors)
        lookups << QStringLiteral("select %1, (select xml_template_id from XML_Templates where xml_template_name = %2 "
                                  "order by xml_template_id limit 1)")
                       .arg(lookups.size())
                       .arg(StepLiteral(d.templateName));
    QSqlQuery& q = OpenQuery(lookups.join(QStringLiteral(" union all ")));
    // The position leads back to the template name. A template that was not found is stored as -1,
    // so every name has an entry when the descriptors are written; a missing one would silently be
    // read from the map as 0.
    while (q.next())
        templateIds[QString::fromLatin1(kFmqDescriptors[q.value(0).toInt()].templateName)] =
            q.isNull(1) ? -1 : q.value(1).toInt();
    CloseQuery();

    for (int form : {3000, 3001})
        insertOrKeep_v48(QStringLiteral("insert into rpt_templates (print_form_id) values (%1)").arg(form));
    const std::pair<int, const char*> forms[] = {{3000, "FMQXSL"}, {3001, "FMQXML"}};
    // The two forms have a template of their own but share the style sheet FMQCSS, which is stored
    // once in each row.
    for (const auto& [form, resource] : forms) {
        loadModuleResource(QString::fromLatin1(resource), QStringLiteral("rpt_templates"), QStringLiteral("rpt_template"),
                           QStringLiteral("print_form_id"), form);
        loadModuleResource(QStringLiteral("FMQCSS"), QStringLiteral("rpt_templates"), QStringLiteral("css_template"),
                           QStringLiteral("print_form_id"), form);
    }

    const QString active = FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), true);
    // All ten share schema 4 and print form 3000 and differ in type, template id and body table.
    // The table is written as plain text, so it need not exist yet; the module scripts run after
    // this function.
    for (const FmqDescriptor& d : kFmqDescriptors)
        insertOrKeep_v48(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, print_form_id, "
                                    "editor_version, isactive, xml_schema_id, xml_template_id, body_table) values "
                                    "(%1, %2, -1, 3000, 1, %3, 4, %4, %5)")
                         .arg(d.id)
                         .arg(StepLiteral(d.orderType), active)
                         .arg(templateIds[QString::fromLatin1(d.templateName)])
                         .arg(d.bodyTable ? StepLiteral(d.bodyTable) : QStringLiteral("null")));

    // As with the registrar documents, old links are removed because the inserts would keep them.
    // Each descriptor then gets form 3000 as active and 3001 as inactive, both without a document
    // version.
    ExecuteStatement(QStringLiteral("delete from rpt_rel_od where order_desc_id between 301 and 310"));
    for (const FmqDescriptor& d : kFmqDescriptors) {
        insertOrKeep_v48(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, caption) values "
                                    "(%1, 3000, 'Y', %2)")
                         .arg(d.id)
                         .arg(StepLiteral("Печатная форма в редакции ФМК")));
        insertOrKeep_v48(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, caption) values "
                                    "(%1, 3001, 'N', %2)")
                         .arg(d.id)
                         .arg(StepLiteral("Печатная форма в XML виде")));
    }
    // Only the four orders have editor pages: page 0 is the shared fmq_stnd, page 1 the one named
    // here.
    const std::pair<int, const char*> pages[] = {{301, "FMQ_OrderAdm"}, {302, "FMQ_OrderInfo"}, {303, "FMQ_OrderInvDeliver"},
                                                 {304, "FMQ_OrderInvRecv"}};
    for (const auto& [desc, uid] : pages) {
        insertOrKeep_v48(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (%1, 'fmq_stnd', 0)")
                         .arg(desc));
        insertOrKeep_v48(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (%1, %2, 1)")
                         .arg(desc)
                         .arg(StepLiteral(uid)));
    }
}

// A script of the module: statements end at ";"; the leading lines of a piece
// that are empty or hold "--" are not part of it.
void runModuleScript(const QString& resource)
{
    // The split knows nothing of quotes or comments, so a script must not hold a semicolon inside
    // a literal or a comment.
    const QStringList pieces = LoadScriptResource(resource).split(QLatin1Char(';'));
    for (const QString& piece : pieces) {
        QStringList lines = piece.split(QLatin1Char('\n'));
        // Any leading line that holds "--" is dropped whole, even if SQL stands before the dashes,
        // so a statement must not begin on such a line. A remark behind a semicolon becomes the
        // first line of the next piece and is dropped too. Comment lines further down stay in the
        // statement.
        while (!lines.isEmpty() && (lines.first().trimmed().isEmpty() || lines.first().contains(QLatin1String("--"))))
            lines.removeFirst();
        const QString statement = lines.join(QLatin1Char('\n')).trimmed();
        // The rest after the last semicolon is usually blank and must not be sent to the database.
        if (!statement.isEmpty())
            ExecuteStatement(statement);
    }
}

// Makes the column of the order table the given type in place, keeping what
// it holds; a column missing is added.
void ensureColumnType(const QString& table, const QString& column, const QString& type, bool needed)
{
    // The flag needed is worked out by the caller and matters only for a column that exists; a
    // missing one is added in any case.
    if (!ColumnExists(table, column))
        AddColumn(table, column + QLatin1Char(' ') + type);
    else if (needed)
        RetypeColumn(table, column, type);
}

// Brings the tables to their final form after the scripts, whether these ran through or stopped
// early. Since it can meet both fresh and already corrected tables, it looks at many columns
// before it changes them.
void fmqSchemaCorrections()
{
    ChangeNVarCharColumnLength(QStringLiteral("depo_order_adm"), QStringLiteral("section_type_code"), 5, false);
    ChangeNVarCharColumnLength(QStringLiteral("depo_order_adm"), QStringLiteral("section_type_name"), 68, false);
    ExecuteStatement(QStringLiteral("update distribution_centers set person_code = 'QX0006100000' where distribution_center = 'FMQ'"));
    AddColumn(QStringLiteral("s_update_log"), QStringLiteral("dc varchar(3) default 'KVB'"));
    AddColumn(QStringLiteral("depo_order_inv"), QStringLiteral("settlement_system_method char(3) null"));
    // The security code and the quantity come from the script as integers;
    // they become a 16-character code and a double in place, so that a
    // repeated run keeps what the orders hold.
    for (const char* table : {"depo_order_inv", "depo_order_adm"}) {
        const QString t = QString::fromLatin1(table);
        // The order of the tests matters: type and size are asked only if the column exists. An
        // integer column differs in type and is converted; a text column of 16 characters passes
        // all three tests and is left alone.
        const bool code = !ColumnExists(t, QStringLiteral("proprietary_security_code")) ||
                          GetColumnDataType(t, QStringLiteral("proprietary_security_code")) != cdtString ||
                          GetColumnSize(t, QStringLiteral("proprietary_security_code")) != 16;
        ensureColumnType(t, QStringLiteral("proprietary_security_code"), QStringLiteral("char(16)"), code);
    }
    // The centre of contragents lived only between the two keys the module
    // tried; its key stays the person code.
    RunGuarded([] { DropColumn(QStringLiteral("contragents"), QStringLiteral("dc")); });
    for (const char* table : {"depo_order_inv", "depo_order_adm"}) {
        const QString t = QString::fromLatin1(table);
        // True for an existing integer column alone. Once the column is a double, a repeated run
        // finds nothing to do.
        const bool integer = ColumnExists(t, QStringLiteral("quantity")) && IsIntegerColumn(t, QStringLiteral("quantity"));
        ensureColumnType(t, QStringLiteral("quantity"), QStringLiteral("double precision"), integer);
    }
    if (ColumnExists(QStringLiteral("securities"), QStringLiteral("security_type")))
        RetypeColumn(QStringLiteral("securities"), QStringLiteral("security_type"), QStringLiteral("varchar(64)"));
    else
        AddColumn(QStringLiteral("securities"), QStringLiteral("security_type varchar(64)"));

    // The missing security_id shows that the key has not been changed yet. The old primary key is
    // dropped first, as a table can have just one. After that the new number identifies a
    // security, and idx_securities keeps centre, code and registration number unique together.
    if (!ColumnExists(QStringLiteral("securities"), QStringLiteral("security_id"))) {
        ExecuteStatement(QStringLiteral("alter table securities drop constraint securities$PrimaryKey"));
        AddColumn(QStringLiteral("securities"), QStringLiteral("security_id integer generated by default as identity"));
        ExecuteStatement(QStringLiteral("alter table securities add constraint securities$PrimaryKey primary key (security_id)"));
        ExecuteStatement(QStringLiteral("alter table securities add constraint idx_securities unique (dc, SECURITY_C, STATE_REGI)"));
    }
    // STATE_REGI is part of idx_securities, so the constraint is taken off while the column
    // changes and put back afterwards. The constraint must exist at this point; on a first run the
    // block above has just created it.
    if (GetColumnSize(QStringLiteral("securities"), QStringLiteral("STATE_REGI")) != 32) {
        ExecuteStatement(QStringLiteral("alter table securities drop constraint idx_securities"));
        ChangeNVarCharColumnLength(QStringLiteral("securities"), QStringLiteral("STATE_REGI"), 32, true);
        ExecuteStatement(QStringLiteral("alter table securities add constraint idx_securities unique (dc, SECURITY_C, STATE_REGI)"));
    }
    // Existing persons are assigned to KVB once, when the column is added; later runs skip this,
    // so persons of another centre keep theirs. The unique key then covers centre and person code,
    // so the same code may occur in both centres. The rows are filled before that key is added.
    if (!ColumnExists(QStringLiteral("persons"), QStringLiteral("dc"))) {
        AddColumn(QStringLiteral("persons"), QStringLiteral("dc char(3)"));
        ExecuteStatement(QStringLiteral("update persons set dc = 'KVB'"));
        ExecuteTolerant(QStringLiteral("alter table persons drop constraint person_code"));
        ExecuteTolerant(QStringLiteral("alter table persons add constraint idx_person_code_dc unique (dc, person_code)"));
    }
    for (const char* table : {"persons", "accounts"})
        insertOrKeep_v48(QStringLiteral("insert into distr_center_tables (dc, table_name, self_record) values ('FMQ', '%1', 'Y')")
                         .arg(QLatin1String(table)));
    // The person code of party details is added once and then kept.
    if (!ColumnExists(QStringLiteral("depo_party_dtls"), QStringLiteral("person_code")))
        AddColumn(QStringLiteral("depo_party_dtls"), QStringLiteral("person_code varchar(12)"));
    RunGuarded([] {
        ExecuteStatement(QStringLiteral("alter table depo_order_adm drop constraint depo_order_adm_fk_initiating_party_role"));
        ExecuteStatement(QStringLiteral("alter table depo_order_inv drop constraint depo_order_inv_fk_initiating_party_role"));
    });

    // Each row is code, name and type of a settlement place of the centre FMQ. Places that exist
    // keep their stored name and type.
    const char* const places[][3] = {
        {"RDK", "ЗАО «Расчетно-депозитарная компания» (РДК)", "DEPO"},
        {"DRAGA", "ЗАО «СР-ДРАГа»", "REGI"},
        {"VEXH", "ЗАО «Хавтен»", "DEPO"},
        {"VEXHS", "ЗАО «Хавтен»  (хранилище)", "SAFE"},
    };
    for (const auto& p : places)
        insertOrKeep_v48(QStringLiteral("insert into dl_settlement_places (dc, settlement_place_code, name, settlement_place_type, "
                                    "town) values ('FMQ', %1, %2, %3, '')")
                         .arg(StepLiteral(p[0]), StepLiteral(p[1]), StepLiteral(p[2])));
    const char* const branches[][2] = {{"883", "ЗАО Хавтен (депозитарный центр)"}, {"835", "филиал 835 РД ФМК"}};
    for (const auto& b : branches)
        insertOrKeep_v48(QStringLiteral("insert into dl_branches (dc, branch_code, name, type, town) values ('FMQ', %1, %2, '', '')")
                         .arg(StepLiteral(b[0]), StepLiteral(b[1])));
    ExecuteStatement(QStringLiteral("update depo_settlement_transaction_type set description = %1 where code = 'SECA'")
                         .arg(StepLiteral("Открытие раздела счета депо")));
}

void depositoryExchangeModule()
{
    LogLine(QString::fromUtf8("Модуль \"Документооборот депозитариев\""));
    // Stands before the try block, so a failure here, such as a missing row for a resource, is not
    // taken for a stopped script and ends the function.
    fmqRegistration();
    // The first statement that fails ends both scripts: on a database that
    // has the module already, nothing of them runs again.
    const TExactStatements exact;
    try {
        runModuleScript(QStringLiteral("steps/v48/FMQSQL_ALTER.sql"));
        runModuleScript(QStringLiteral("steps/v48/FMQSQL_TABLE.sql"));
    } catch (const Exception& e) {
        // The failure is logged and not passed on, so the step continues with the corrections.
        // Statements that ran before the failing one are not undone here.
        LogLine(QStringLiteral("Скрипты модуля остановлены: %1").arg(e.message()));
    }
    // Runs outside the try block, so an exception from it leaves the function. The object exact
    // lives until the function returns and thus covers these corrections as well as the scripts.
    fmqSchemaCorrections();
}

} // namespace

ZELT_VERSION_STEP(48)
{
    SetSchemaVersion(QStringLiteral("48"), true);
    CreateXmlPathRelFieldTable();
    // Creates the version table, the schema kinds and schemas 5 and 6, on which the next call
    // depends.
    documentVersionTables();
    registrarDocumentVersions();
    ordersCategoryAndReportsView();
    InstallOwnerListModule();
    FillOrder62XmlPathMapping();
    // Must follow documentVersionTables: it inserts schema 4 with the kind FMQ, which needs the
    // column schema_type and the row of that kind.
    depositoryExchangeModule();
}

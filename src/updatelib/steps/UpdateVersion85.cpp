// Version 85: names of the transit document categories, pages per document
// version, the registrar format for collective investments (XML schema 8) with
// the party tables of its pages, and the bank edition's depository format RDC.
//
// The step commits part-way: after the orphaned category links go, after the
// category names, around the removal of an older page-version column, and
// after the collective-investment format. A failure rolls back only the work
// since the last commit and leaves the version at 84; every part may run
// again. The version row is written at the very end.
#include "updatelib/VersionStep.h"

#include "CatalogCategorySql.h"
#include "StepResourceBlobs.h"
#include "StepSupport.h"
#include "ViewRebuild.h"
#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace {

// The update half is passed empty, so a row that is already there is not given new values from
// here. Unlike the helper of version 80, it takes finished SQL, with literals already quoted by
// the caller.
void insertOrKeep_v85(const QString& sql)
{
    ExecuteInsertOrUpdate(sql, QString());
}

// Expects an open transaction and leaves a new one open, so callers can go on issuing statements.
// Whatever ran before the call can no longer be rolled back by a later failure.
void newTransaction()
{
    CommitUpdateTransaction();
    BeginUpdateTransaction();
}

QString lit_v85(const char* text)
{
    return StepLiteral(text);
}

// The link is written as active. The document version and the print form must have their rows by
// now, so the calls follow those inserts.
void addRelation_v85(int desc, int form, int docVersion)
{
    insertOrKeep_v85(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, doc_version_id) "
                                "values(%1, %2, 'Y', %3)")
                     .arg(desc)
                     .arg(form)
                     .arg(docVersion));
}

// An update matched on descriptor and form, so addRelation_v85 has to come first. The version is
// not part of the match: links of the same pair under another version would be renamed as well.
void setCaption_v85(int desc, int form, const char* caption)
{
    ExecuteStatement(QStringLiteral("update rpt_rel_od set caption = %1 where order_desc_id=%2 and print_form_id=%3")
                         .arg(lit_v85(caption))
                         .arg(desc)
                         .arg(form));
}

// A category link whose order type is not registered would break the key to
// order_codes: it is skipped, as the orphans were deleted.
void linkCategory(const char* category, const char* orderType)
{
    // The select gives no row when the order type is missing, so the insert adds nothing and
    // raises no error. The category itself must already stand in dtc_desc, since fk_dtc_desc_dtc
    // refers to it.
    insertOrKeep_v85(QStringLiteral("insert into doc_type_categories (doc_tc_id, order_type_id) select %1, order_type_id "
                                "from order_codes where order_type_id = %2")
                     .arg(lit_v85(category), lit_v85(orderType)));
}

// Puts the category links in order before it constrains them: orphans go first, then the name
// table is made and filled, then the foreign keys are added, and the names and new links come
// last.
void transitCategories()
{
    // Links to unknown order types would make the foreign key to order_codes fail when it is added
    // below.
    ExecuteStatement(QStringLiteral(
        "delete from doc_type_categories where order_type_id not in (select order_type_id from order_codes)"));
    newTransaction();
    // The test guards the filling and both foreign keys as well as the table. Where dtc_desc is
    // already there, the function goes straight to the names and links.
    if (!TableExists(QStringLiteral("dtc_desc"))) {
        ExecuteIfNotExists(QStringLiteral("CREATE TABLE dtc_desc (doc_tc_id citext NOT NULL, name varchar(255) NOT NULL, "
                                          "CONSTRAINT pk_dtc_desc PRIMARY KEY (doc_tc_id))"));
        // Each category in use gets a row whose name is, for now, its own code. This gives the
        // foreign key from doc_type_categories a parent for each link. Null codes are left out
        // because doc_tc_id is the primary key.
        ExecuteStatement(QStringLiteral("insert into dtc_desc (doc_tc_id, name) select distinct c.doc_tc_id, c.doc_tc_id as "
                                        "name from doc_type_categories c where c.doc_tc_id is not null and not exists("
                                        "select * from dtc_desc d where d.doc_tc_id = c.doc_tc_id)"));
        ExecuteIfNotExists(QStringLiteral("alter table doc_type_categories add constraint fk_dtc_order_codes foreign key "
                                          "(order_type_id) references order_codes (order_type_id)"));
        ExecuteIfNotExists(QStringLiteral("alter table doc_type_categories add constraint fk_dtc_desc_dtc foreign key "
                                          "(doc_tc_id) references dtc_desc (doc_tc_id)"));
    }
    // Replaces the code that the filling above put in as a name. It stands outside the table test,
    // so it also runs where dtc_desc was made earlier.
    ExecuteStatement(QStringLiteral("update dtc_desc set name = %1 where doc_tc_id = 'AGR'").arg(lit_v85("Договора купли/продажи")));
    ExecuteStatement(QStringLiteral("update dtc_desc set name = %1 where doc_tc_id = 'POG'")
                         .arg(lit_v85("Документы ПАРТАД для взаимодействия с регистратором")));
    for (const char* type : {"2SELL_CU", "2SELL4CU"})
        linkCategory("AGR", type);
    for (const char* type : {"4RESTR08", "5RESTR07", "5RESTR09"})
        linkCategory("POG", type);
}

// Gives every document version that has no page of its own a copy of the
// pages that serve all versions of its descriptor. A version that has its own
// set (the collective-investment versions 34 and 35) keeps just that set, and
// the copy also runs once the versions of this step exist, so that a second
// run finds nothing left to copy.
void copyCommonPagesToVersions()
{
    // The test for existing pages looks at the table as it was before the statement, so a version
    // without pages receives the whole common set and not just its first page. With common pages 0
    // and 1 and versions 26 and 34, where 34 has its own rows, two rows are added for 26 and none
    // for 34. The rows under -1 stay in place for versions added later.
    ExecuteStatement(QStringLiteral(
        "insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
        "select ov.order_desc_id, ov.editor_uid, ov.page_number, dv.doc_version_id "
        "from ((order_views ov inner join order_descriptors od on od.order_desc_id = ov.order_desc_id) "
        "inner join doc_versions dv on dv.order_desc_id = od.order_desc_id) "
        "where ov.doc_version_id = -1 and not exists(select * from order_views src where src.order_desc_id = "
        "ov.order_desc_id and src.doc_version_id = dv.doc_version_id) "
        "order by ov.order_desc_id, ov.editor_uid, ov.page_number, dv.doc_version_id"));
}

// The foreign key, under either of its names, is what marks the older column. The column that
// pageVersions adds has no such key, so a second run answers false and its page rows are not
// deleted.
bool hasOldVersionKey()
{
    if (!ColumnExists(QStringLiteral("order_views"), QStringLiteral("doc_version_id")))
        return false;
    return ConstraintExists(QStringLiteral("order_views"), QStringLiteral("fk_order_views_doc_versions")) ||
           ConstraintExists(QStringLiteral("order_views"), QStringLiteral("order_views_doc_versions"));
}

// Brings order_views to one row per descriptor, editor and document version, where version -1
// means a page common to all versions. An older column of the same name is removed first. The
// schema type columns added here are needed later by the views and inserts of
// collectiveInvestments.
void pageVersions()
{
    if (hasOldVersionKey()) {
        // Once the column is dropped, a row for one version could not be told from a common page,
        // so these rows go first. Rows with null or -1 remain and become the common pages.
        ExecuteStatement(QStringLiteral("delete from order_views where doc_version_id is not null and doc_version_id <> -1"));
        newTransaction();
        // The index is made again below with "if not exists", which looks at the name alone. An
        // old index left under this name would stand in for the new one.
        if (IndexExists(QStringLiteral("order_views"), QStringLiteral("ux_order_views")))
            ExecuteStatement(QStringLiteral("drop index ux_order_views"));
        // hasOldVersionKey has found at least one of the two names, so when the first is absent
        // the second can be dropped without another test.
        if (ConstraintExists(QStringLiteral("order_views"), QStringLiteral("fk_order_views_doc_versions")))
            ExecuteStatement(QStringLiteral("alter table order_views drop constraint fk_order_views_doc_versions"));
        else
            ExecuteStatement(QStringLiteral("alter table order_views drop constraint order_views_doc_versions"));
        ExecuteStatement(QStringLiteral("alter table order_views drop column doc_version_id"));
        // With the removal committed, a later failure does not bring the old column back. The next
        // run finds no such column and goes straight on to adding the new one.
        newTransaction();
    }
    // From here on a schema needs its type in xml_schema_types first, which fixes the order of the
    // PARTAD_RCI inserts in collectiveInvestments. Adding the key fails if a present schema names
    // an unknown type.
    if (!ConstraintExists(QStringLiteral("XML_Schemas"), QStringLiteral("fk_xml_schemas_xml_schema_types")))
        ExecuteStatement(QStringLiteral("alter table XML_Schemas add constraint fk_xml_schemas_xml_schema_types foreign key "
                                        "(schema_type) references xml_schema_types (schema_type)"));
    AddNVarCharColumn(QStringLiteral("xml_schema_types"), QStringLiteral("dict_desc"), 255);
    // Dictionary rows that are already there take PARTAD by default, so v_partad_dicts, which
    // filters on that type, goes on showing them. The type PARTAD itself must have its row for the
    // reference to hold.
    AddColumn(QStringLiteral("partad_dicts"),
              QStringLiteral("schema_type varchar(12) not null default 'PARTAD' constraint fk_partad_dicts_xml_schema_types "
                             "references xml_schema_types (schema_type)"));
    // The same page is about to be stored once per version, so uniqueness passes from this key to
    // ux_order_views, which includes the version.
    if (ConstraintExists(QStringLiteral("order_views"), QStringLiteral("order_views$PrimaryKey")))
        ExecuteStatement(QStringLiteral("alter table order_views drop constraint order_views$PrimaryKey"));
    // The default turns each existing row into a common page.
    AddColumn(QStringLiteral("order_views"), QStringLiteral("doc_version_id integer not null default -1"));
    // Covers a column that was already there and allowed nulls. A null would not match the -1 test
    // in the copy, and the unique index would not treat two nulls as equal.
    ExecuteStatement(QStringLiteral("update order_views set doc_version_id = -1 where doc_version_id is null"));

    // One row per page and version: a page listed several times keeps its
    // highest page number.
    ExecuteStatement(QStringLiteral(
        "with dup as (select order_desc_id, editor_uid, doc_version_id, max(page_number) as page_number from order_views "
        "group by order_desc_id, editor_uid, doc_version_id having count(*) > 1), "
        "gone as (delete from order_views o using dup where o.order_desc_id = dup.order_desc_id and "
        "o.editor_uid = dup.editor_uid and o.doc_version_id = dup.doc_version_id) "
        "insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
        "select order_desc_id, editor_uid, page_number, doc_version_id from dup"));
    // Can be built only after the duplicates above are merged. The page number is not part of it,
    // so an editor has one place per descriptor and version. On a later run the index already
    // rules out duplicates, and the merge finds nothing to do.
    ExecuteStatement(QStringLiteral(
        "create unique index if not exists ux_order_views on order_views (order_desc_id, editor_uid, doc_version_id)"));
    // Serves the versions that earlier steps have made. Those of the collective-investment format
    // do not exist yet on a first run and are handled by the second call, at the end of
    // collectiveInvestments.
    copyCommonPagesToVersions();
}

// The ids are plain integers with no default or sequence, so the database does not number the rows
// itself. Counters with the names of these id columns are set up in collectiveInvestments.
void createPartyTables()
{
    // Has to be the first table, since pg_id, pg_address, pg_contact and pg_account refer to it by
    // foreign key.
    ExecuteIfNotExists(QStringLiteral("create table pg_block_type (block_type_code varchar(5) not null, "
                                      "full_path varchar(4000), comment varchar(255), "
                                      "constraint pk_pg_block_type primary key (block_type_code))"));
    ExecuteIfNotExists(QStringLiteral(
        "create table pg_id (pg_id_id integer not null, tranzit_doc_id integer, ref_id integer, block_type_code varchar(5), "
        "code varchar(255), code_type varchar(4), organization varchar(255), scheme_name varchar(4), "
        "constraint pk_pg_id primary key (pg_id_id), "
        "constraint pg_id_tranzit_docs foreign key (tranzit_doc_id) references tranzit_docs (tranzit_doc_id), "
        "constraint pg_id_pg_block_type foreign key (block_type_code) references pg_block_type (block_type_code))"));
    // person_dtl_id is required but has no foreign key here, so the database will not reject or
    // remove addresses whose person details are gone. The same holds for pg_contact below.
    ExecuteIfNotExists(QStringLiteral(
        "create table pg_address (pg_address_id integer not null, person_dtl_id integer not null, "
        "block_type_code varchar(5), plain varchar(255), partad_country varchar(2), partad_index varchar(16), "
        "partad_address varchar(255), kladr varchar(255), constraint pk_pg_address primary key (pg_address_id), "
        "constraint pg_address_pg_block_type foreign key (block_type_code) references pg_block_type (block_type_code))"));
    // manager_contact_id is a number separate from the row's own pg_contact_id and has a counter
    // of its own.
    ExecuteIfNotExists(QStringLiteral(
        "create table pg_contact (pg_contact_id integer not null, person_dtl_id integer not null, "
        "block_type_code varchar(5), phone_num varchar(255), phone_type varchar(4), e_mail varchar(255), "
        "manager_contact_id integer, constraint pk_pg_contact primary key (pg_contact_id), "
        "constraint pg_contact_pg_block_type foreign key (block_type_code) references pg_block_type (block_type_code))"));
    ExecuteIfNotExists(QStringLiteral(
        "create table pg_account (pg_account_id integer not null, tranzit_doc_id integer, block_type_code varchar(5), "
        "account_type varchar(2), code varchar(255), code_type varchar(4), organization varchar(255), "
        "scheme_name varchar(4), person_code varchar(12), constraint pk_pg_account primary key (pg_account_id), "
        "constraint pg_account_tranzit_docs foreign key (tranzit_doc_id) references tranzit_docs (tranzit_doc_id), "
        "constraint pg_account_pg_block_type foreign key (block_type_code) references pg_block_type (block_type_code))"));
    ExecuteIfNotExists(QStringLiteral(
        "create table ContragentId (contragentid_id integer not null, contragent_id integer, code varchar(255), "
        "code_type varchar(4), organization varchar(255), scheme_name varchar(4), "
        "constraint pk_ContragentId primary key (contragentid_id))"));
}

// Each definition is a complete column clause, with name and type in one string.
void addColumns_v85(const char* table, const QStringList& definitions)
{
    for (const QString& d : definitions)
        AddColumn(QString::fromLatin1(table), d);
}

// Each pair is a column name and its length in characters.
void addTextColumns(const char* table, std::initializer_list<std::pair<const char*, int>> columns)
{
    for (const auto& [column, length] : columns)
        AddNVarCharColumn(QString::fromLatin1(table), QString::fromLatin1(column), length);
}

// Must run after createPartyTables, because the foreign key added near the end refers to
// pg_block_type.
void addPageColumns()
{
    addColumns_v85("pg_based_info", {QStringLiteral("contract_interest_rate double precision"),
                                 QStringLiteral("contract_validity timestamp(3)"),
                                 QStringLiteral("locality_contract varchar(255)")});
    // One list serves both instruction pages, so a column added here appears in pg_insttodeliver
    // and pg_ReqForStatement alike.
    const QStringList instruction = {
        QStringLiteral("block_type_narrative varchar(255)"),   QStringLiteral("increase_or_discount_amount double precision"),
        QStringLiteral("tax_amount double precision"),         QStringLiteral("exp_account_nd varchar(35)"),
        QStringLiteral("exp_person_code_second varchar(12)"),  QStringLiteral("exp_name_second varchar(254)"),
        QStringLiteral("exp_account_nd_second varchar(35)"),   QStringLiteral("exp_person_code_tertiary varchar(12)"),
        QStringLiteral("exp_name_tertiary varchar(254)"),      QStringLiteral("exp_account_nd_tertiary varchar(35)"),
        QStringLiteral("inc_account_nd varchar(35)"),          QStringLiteral("inc_person_code_second varchar(12)"),
        QStringLiteral("inc_name_second varchar(254)"),        QStringLiteral("inc_account_nd_second varchar(35)"),
        QStringLiteral("inc_person_code_tertiary varchar(12)"), QStringLiteral("inc_name_tertiary varchar(254)"),
        QStringLiteral("inc_account_nd_tertiary varchar(35)"), QStringLiteral("bases_of_powers varchar(255)"),
    };
    addColumns_v85("pg_insttodeliver", instruction);
    addTextColumns("pg_insttodeliver", {{"financial_instrument_type", 4},
                                        {"financial_instrument_form", 4},
                                        {"block_type", 4},
                                        {"increase_or_discount_amount_ccy_code", 3},
                                        {"tax_amount_ccy_code", 3},
                                        {"authorised_person_type", 2}});
    addColumns_v85("pg_ReqForStatement", instruction);
    // The same columns as for pg_insttodeliver, except block_type. The two lists are separate, so
    // a change meant for both pages has to be made twice.
    addTextColumns("pg_ReqForStatement", {{"financial_instrument_type", 4},
                                          {"financial_instrument_form", 4},
                                          {"increase_or_discount_amount_ccy_code", 3},
                                          {"tax_amount_ccy_code", 3},
                                          {"authorised_person_type", 2}});
    addColumns_v85("pg_person_dtl_info",
               {QStringLiteral("name_first varchar(255)"), QStringLiteral("name_second varchar(255)"),
                QStringLiteral("name_last varchar(255)"), QStringLiteral("place_of_birth varchar(255)"),
                QStringLiteral("nationality varchar(255)"), QStringLiteral("ssn varchar(255)"),
                QStringLiteral("manager_type varchar(255)"), QStringLiteral("parent_person_dtl_id integer")});
    addTextColumns("pg_person_dtl_info", {{"gender", 1}, {"inn", 10}, {"iin", 6}, {"kpp", 9}, {"okpo", 8}, {"okved", 8}});
    AddColumn(QStringLiteral("pg_person_dtl_info"), QStringLiteral("birthtday timestamp(3)"));
    // block_type_code has length 5, like the key of pg_block_type that it is tied to in the next
    // statement.
    addTextColumns("pg_person_dtl_info", {{"issuer_type", 2}, {"block_type_code", 5}});
    // Adding a constraint under a name already in use is an error, so a repeated run needs this
    // test. Existing rows pass the new key because their code is still null.
    if (!ConstraintExists(QStringLiteral("pg_person_dtl_info"), QStringLiteral("pg_person_dtl_info_pg_block_type")))
        ExecuteStatement(QStringLiteral("alter table pg_person_dtl_info add constraint pg_person_dtl_info_pg_block_type "
                                        "foreign key (block_type_code) references pg_block_type (block_type_code)"));
    addTextColumns("person_reg_docs", {{"ogrn", 255}});
    addTextColumns("tranzit_docs", {{"doc_code", 50}});
}

// Reads one block type per line as code, path and comment, separated by tabs. A code that is
// already stored with a real path keeps both its path and its comment; the comment is replaced
// only together with a path that was still pending.
void insertBlockTypes()
{
    const QStringList lines = LoadScriptResource(QStringLiteral("steps/v85/pg_block_type.txt")).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // The comment sign counts only as the first character of the line. With a space before it,
        // the line is read as data.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Empty fields are kept by split, so a type without a path still needs both tabs: code,
        // tab, tab, comment gives three fields.
        const QStringList f = line.split(QLatin1Char('\t'));
        // A missing tab or an extra one inside the comment stops the step here, so that no value
        // ends up in the wrong column.
        if (f.size() != 3)
            throw Exception(QStringLiteral("Неверная строка списка типов блоков: %1").arg(line));
        // A row stored while its path was not supplied yet gets it when it comes.
        ExecuteStatement(QStringLiteral("INSERT INTO pg_block_type (block_type_code, full_path, comment) VALUES(%1, %2, %3) "
                                        "on conflict (block_type_code) do update set full_path = excluded.full_path, "
                                        "comment = excluded.comment where pg_block_type.full_path = '@NOT_WRITTEN_YET@' "
                                        "and excluded.full_path <> '@NOT_WRITTEN_YET@'")
                             .arg(StepLiteral(f[0]), StepLiteral(f[1]), StepLiteral(f[2])));
    }
}

// PostgreSQL fixes the columns of a view when the view is created, even for "select *". New
// columns of persons therefore show in q_deponents and q_registrators only after a rebuild, and
// this must run once the tables have their new columns.
void refreshViews()
{
    // The filter on schema_type keeps entries of the collective-investment format out of this
    // view, so its readers still get the PARTAD entries alone.
    RebuildView(QStringLiteral("v_partad_dicts"),
                QStringLiteral("create view v_partad_dicts as select base_agreem, base_kvb_code, base_price, base_unique_ord, "
                               "display_order, display_value, fixed_name, in_use, input_swift, kvb_code, partad_code, "
                               "partad_dict_id, partad_name, swift_code, swift_name, schema_type from partad_dicts "
                               "WHERE (in_use = 'Y') and (schema_type = 'PARTAD')"),
                false);
    // Takes entries of each schema type, with two exceptions: code EOCC is left out, and
    // dictionary TAXS comes only from PARTAD_RCI. A TAXS row of type PARTAD is thus dropped, while
    // a row of another dictionary passes with either type. The outer join keeps entries whose type
    // has no dict_desc.
    RebuildView(QStringLiteral("v_partad_dicts_rci"),
                QStringLiteral("create view v_partad_dicts_rci as select pd.*, dict_desc from partad_dicts pd left outer join "
                               "xml_schema_types xst on xst.schema_type = pd.schema_type where (pd.in_use = 'Y') and "
                               "(pd.partad_code <> 'EOCC') and (pd.partad_dict_id <> 'TAXS' or pd.partad_dict_id = 'TAXS' "
                               "and pd.schema_type = 'PARTAD_RCI')"),
                false);
    RebuildView(QStringLiteral("q_deponents"),
                QStringLiteral("create view q_deponents as select * from persons WHERE Is_Deponent='Y' "), false);
    RebuildView(QStringLiteral("q_registrators"),
                QStringLiteral("create view q_registrators as select * from persons WHERE is_registrator = 'Y' "), true);
    RebuildView(QStringLiteral("v_securities"),
                QStringLiteral("create view v_securities as select dc, dcc_code, face_currency, face_value, "
                               "financial_instrument_type, isactive, isin_code, issue_category, issue_type, issuer_code, "
                               "issuer_name, brask_code, NAME, kvb_dcc_bridge, proprietary_security_code, registrator_code, "
                               "registrator_name, regulation_num, rts_code, sec_type_07, SECURITY_C, "
                               "security_classification_CFI, security_id, security_type, serial_number, SHORT_NAME, "
                               "state_reg_date, STATE_REGI, pif_name from securities WHERE isactive = 'Y' "),
                false);
}

// Builds the format from the bottom up: tables and columns, then schema type, schema, document
// versions, print forms and links, and at last the pages. It relies on pageVersions for
// doc_version_id, schema_type and dict_desc.
void collectiveInvestments()
{
    createPartyTables();
    addPageColumns();
    // The counters start from 0. As the statement has no update part, a repeated run does not set
    // back a counter that has already given out ids.
    for (const char* counter :
         {"pg_account_id", "manager_contact_id", "contragentid_id", "pg_id_id", "pg_address_id", "pg_contact_id"})
        insertOrKeep_v85(QStringLiteral("insert into s_counters (counter_id, counter_value, system) values(%1, 0, 'Y')")
                         .arg(lit_v85(counter)));
    // Goes before the schema row, whose type is checked by fk_xml_schemas_xml_schema_types. The
    // dict_desc text is what v_partad_dicts_rci shows beside each entry of this type.
    insertOrKeep_v85(QStringLiteral("insert into xml_schema_types (schema_type, description, dict_desc) values(%1, %2, %3)")
                     .arg(lit_v85("PARTAD_RCI"),
                          lit_v85("ПАРТАД - формат документов регистратора для рынка коллективных инвестиций"),
                          lit_v85("только для паев")));
    insertOrKeep_v85(QStringLiteral("insert into XML_Schemas (xml_schema_id, schema_type, version) values(8, 'PARTAD_RCI', "
                                "'FRCI_08_02')"));
    // The version id is 34 plus the position: 139 gets 34, 140 gets 35, 141 gets 36 and 149 gets
    // 41. The links and pages below use these numbers directly, so the order must not change.
    const int descs[] = {139, 140, 141, 142, 143, 144, 145, 149};
    for (int i = 0; i < 8; ++i)
        insertOrKeep_v85(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values(%1, %2, 8)")
                         .arg(34 + i)
                         .arg(descs[i]));
    // The templates must be there before the links below name them.
    for (int form : {68, 69})
        insertOrKeep_v85(QStringLiteral("insert into rpt_templates (print_form_id) values(%1)").arg(form));
    addRelation_v85(139, 68, 34);
    addRelation_v85(140, 68, 35);
    setCaption_v85(139, 68, "ПФ 'Передаточное распоряжение' редакция КВБ");
    setCaption_v85(140, 68, "ПФ 'Распоряжение на предоставление информации' редакция КВБ");
    addRelation_v85(139, 69, 34);
    setCaption_v85(139, 69, "ПФ 'Передаточное распоряжение' согласно 27 Постановлению ФКЦБ");
    // Runs from descriptor 141 with version 36 to 145 with version 40, in line with the positions
    // in descs.
    for (int i = 0; i < 5; ++i)
        addRelation_v85(141 + i, 68, 36 + i);
    insertBlockTypes();
    addTextColumns("persons", {{"mfun_version", 12}});
    addTextColumns("securities", {{"pif_name", 255}});
    addTextColumns("issuers", {{"ogrn", 13}});
    // pif_name is named in v_securities, and the columns of persons are picked up by the "select
    // *" views, so the additions above come first.
    refreshViews();
    addTextColumns("ContragentAccounts", {{"schema_type", 12}, {"id_type", 4}, {"organization", 255}, {"scheme_name", 4}});
    // Each pair is an editor and its page number. The number goes into the SQL without quotes, so
    // it must consist of digits. The numbers need not be consecutive.
    const char* pages139[][2] = {
        {"trz_stnd", "0"}, {"pg_InstToDeliverRCI", "1"}, {"trz_InfoClientsND", "3"}, {"history", "6"}, {"trzfiles", "7"}};
    // Differs from the list for 139 in the editor on page 1.
    const char* pages140[][2] = {
        {"trz_stnd", "0"}, {"Pg_ReqForStatementRCI", "1"}, {"trz_InfoClientsND", "3"}, {"history", "6"}, {"trzfiles", "7"}};
    for (const auto& p : pages139)
        insertOrKeep_v85(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                                    "values(139, %1, %2, 34)")
                         .arg(lit_v85(p[0]), QLatin1String(p[1])));
    for (const auto& p : pages140)
        insertOrKeep_v85(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                                    "values(140, %1, %2, 35)")
                         .arg(lit_v85(p[0]), QLatin1String(p[1])));
    // Versions 36 to 41 have no pages yet and now receive the common ones of their descriptors.
    // Versions 34 and 35 were given their own sets just above and are passed over; if the copy ran
    // before those inserts, they would take the common pages as well.
    copyCommonPagesToVersions();
}

// One depository document type with the fixed ids of its descriptor and document version.
// templateName is the name under which its XML template is stored and then bound to the
// descriptor.
struct RdcType {
    const char* type;
    const char* name;
    int desc;
    int docVersion;
    const char* templateName;
};

// Registers schema 10 and print form 71 first, since each of the five document types refers to
// both. The categories come last because linkCategory accepts only order types that are already
// registered.
void bankEditionRdc()
{
    // The type FMQ is not added in this step and must already be in xml_schema_types, or the
    // foreign key set in pageVersions rejects the row.
    insertOrKeep_v85(QStringLiteral("insert into XML_Schemas (xml_schema_id, description, schema_type, version) "
                                "values(10, 'FMQ_RDC_v1_2', 'FMQ', '1.2CUST')"));
    // The insert brings a different description, so this update gives the row the same final text
    // whether it was made just now or was there before.
    ExecuteStatement(QStringLiteral("update XML_Schemas set description = 'RDCXSD_v1_2' where xml_schema_id = 10"));
    // The file is stored into the row with id 10, so that row is inserted first.
    LoadStepResourceToBlob(QStringLiteral("printforms/RDCXSD_v1_2"), QStringLiteral("XML_Schemas"),
                           QStringLiteral("XML_Schema"), QStringLiteral("xml_schema_id"), 10);
    insertOrKeep_v85(QStringLiteral("insert into rpt_templates (print_form_id) values(71)"));
    // Form 71 takes two resources in separate columns of the same row: the template here and the
    // style sheet in the next call.
    LoadStepResourceToBlob(QStringLiteral("printforms/RDCXSL"), QStringLiteral("rpt_templates"),
                           QStringLiteral("rpt_template"), QStringLiteral("print_form_id"), 71);
    LoadStepResourceToBlob(QStringLiteral("printforms/RDCCSS"), QStringLiteral("rpt_templates"),
                           QStringLiteral("css_template"), QStringLiteral("print_form_id"), 71);

    // Descriptors 316 to 320 and versions 47 to 51 run in parallel. Each pair is written to
    // doc_versions and used again for the print form link.
    const RdcType types[] = {
        {"5CUST03", "Справка об остатках", 316, 47, "STATEMENT_OF_HOLDINGS_DEPO"},
        {"5CUST04", "Cправка об инвентарных операциях по счету депо", 317, 48, "STATEMENT_OF_TRANSACTIONS_DEPO"},
        {"4CUST01", "Поручение на списание ценных бумаг с хранения/учета ", 318, 49, "INSTRUCTION_TO_DELIVER_DEPO"},
        {"4CUST10", "Поручение на зачисление ценных бумаг на хранение/учет", 319, 50, "INSTRUCTION_TO_RECEIVE_DEPO"},
        {"5CUST06", "Уведомление об отказе в исполнении поручения", 320, 51, "STATEMENT_OF_REJECTED_TRANSACTION_DEPO"},
    };
    // Within one type the order matters: order code, descriptor and template come first, then the
    // binding between them, then the document version and the link that names it.
    for (const RdcType& t : types) {
        insertOrKeep_v85(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, "
                                    "hde_max_period, in_use) values (%1, %2, 0, 'TRANZIT', 0, 0, 'Y')")
                         .arg(lit_v85(t.type), lit_v85(t.name)));
        // xml_template_id starts at -1, as the template is bound by a separate call below, once
        // its row is there.
        insertOrKeep_v85(QStringLiteral("INSERT INTO order_descriptors (order_desc_id, order_type_id, template_id, print_form_id, "
                                    "editor_version, isactive, xml_template_id, body_table, xml_schema_id) "
                                    "VALUES(%1, %2, -1, null, 0, 'Y', -1, null, 10)")
                         .arg(t.desc)
                         .arg(lit_v85(t.type)));
        // The xml_version '1' must stay equal to the value given to
        // SetDescriptorXmlTemplateByXmlVersion below, which is called with this name and version.
        insertOrKeep_v85(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, "
                                    "xml_version) values (%1, '', 2, '1')")
                         .arg(lit_v85(t.templateName)));
        SetDescriptorXmlTemplateByXmlVersion(QString::fromLatin1(t.templateName), QStringLiteral("1"), t.desc);
        // The print form's link names the document version, whose row must be there.
        insertOrKeep_v85(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values(%1, %2, 10)")
                         .arg(t.docVersion)
                         .arg(t.desc));
        // Clears the descriptor's links to whatever form, so exactly one remains after the insert,
        // to form 71. This also lets a repeated run use a plain insert.
        ExecuteStatement(QStringLiteral("delete from rpt_rel_od where order_desc_id = %1").arg(t.desc));
        ExecuteStatement(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, doc_version_id) "
                                        "values(%1, 71, 'Y', %2)")
                             .arg(t.desc)
                             .arg(t.docVersion));
    }
    // The name row goes before the links because fk_dtc_desc_dtc requires the category to exist.
    // The same order is kept for RDC below.
    insertOrKeep_v85(QStringLiteral("insert into dtc_desc (doc_tc_id, name) values ('FMQ', %1)").arg(lit_v85("Документы по FMQ")));
    // Pads the number to two digits with zeros, giving 3FMQ01 up to 3FMQ10. The temporary byte
    // array lives until the call returns, so the pointer is valid for linkCategory but must not be
    // kept. Codes that are not registered add no link.
    for (int i = 1; i <= 10; ++i)
        linkCategory("FMQ", QStringLiteral("3FMQ%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData());
    insertOrKeep_v85(QStringLiteral("insert into dtc_desc (doc_tc_id, name) values ('RDC', %1)").arg(lit_v85("Документы по RDC")));
    for (const char* type : {"4CUST01", "4CUST10", "5CUST03", "5CUST04", "5CUST06"})
        linkCategory("RDC", type);
    WriteCatalogCategorySqlWhereFound(QStringLiteral("Документооборот с депозитариями"),
                              QStringLiteral("Документооборот с участниками ЭДО КВБ"));
    WriteCatalogCategorySqlWhereFound(QStringLiteral("Архив"), QStringLiteral("Документооборот с участниками ЭДО КВБ"));
}

} // namespace

// The order of the parts is fixed by what they need: pageVersions supplies the version column and
// schema type columns that collectiveInvestments fills, and the category names and keys of
// transitCategories are used by bankEditionRdc.
ZELT_VERSION_STEP(85)
{
    transitCategories();
    newTransaction();
    SetSchemaVersion(QStringLiteral("85"), false);
    SetNVarCharColumnLength(QStringLiteral("s_users"), QStringLiteral("user_code"), 128, true);
    pageVersions();
    collectiveInvestments();
    // Keeps the collective-investment format in the database even if the depository part that
    // follows fails.
    newTransaction();
    bankEditionRdc();
    // No newTransaction call lies between the depository part and this update, so both are left to
    // the same commit.
    ExecuteStatement(QStringLiteral("update control set VARVALUE = '85' where (VARNAME = 'SCHEMA_VERSION') and "
                                    "(SYSTEMID = 'SYS')"));
}

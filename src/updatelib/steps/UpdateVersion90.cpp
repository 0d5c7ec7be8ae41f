// Version 90: documents sent to registrars through a transfer agent (the
// transfer agents' issuers and operations, the person and transit-document
// flags, the registrar view, list columns), the PARTAD dictionaries kept per
// dictionary format version with the PARTAD format FRD_11_01 as XML schema 12,
// longer name columns, and format 3 of the information requests 40 to 44
// (descriptors 341 to 345).
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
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
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/VersionedPartadDicts.h"

#include <QString>

namespace {

const char kEdoRoot_v90[] = "Документооборот с участниками ЭДО КВБ";
const char kRegistrar[] = "Марвет. Документооборот регистратора";

// Decodes the UTF-8 literals of this step. ASCII text comes through unchanged, so field, table and
// stored SQL names use it as well as Cyrillic captions.
QString u_v90(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Deleting before adding lets the step run again: the field ends up with the caption and order
// given here and is not listed a second time.
void replaceListColumn(TDocCategory& category, const char* field, const char* caption, int orderBy)
{
    category.DelColumn(u_v90(field));
    category.AddColumn(u_v90(field), u_v90(caption), u_v90(field), orderBy);
}

// Two ways of editing are used: the first category is changed directly through the object created
// here, the others through a helper that hands its own category object to the callback.
void listColumns_v90()
{
    auto category = TDocCategory::CreateDocCategory();
    category->EditIfFound(u_v90("Поручения"), u_v90("Документооборот с КВБ"),
                          [&] { replaceListColumn(*category, "info_text", "Состояние документа в КВБ", 0); });
    // The columns and the list query change apart: which comes first matters not.
    WriteCatalogCategorySqlWhereFound(u_v90(kRegistrar), u_v90(kEdoRoot_v90), [](TDocCategory& c) {
        // Order 1 here, but 160 in the two lists below the registrar category, where version 88
        // gave its columns the numbers 100 to 150; the new column follows them.
        replaceListColumn(c, "TRANSFER_AGENT_CONTRACT", "Через трансфер-агента", 1);
    });
    for (const char* caption : {"Распоряжения", "Отчеты"})
        WriteCatalogCategorySqlWhereFound(u_v90(caption), u_v90(kRegistrar), [](TDocCategory& c) {
            replaceListColumn(c, "TRANSFER_AGENT_CONTRACT", "Через трансфер-агента", 160);
        });
    // No column callback is passed for the root category, unlike the calls above.
    WriteCatalogCategorySqlWhereFound(u_v90(kEdoRoot_v90), QString());
}

// Works like the first edit in listColumns_v90: the callback changes the same object on which
// EditIfFound is called. The four columns are deleted and added again with order 0.
void archiveColumns()
{
    auto category = TDocCategory::CreateDocCategory();
    category->EditIfFound(u_v90("Архив"), u_v90(kEdoRoot_v90), [&] {
        replaceListColumn(*category, "CONTRAGENT_CODE", "Контрагент", 0);
        replaceListColumn(*category, "order_name", "Название типа документа", 0);
        replaceListColumn(*category, "order_type_id", "Тип документа", 0);
        replaceListColumn(*category, "RECIPIENT_DELIV_TIME", "Время доставки", 0);
    });
}

// Name columns widened to 120 characters where they are shorter.
void widenNameColumns()
{
    // Pairs of table and column. Each pair is probed before it is widened, so a database that
    // lacks one of them passes over it and goes on with the rest.
    const std::pair<const char*, const char*> columns[] = {
        {"ankets", "latin_name"},      {"ankets", "short_name"}, {"persons", "latin_name"},         {"persons", "short_name"},
        {"contragents", "short_name"}, {"Issuers", "short_name"}, {"trzt_contragents", "short_name"},
    };
    for (const auto& [table, column] : columns)
        if (ColumnExists(u_v90(table), u_v90(column)))
            SetNVarCharColumnLength(u_v90(table), u_v90(column), 120, true);
}

// The new columns of persons must all be in place before q_registrators is created, because the
// view selects them by name and creating it would fail otherwise.
void transferAgents()
{
    // The key joins person and fcsm_code, so one agent can have many issuers but each pair only
    // once. In ta_operations the order type takes the place of fcsm_code.
    ExecuteStatement(QStringLiteral(
        "create table if not exists ta_Issuers (person_code varchar(12) not null, issuer_full_name varchar(255) null, "
        "fcsm_code varchar(30) not null, begin_date timestamp(3) null, end_date timestamp(3) null, "
        "constraint pk_ta_Issuers primary key (person_code, fcsm_code))"));
    ExecuteStatement(QStringLiteral(
        "create table if not exists ta_operations (person_code varchar(12) not null, order_type_id varchar(8) not null, "
        "begin_date timestamp(3) null, end_date timestamp(3) null, "
        "constraint pk_ta_operations primary key (person_code, order_type_id))"));
    AddColumn(QStringLiteral("persons"), QStringLiteral("Agr_of_sign varchar(1) null"));
    AddColumn(QStringLiteral("persons"), QStringLiteral("ta_agreement varchar(1) null"));
    // A via_ta that is there without a default gets it too.
    AddColumn(QStringLiteral("persons"), QStringLiteral("via_ta varchar(1) null"));
    // Sets the default 'Y' only when the column has none, so a default that is already there, such
    // as the 'N' from version 91, is left alone. The block is needed because set default by itself
    // would overwrite it. A default affects only rows inserted later, so present rows need the
    // update further down.
    ExecuteStatement(QStringLiteral(
        "do $$ begin if not exists (select 1 from pg_attrdef d join pg_attribute a on a.attrelid = d.adrelid and a.attnum = "
        "d.adnum where d.adrelid = 'persons'::regclass and a.attname = 'via_ta') then "
        "alter table persons alter column via_ta set default 'Y'; end if; end $$"));
    AddColumn(QStringLiteral("persons"), QStringLiteral("begin_time timestamp(3) null"));
    AddColumn(QStringLiteral("persons"), QStringLiteral("end_time timestamp(3) null"));
    // Only registrars are switched to 'Y'; other persons keep the value they have, which may be
    // null.
    ExecuteStatement(QStringLiteral("update persons set via_ta = 'Y' where is_registrator = 'Y'"));
    // Added apart from the create statements, because create table if not exists leaves an
    // existing table as it is and would not bring it the new column.
    AddColumn(QStringLiteral("ta_Issuers"), QStringLiteral("in_use varchar(1) null"));
    AddColumn(QStringLiteral("ta_operations"), QStringLiteral("in_use varchar(1) null"));
    // Dropped and created anew because create or replace view can only append columns at the end,
    // not rearrange or remove them. The drop has no cascade, so it fails if another view depends
    // on this one.
    ExecuteStatement(QStringLiteral("drop view if exists q_registrators"));
    // Agr_of_sign and ta_agreement come out as 'Y' or 'N' only: null and other values turn into
    // 'N'. via_ta is passed on as stored, so a reader of the view can still meet null there.
    ExecuteStatement(QStringLiteral(
        "create view q_registrators as select add_info, AGR_DATE, agr_name, AGR_NUM, bank_city, BANK_NAME, BIC, CLIENT_TYP, "
        "cor_inn, cor_name, COR_RUR, COR_VAL, CORR_BANK, CORR_FIL, COUNTRY_C, dc, DOCUM_SER, DOCUM_TYPE, E_MAIL, f_or_p, "
        "FAX, FC_BANK_N, FC_BIC, FC_CORR_B, FC_CORR_F, FC_MRC_N, full_latin_name, IIN, INN, Is_Client, Is_Deponent, "
        "Is_Entrustor, is_registrator, JURY_ADDR, kpp, LATIN_NAME, LICENSE_D, LICENSE_N, LICENSE_O, MRC_NAME, name, "
        "NUM_REG, ogrn_code, ogrn_date, org_form, OWN_BIC, person_code, person_id, POST_ADDR, RAT_O_DATE, REGION_C, "
        "REGIST_DAT, REGIST_ORG, REGISTR_C, rts_code, sector_c, sedparticipant, self_code, self_name, SERV_PLACE, "
        "short_name, SWIFT, TELEPHONE, version, WHO_R_OUT, mfun_version, "
        "case when Agr_of_sign = 'Y' then Agr_of_sign else 'N' end as Agr_of_sign, begin_time, end_time, via_ta, "
        "case when ta_agreement = 'Y' then ta_agreement else 'N' end as ta_agreement "
        "from persons where is_registrator = 'Y'"));
    // The default is part of the same statement, so existing documents get 'N' at once and the not
    // null condition holds for them. Without it the statement would fail on a table that has rows.
    if (!ColumnExists(QStringLiteral("tranzit_docs"), QStringLiteral("transfer_agent_contract")))
        ExecuteStatement(QStringLiteral(
            "alter table tranzit_docs add column transfer_agent_contract varchar(1) not null "
            "constraint df_transfer_agent_contract default 'N' "
            "constraint chk_transfer_agent_contract check (transfer_agent_contract in ('N', 'Y'))"));
    // Here the flag may be null and has no default, so existing rows stay null. The check lets
    // null pass, since a check fails only when its condition is false.
    if (!ColumnExists(QStringLiteral("tranzit_files_dtl"), QStringLiteral("transfer_agent_contract")))
        ExecuteStatement(QStringLiteral("alter table tranzit_files_dtl add column transfer_agent_contract varchar(1) "
                                        "constraint chk_tfd_ta_contract check (transfer_agent_contract in ('N', 'Y'))"));
}

// The PARTAD format FRD_11_01: its document versions, print forms and pages.
void partadFormat()
{
    // Forms 81 and 82 are announced before the links below use their numbers.
    for (int form : {81, 82})
        AnnouncePrintForm(form);
    // Version and descriptor numbers rise together: i = 0 gives version 58 for descriptor 139, and
    // i = 6 gives version 64 for descriptor 145. Both belong to schema 12, which the step inserts
    // before it calls this function.
    for (int i = 0; i < 7; ++i)
        InsertOrKeep(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (%1, %2, 12)")
                         .arg(58 + i)
                         .arg(139 + i));
    // Descriptor 335 lies outside the run of 139 to 145, so it has its own insert. It already has
    // versions 56 and 57 from version 87.
    InsertOrKeep(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (65, 335, 12)"));

    // Captions as stored: the quotes around the form names are single quotes.
    const char* const transferKvb = "ПФ 'Передаточное распоряжение' редакция КВБ";
    const char* const requestKvb = "ПФ 'Распоряжение на предоставление информации' редакция КВБ";
    const char* const transfer27 = "ПФ 'Передаточное распоряжение' согласно 27 Постановлению ФКЦБ";
    const char* const requestShort = "ПФ 'Распоряжение на предоставление информации' сокращенная";
    struct Link {
        int desc;
        int form;
        const char* active;
        int version;
    };
    // Descriptors 139 and 140 get both forms, 81 active and 82 inactive; the others get form 81
    // alone. The version in each row must be the one registered above for its descriptor, such as
    // 60 for 141.
    const Link links[] = {
        {139, 81, "Y", 58}, {140, 81, "Y", 59}, {139, 82, "N", 58}, {140, 82, "N", 59}, {141, 81, "Y", 60},
        {142, 81, "Y", 61}, {143, 81, "Y", 62}, {144, 81, "Y", 63}, {145, 81, "Y", 64}, {335, 81, "Y", 65},
    };
    for (const Link& l : links)
        LinkPrintForm(l.desc, l.form, u_v90(l.active), l.version);
    const struct {
        int desc;
        int form;
        int version;
        const char* caption;
    } captions[] = {
        {139, 81, 58, transferKvb},
        {140, 81, 59, requestKvb},
        {139, 82, 58, transfer27},
        {140, 82, 59, requestShort},
    };
    // All three numbers are needed to hit one link, because form 81 is linked to many descriptors.
    // The captions contain single quotes and so must enter through StepLiteral. The caption is
    // filled in first, so a caption holding a marker like %2 would be changed by the later arg
    // calls.
    for (const auto& c : captions)
        ExecuteStatement(QStringLiteral("update rpt_rel_od set caption = %1 where order_desc_id = %2 and print_form_id = %3 "
                                        "and doc_version_id = %4")
                             .arg(StepLiteral(c.caption))
                             .arg(c.desc)
                             .arg(c.form)
                             .arg(c.version));

    // Target version and descriptor. Only these three take over pages from an earlier version.
    const std::pair<int, int> pageCopies[] = {{58, 139}, {59, 140}, {65, 335}};
    // Copies the pages the descriptor has under schema 7. For 335 that is version 57, whose pages
    // from version 87 (trz_stnd, pg_RegisterOfShareholders, history, trzfiles) are repeated with
    // version 65. The not exists test goes by editor, so a second run adds nothing; without a
    // schema 7 version nothing is copied.
    for (const auto& [version, desc] : pageCopies)
        ExecuteStatement(QStringLiteral(
            "insert into order_views(order_desc_id, editor_uid, page_number, doc_version_id) "
            "select ov.order_desc_id, ov.editor_uid, ov.page_number, %1 as doc_version_id from order_views ov "
            "join doc_versions dv on dv.doc_version_id = ov.doc_version_id "
            "where dv.xml_schema_id = %2 and ov.order_desc_id = %3 and not exists (select 1 from order_views x "
            "where x.order_desc_id = ov.order_desc_id and x.doc_version_id = %1 and x.editor_uid = ov.editor_uid)")
                             .arg(version)
                             .arg(7)
                             .arg(desc));
    // The schema rows are kept and only marked inactive, so document versions that refer to them
    // still find them.
    for (int schema : {5, 3})
        ExecuteStatement(QStringLiteral("update xml_schemas set isactive = 'N' where xml_schema_id = %1").arg(schema));
}

// One new descriptor with the descriptor it is copied from (source) and four pairs of names, each
// giving what the source uses and what takes its place in the copy.
struct RequestFormat {
    int desc;
    const char* orderType;
    int source;
    const char* oldEditor;
    const char* newEditor;
    const char* oldXml;
    const char* newXml;
    const char* oldCopy;
    const char* newCopy;
    const char* oldReport;
    const char* newReport;
};

// The old names cannot be worked out from the order type: 41, 43 and 44 all start from xml40 and
// order40_cpy2, while 42 starts from o42_2_cpy. They are therefore spelled out row by row.
const RequestFormat kRequests[] = {
    {341, "40", 156, "40_2", "40_3", "xml40_2", "xml40_3", "order40_cpy3", "order40_cpy4", "report40_3", "report40_4"},
    {342, "41", 61, "41_2", "41_3", "xml40", "xml41_3", "order40_cpy2", "order41_cpy4", "report40_2", "report41_4"},
    {343, "42", 147, "42_2", "42_3", "xml42_2", "xml42_3", "o42_2_cpy", "order42_cpy4", "report42_2", "report42_4"},
    {344, "43", 63, "43_1", "43_3", "xml40", "xml43_3", "order40_cpy2", "order43_cpy4", "report40_2", "report43_4"},
    {345, "44", 64, "44_1", "44_3", "xml40", "xml44_3", "order40_cpy2", "order44_cpy4", "report40_2", "report44_4"},
};

// Format 3 of the information requests 40 to 44.
void requestFormats()
{
    if (!ColumnExists(QStringLiteral("order40"), QStringLiteral("zero_sec"))) {
        ExecuteStatement(QStringLiteral("alter table order40 add column zero_sec varchar(1) null "
                                        "constraint chk_zero_sec check (zero_sec in ('Y', 'N'))"));
        // Set in a second statement on purpose of effect: rows already in order40 keep null, and
        // only rows inserted later get 'N'. A default inside add column would have filled the old
        // rows too.
        ExecuteStatement(QStringLiteral("alter table order40 alter column zero_sec set default 'N'"));
    }
    AnnouncePrintForm(83);
    // All five descriptors use the body table order40. This loop goes first because the later ones
    // attach pages, the template and SQL links to the descriptors it inserts.
    for (const RequestFormat& r : kRequests) {
        InsertInactiveDescriptor(r.desc, u_v90(r.orderType), QStringLiteral("order40"));
        LinkPrintForm(r.desc, 83, QStringLiteral("Y"));
        DeleteOrderDescriptorSettings(r.desc);
        CopyOrderAndSecChecks(r.source, r.desc);
    }
    for (const RequestFormat& r : kRequests)
        CopyOrderViewsWithEditor(r.source, r.desc, u_v90(r.oldEditor), u_v90(r.newEditor));
    StoreXmlTemplateIfWritten(QStringLiteral("IF444_3"), 3, QStringLiteral("3"), NotWrittenText());
    // The five descriptors share the single template IF444_3, found by its name and xml version
    // '3'.
    for (const RequestFormat& r : kRequests)
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("IF444_3"), QStringLiteral("3"), r.desc);
    for (const RequestFormat& r : kRequests) {
        StoreSqlText(u_v90(r.newXml), NotWrittenText());
        // The link kind and the old name select what is taken from the source. For descriptor 341
        // that is kind 'XML' of descriptor 156, with xml40_2 exchanged for xml40_3. The next two
        // loops do the same for the kinds 'CPY' and 'RPT'.
        CopySqlLinksWithId(r.source, r.desc, QStringLiteral("XML"), u_v90(r.oldXml), u_v90(r.newXml));
    }
    for (const RequestFormat& r : kRequests) {
        StoreSqlText(u_v90(r.newCopy), NotWrittenText());
        CopySqlLinksWithId(r.source, r.desc, QStringLiteral("CPY"), u_v90(r.oldCopy), u_v90(r.newCopy));
    }
    for (const RequestFormat& r : kRequests) {
        StoreSqlText(u_v90(r.newReport), NotWrittenText());
        CopySqlLinksWithId(r.source, r.desc, QStringLiteral("RPT"), u_v90(r.oldReport), u_v90(r.newReport));
    }
}

} // namespace

// Database structure comes before the rows that rely on it: columns and tables first, then schema
// 12, the dictionaries and the two groups of formats.
ZELT_VERSION_STEP(90)
{
    SetSchemaVersion(QStringLiteral("90"), true);
    RunCheckProcedureScript();
    listColumns_v90();
    widenNameColumns();
    transferAgents();
    archiveColumns();
    RunCheckProcedureScript();
    // Must precede partadFormat, whose document versions 58 to 65 all name schema 12.
    InsertOrKeep(QStringLiteral("insert into xml_schemas (xml_schema_id, schema_type, version) values (12, 'PARTAD', 'FRD_11_01')"));
    VersionPartadDicts();
    partadFormat();
    requestFormats();
}

// Version 53: the transit pages of version 52 again; report references and
// security codes; the list of the depository's owner-list reports and of its
// corporate-action documents; the reports view with the archive's hard-disk
// mark; the help row of order 35's exchange page.
#include "updatelib/VersionStep.h"

#include "updatelib/DocCategory.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CorporateActionLists.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/TransitFilePages.h"

namespace {

// The owner-list reports: those of orders 62 and 63 and the depository's
// report forms on corporate actions, of every keep status (the list adds the
// chosen one to the outer d).
QString kvbReportsSql_v53()
{
    // Both halves of the union come from this one template, so their columns match in number and
    // order. %3 is used twice, as the c_d_code column and as the key that looks up its
    // description. %7 must hold a table together with its "on" condition, because the bracket
    // after it closes that join. It is a left join, so a report without a match stays in the list
    // with nulls.
    const QString common = QStringLiteral(
        "select d.doc_id, d.doc_date, d.doc_num, d.doc_status, d.keep_status, d.doc_read, rp.order_reg_no_sgd as order_num, rp.order_reg_no as "
        "order_num_out, rp.order_t_id as code_tran, rp.order_t_n as name_tran, %1 as code_ass, rp.out_form as out_form, "
        "ds.description as doc_status_desc, %2 as reference, %3 as c_d_code, cod.display_value as c_d_code_desc, %4 as "
        "issuer_nam, %5 as code_rest, %6 as fixing_dat from (((((documents d inner join doc_status ds on ds.doc_status = "
        "d.doc_status) inner join doc_types dt on dt.doc_type = d.doc_type) inner join reports rp on rp.doc_id = d.doc_id) inner "
        "join doc_keep_status ks on ks.keep_status = d.keep_status) left join %7) left join v_partad_dicts cod on "
        "(cod.partad_dict_id = 'EVNT' and cod.kvb_code = %3) where %8");
    // Reports of order 63 also take their details from ol_order62, matched on the order's document
    // id.
    const QString orders =
        common.arg(QStringLiteral("ord62.message_function"), QStringLiteral("ord62.corporate_action_reference_kvb"),
                   QStringLiteral("ord62.corporate_action_code"), QStringLiteral("ord62.issuer_name"),
                   QStringLiteral("ord62.code_rest"), QStringLiteral("ord62.record_date"),
                   QStringLiteral("ol_order62 ord62 on rp.order_doc_id = ord62.doc_id"),
                   QStringLiteral("rp.order_t_id in ('62', '63')"));
    // These forms are matched by reference instead of by order document. The name depends on the
    // form: GS610 shows issue_short_name, while GS070 falls to the else branch and shows
    // issuer_nam.
    const QString forms = common.arg(QStringLiteral("''"), QStringLiteral("ca.reference"), QStringLiteral("ca.C_T_CODE"),
                                     QStringLiteral("case when rp.out_form in ('GS610', 'IS062') then ca.issue_short_name else "
                                                    "ca.issuer_nam end"),
                                     QStringLiteral("rp.sec_code"), QStringLiteral("ca.fixing_dat"),
                                     QStringLiteral("ol_corp_actions ca ON rp.reference=ca.reference"),
                                     QStringLiteral("rp.out_form in ('GS610', 'IS062', 'GS070')"));
    // The union is wrapped so that one condition on d filters both halves. The closing "where 1=1
    // " lets further text start with "and"; keep its trailing space.
    return QStringLiteral("select d.* from (") + orders + QStringLiteral(" union ") + forms + QStringLiteral(") as d where 1=1 ");
}

} // namespace

// Order matters here: the new columns come before the list query and the view that read them.
ZELT_VERSION_STEP(53)
{
    SetSchemaVersion(QStringLiteral("53"), true);
    // Step 52 makes the same call, so a database passing through both steps runs it twice, and it
    // must stay repeatable.
    AddTransitFilePagesAndCoverLetterForm();
    // The owner-list query joins ol_corp_actions on this column.
    AddColumn(QStringLiteral("reports"), QStringLiteral("reference varchar(30)"));
    AddColumn(QStringLiteral("reports"), QStringLiteral("sec_code varchar(50)"));
    AddColumn(QStringLiteral("ol_corp_actions"), QStringLiteral("issue_short_name varchar(250)"));

    auto cat = TDocCategory::CreateDocCategory();
    cat->EditIfFound(QStringLiteral("Отчеты КВБ"), QStringLiteral("Сбор списка владельцев ценных бумаг"), [&] { cat->UpdateSQLStr(kvbReportsSql_v53()); });
    if (cat->FindCategory(QStringLiteral("Корпоративные действия"), QStringLiteral("Документооборот с КВБ"))) {
        // The kinds carry their own SQL quotes and commas, whereas the keep status below is bare
        // text.
        const QString kinds = QStringLiteral("'NPTI', 'OLADVICE', 'CORPACT', 'OWNREQ', 'OWNERNOT'");
        const QString keep = QStringLiteral("WORK");
        cat->UpdateSQLStr(CorpActionDocsList(
            {CorpActionDocsSelect(CorpActionDocs::Kinds, QStringLiteral("q_docs_corp_acts"), kinds, keep),
             CorpActionDocsSelect(CorpActionDocs::ReportForms, QStringLiteral("documents"), kinds, keep),
             CorpActionDocsSelect(CorpActionDocs::Orders62And63, QStringLiteral("documents"), kinds, keep),
             CorpActionDocsSelect(CorpActionDocs::ReportsOf62, QStringLiteral("documents"), kinds, keep)}));
    }

    // A plain create view does not replace an existing view, so the old one goes first.
    ExecuteTolerant(QStringLiteral("drop view v_reports"));
    // A report with two files gives two rows, and one with no file gives none. The archive is
    // left-joined, so move_hdd and file_body_arh are null for a file without an archive row.
    ExecuteIfNotExists(QStringLiteral(
        "create view v_reports as select r.*, f.file_name, f.archived, fa.move_hdd, f.file_body, fa.file_body as file_body_arh "
        "from (((documents d inner join reports r on d.doc_id = r.doc_id) inner join doc_file df on d.doc_id=df.doc_id) inner "
        "join files f on df.file_id = f.file_id) left outer join files_arh fa on f.file_id = fa.file_id"));

    ExecuteInsertOrUpdate(QStringLiteral("insert into help_files (help_id) values ('ORD35_VEXH')"), QString());

    cat->EditIfFound(QStringLiteral("Уведомления (запросы по корпоративным действиям)"),
                          QStringLiteral("Сбор списка владельцев ценных бумаг"), [&] {
        // Removing the column before adding it under the same name avoids a second "reference" in
        // the list.
        cat->DelColumn(QStringLiteral("reference"));
        cat->AddColumn(QStringLiteral("reference"), QStringLiteral("Референс КД"), QStringLiteral("ola.reference"), 10);
    });
}

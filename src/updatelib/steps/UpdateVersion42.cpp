// Version 42: the accounts of transit participants as rows of their own, the
// print forms a descriptor offers, the owner-list notice and its counters, the
// views of the owner-list and balance-account display values, and the sort
// columns of the owner-list, information-letter and registry-notice lists.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CategoryRows.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepSupport.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

#include <utility>
#include <vector>

namespace {

// The accounts text of a participant held one account per line. Every line
// becomes a row, numbered over all participants together in the order read.
void moveParticipantAccounts()
{
    ExecuteIfNotExists(QStringLiteral(
        "create table tranzit_contragent_accounts (account_id integer not null, tranzit_contragent_id integer, "
        "account_code varchar(35), reestr_code varchar(30), "
        "constraint tranzit_contragent_accounts$PrimaryKey primary key (account_id))"));
    // The accounts column doubles as the mark of work still to do. Once it is gone the lines have
    // been moved, and a repeated run leaves here without inserting them again or touching the
    // counter.
    if (!ColumnExists(QStringLiteral("tranzit_contragents"), QStringLiteral("accounts")))
        return;

    // The whole result is copied here and the query closed before the first insert, so nothing is
    // still reading tranzit_contragents when its column is dropped below. The id stays a QVariant
    // so that a null survives until the insert.
    std::vector<std::pair<QVariant, QString>> pairs;
    QSqlQuery& q = OpenQuery(QStringLiteral("select tranzit_contragent_id, accounts from tranzit_contragents"));
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    while (q.next()) {
        const QVariant participant = q.value(0);
        // Empty parts are skipped, so a text of "A", a blank line and "B" gives two rows, and a
        // null or empty text gives none. A line of spaces is not empty and becomes a row.
        const QStringList lines = q.value(1).toString().split(lineBreak, Qt::SkipEmptyParts);
        for (const QString& line : lines)
            pairs.emplace_back(participant, line);
    }
    CloseQuery();

    // Numbers start from 0 whatever the table holds, so the move counts on finding it empty.
    // Participant 5 with two lines followed by participant 7 with one gives the ids 0, 1 and 2.
    int number = 0;
    for (const auto& [participant, line] : pairs) {
        // The account text goes in with the last arg call, which fills %2 and %3 in one pass. A
        // percent sign and digit inside an account line is therefore stored as it stands and not
        // taken for a marker.
        ExecuteStatement(QStringLiteral("insert into tranzit_contragent_accounts (account_id, tranzit_contragent_id, "
                                        "account_code) values (%1, %2, %3)")
                             .arg(number++)
                             .arg(participant.isNull() ? QStringLiteral("null") : QString::number(participant.toInt()),
                                  StepLiteral(line)));
    }
    // The counter is set up after the loop, when the highest account_id is already in the table.
    InitCounter(QStringLiteral("account_id"), QStringLiteral("tranzit_contragent_accounts"));
    // Dropping the column comes last because it is the source of the rows and the mark tested at
    // the top. Dropped any earlier, a run that broke off would have lost the accounts.
    DropColumn(QStringLiteral("tranzit_contragents"), QStringLiteral("accounts"));
}

// Builds the relation table, fills it from the form each descriptor already has, then gives
// descriptors 126 and 127 a second form. The order matters: the fill needs the table, and the
// captions for form 48 need the rows made by the fill.
void printFormRelations()
{
    ChangeNVarCharColumnLength(QStringLiteral("rpt_templates"), QStringLiteral("print_form"), 30, true);
    // The key is the pair, so a descriptor may offer several forms but each one once. The fill
    // below leans on this key to pass over relations that exist.
    ExecuteIfNotExists(QStringLiteral(
        "create table rpt_rel_od (order_desc_id integer not null, print_form_id integer not null, "
        "isactive varchar(1), caption varchar(128), "
        "constraint rpt_rel_od$PrimaryKey primary key (order_desc_id, print_form_id))"));
    ExecuteIfNotExists(QStringLiteral("alter table rpt_rel_od add constraint constr_order_desc foreign key (order_desc_id) "
                                      "references order_descriptors (order_desc_id)"));
    // With both foreign keys in place, a relation to a form without a row in rpt_templates is
    // refused. This is why the fill tests for the form and why form 49 is stored before its
    // relations.
    ExecuteIfNotExists(QStringLiteral("alter table rpt_rel_od add constraint constr_rpt_templ foreign key (print_form_id) "
                                      "references rpt_templates (print_form_id)"));
    // Each descriptor offers its present form. A descriptor whose form is not
    // stored (no form, or a number without a row) has nothing to offer, and a
    // relation already there stays as it is.
    ExecuteStatement(QStringLiteral(
        "insert into rpt_rel_od (order_desc_id, print_form_id, isactive) "
        "select od.order_desc_id, od.print_form_id, 'Y' from order_descriptors od "
        "where exists (select 1 from rpt_templates rt where rt.print_form_id = od.print_form_id) "
        "on conflict do nothing"));
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id) values (49)"), QString());

    // One descriptor with two captions: active names its form 48, inactive names the added form
    // 49.
    struct Forms {
        int desc;
        const char* active;
        const char* inactive;
    };
    const Forms forms[] = {
        {126, "ПФ 'Передаточное распоряжение' редакция КВБ", "ПФ 'Передаточное распоряжение' согласно 27 Постановлению ФКЦБ"},
        {127, "ПФ 'Распоряжение на предоставление информации' редакция КВБ",
         "ПФ 'Распоряжение на предоставление информации' сокращенная"},
    };
    for (const Forms& f : forms) {
        // This changes a row only if the fill found form 48 on the descriptor. With another form
        // there the update matches nothing, and the descriptor still gets form 49 below.
        ExecuteStatement(QStringLiteral("update rpt_rel_od set caption = %1 where order_desc_id = %2 and print_form_id = 48")
                             .arg(StepLiteral(f.active))
                             .arg(f.desc));
        // Form 49 goes in with 'N', so it is on offer beside the form marked 'Y' without taking
        // its place.
        ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, caption) "
                                             "values (%1, 49, 'N', %2)")
                                  .arg(f.desc)
                                  .arg(StepLiteral(f.inactive)),
                              QString());
    }
}

// Enters the document type OWNERNOT before the status pairs that name it. The category queries
// written by ownerListRequestCategories and allDocumentsCategory then let documents of this type
// into their lists.
void ownerListNotice()
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_types (doc_type, description, filtered) values ('OWNERNOT', %1, 1)")
                              .arg(StepLiteral("Уведомление о принятии (непринятии) списка владельцев ценных бумаг")),
                          QString());
    const std::pair<const char*, const char*> counters[] = {
        {"OWNERNOT_NUM", "Уведомление о принятии списка владельцев"},
        {"OWNER_REQ_NUM", "Нумератор запросов списков владельцев"},
    };
    for (const auto& [id, caption] : counters)
        ExecuteInsertOrUpdate(QStringLiteral("insert into s_counters (counter_id, caption, counter_value, counter_date, "
                                             "system, period) values (%1, %2, 0, current_date, 'N', '3')")
                                  .arg(StepLiteral(id), StepLiteral(caption)),
                              QString());
    for (const char* status : {"RCVD", "PRCSD"})
        InsertRowUnlessPresent(QStringLiteral("doc_type2status"), {QStringLiteral("doc_type"), QStringLiteral("doc_status")},
                               {StepLiteral("OWNERNOT"), StepLiteral(status)}, 2);
}

// Finds the categories by caption, since their ids are not fixed here as 34 is in
// allDocumentsCategory. The type column is added because the list now mixes requests and notices.
void ownerListRequestCategories()
{
    const int requests = QueryInt(QStringLiteral("select doc_category_id from doc_categories where caption = %1 "
                                                 "order by doc_category_id")
                                      .arg(StepLiteral("Запросы на списки владельцев")));
    // Without the category there is no archive under it either; a list column
    // of category 0 would belong to nothing, so the edits are skipped.
    if (requests == 0) {
        LogLine(QStringLiteral("Категория \"Запросы на списки владельцев\" не найдена: её список не меняется."));
        return;
    }
    // The search is tied to the parent because the caption "Архив" alone does not say whose
    // archive it is. A result of 0 means there is none.
    const int archive = QueryInt(QStringLiteral("select doc_category_id from doc_categories where parent_category_id = %1 "
                                                "and caption = %2 order by doc_category_id")
                                     .arg(requests)
                                     .arg(StepLiteral("Архив")));
    const QString typeCaption = QString::fromUtf8("Тип документа");
    AddListColumn(requests, QStringLiteral("doc_type_str"), typeCaption, QStringLiteral("dt.description"));
    // The query has to supply what the new column names: the field doc_type_str and the alias dt
    // used for sorting. The joins are inner, so a document whose status, keep status or type has
    // no dictionary row is not listed.
    ExecuteStatement(QStringLiteral("update doc_categories set SQL_str = %1 where doc_category_id = %2")
                         .arg(StepLiteral("select d.*, ds.description as doc_status_desc, dcs.description as keep_status_desc, "
                                  "dt.description as doc_type_str from ((documents d inner join doc_status ds on "
                                  "d.doc_status = ds.doc_status) inner join doc_keep_status dcs on d.keep_status = "
                                  "dcs.keep_status) inner join doc_types dt on d.doc_type=dt.doc_type where d.doc_type in "
                                  "('OWNREQ', 'OWNERNOT')"))
                         .arg(requests));
    // Without an archive the main category keeps the changes just made; only the archive part is
    // left out.
    if (archive == 0)
        return;
    ExecuteStatement(QStringLiteral("update doc_categories set SQL_str = %1 where doc_category_id = %2")
                         .arg(StepLiteral("select d.*, ds.description as doc_status_desc, dcs.description as keep_status_desc, "
                                  "dt.description as doc_type_str from documents d, doc_status ds, doc_keep_status dcs, "
                                  "doc_types dt where d.doc_type in ('OWNREQ', 'OWNERNOT') and d.keep_status = 'ARCHIVE' "
                                  "and d.doc_status = ds.doc_status and d.keep_status = dcs.keep_status and d.doc_type = "
                                  "dt.doc_type"))
                         .arg(archive));
    AddListColumn(archive, QStringLiteral("doc_type_str"), typeCaption, QStringLiteral("dt.description"));
}

void allDocumentsCategory()
{
    // Left joins keep a document in the list when it has no report or no order. Inner joins would
    // demand both of every document and leave the list nearly bare.
    ExecuteStatement(QStringLiteral("update doc_categories set SQL_str = %1 where doc_category_id = 34")
                         .arg(StepLiteral("select d.doc_date, d.doc_num, d.doc_status, d.doc_id, ds.description, d.doc_type,  "
                                  "dt.description as doc_type_str from (((documents AS d left join reports AS r ON "
                                  "r.doc_id = d.doc_id) left join orders AS o ON o.doc_id = d.doc_id) left join doc_status "
                                  "ds ON ds.doc_status = d.doc_status) left join doc_types dt ON dt.doc_type = d.doc_type "
                                  "where d.keep_status = 'WORK' and d.doc_type in ('ORDER', 'REPORT', 'INFOLET', 'OWNREQ', "
                                  "'UVED', 'NPTI', 'OWNERNOT')")));
    // The alias dt comes from the query above, so the two statements have to change together.
    ExecuteStatement(QStringLiteral("update doc_list_columns set sort_column = 'dt.description' "
                                    "where doc_category_id = 34 and field_name = 'doc_type_str'"));
}

// Pairs a field of a list with the expression to sort it by. The alias in that expression must be
// one the query of the category defines.
struct SortColumn {
    const char* field;
    const char* sortColumn;
};

struct CaptionSortColumns {
    const char* caption;
    std::vector<SortColumn> columns;
};

// Works in two passes, first over the categories with the captions, then over their child
// categories. It runs after ownerListRequestCategories, which adds the doc_type_str column; an
// update that finds no such column changes nothing.
void listSortColumns()
{
    const std::vector<SortColumn> statusColumns = {{"doc_status_desc", "ds.description"}, {"keep_status_desc", "dcs.description"}};
    std::vector<SortColumn> withType = statusColumns;
    withType.push_back({"doc_type_str", "dt.description"});
    const CaptionSortColumns lists[] = {
        {"Информационные письма", statusColumns},
        {"Запросы на списки владельцев", withType},
        {"Уведомления из реестров", statusColumns},
    };
    for (const CaptionSortColumns& list : lists)
        for (const SortColumn& c : list.columns)
            ExecuteStatement(QStringLiteral("update doc_list_columns set sort_column = %1 from doc_categories c "
                                            "where c.doc_category_id = doc_list_columns.doc_category_id and c.caption = %2 "
                                            "and doc_list_columns.field_name = %3")
                                 .arg(StepLiteral(c.sortColumn), StepLiteral(list.caption), StepLiteral(c.field)));
    // The first pass reached every category with the caption, while this one takes the children of
    // the one with the lowest id. If the caption is unknown, min gives null and no row matches.
    // The markers stand as %1, %3, %2 in the text, but arg fills them by number, so the caption
    // still lands in %2.
    for (const CaptionSortColumns& list : lists)
        for (const SortColumn& c : list.columns)
            ExecuteStatement(QStringLiteral("update doc_list_columns set sort_column = %1 where field_name = %3 and "
                                            "doc_category_id in (select doc_category_id from doc_categories where "
                                            "parent_category_id = (select min(doc_category_id) from doc_categories "
                                            "where caption = %2))")
                                 .arg(StepLiteral(c.sortColumn), StepLiteral(list.caption), StepLiteral(c.field)));
}

} // namespace

ZELT_VERSION_STEP(42)
{
    SetSchemaVersion(QStringLiteral("42"), true);
    moveParticipantAccounts();
    printFormRelations();
    // The column has to exist before the update below can fill it, and that update sets the name
    // for the single order type 5RESTR09.
    AddColumn(QStringLiteral("order_codes"), QStringLiteral("alt_order_name varchar(60)"));
    ExecuteStatement(QStringLiteral("update order_codes set alt_order_name = %1 where order_type_id = '5RESTR09'")
                         .arg(StepLiteral("Запрос на предоставление информации Н.Д.")));
    // PostgreSQL fixes the columns of select * when the view is created. A column added to
    // display_values later appears here only once the view is built anew.
    ExecuteIfNotExists(QStringLiteral("create view v_dict_partad as select * from display_values where group_id = 'OWNER_LIST'"));
    ExecuteIfNotExists(
        QStringLiteral("create view v_dict_balance_accounts as select * from display_values where group_id = 'balance_accounts'"));
    ChangeNVarCharColumnLength(QStringLiteral("bank_props"), QStringLiteral("proper_cod"), 60, true);
    ownerListNotice();
    ownerListRequestCategories();
    allDocumentsCategory();
    listSortColumns();
}

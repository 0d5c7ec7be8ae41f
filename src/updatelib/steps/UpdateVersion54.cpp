// Version 54: the document kind DIRECT for the collection-of-list orders 62
// and 63, which the document lists now show as such (v_documents_ext); the
// captions of the owner-list categories; the lists of the depository's
// documents, orders and corporate actions over that view; the shown status of
// corporate actions only for new and running ones.
#include "updatelib/VersionStep.h"

#include "updatelib/DocCategory.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CorporateActionLists.h"
#include "updatelib/steps/CorporateActionViews.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// Builds the order list for one keep status: keep replaces the only %1, so "DEL" ends the query
// with d.keep_status = 'DEL'. The documents come from v_documents_ext, where orders of types 62
// and 63 carry the kind DIRECT, so the test for 'ORDER' leaves them out of this list. The request
// view is joined from the left: an order without a request stays listed with an empty info_text.
QString ordersListSql(const char* keep)
{
    // The inner joins drop an order whose status, keep status, descriptor or order code has no
    // matching row.
    return QStringLiteral(
               "SELECT oc.order_type_id, oc.ORDER_NAME, d.Doc_Date, d.DOC_NUM, d.doc_status, ds.description AS doc_status_desc, "
               "d.DOC_ID, dks.description AS keep_status_desc, false AS is_selected, oreq.info_text, o.reg_n, o.reg_dt, "
               "o.depo_acc_code, o.section_code, o.depz_with, o.contragent, o.sec_code_count, o.secur_name, o.base, "
               "o.detalisation FROM ((order_codes AS oc INNER JOIN order_descriptors AS od ON oc.order_type_id = "
               "od.order_type_id) INNER JOIN ((doc_status AS ds INNER JOIN (doc_keep_status AS dks INNER JOIN v_documents_ext AS d "
               "ON dks.keep_status = d.keep_status) ON ds.doc_status = d.doc_status) INNER JOIN orders AS o ON d.DOC_ID = "
               "o.DOC_ID) ON od.order_desc_id = o.order_desc_id) LEFT JOIN v_order_request oreq ON d.DOC_ID = oreq.doc_id "
               "WHERE d.Doc_Type='ORDER' and d.keep_status = '%1'")
        .arg(QLatin1String(keep));
}

// Joins two selects into one list text. Both read q_docs_corp_acts with the same kinds and keep
// status and differ only in the CorpActionDocs variant, so a change to the kinds reaches both
// halves at once.
QString corpActionsSql(const QString& keep)
{
    // The quotes and commas are part of the value: it is a piece of SQL text, and a new kind has
    // to be added with its own quotes.
    const QString kinds = QStringLiteral("'NPTI', 'OLADVICE', 'CORPACT', 'OWNREQ', 'OWNERNOT', 'DIRECT'");
    return CorpActionDocsList(
        {CorpActionDocsSelect(CorpActionDocs::Kinds, QStringLiteral("q_docs_corp_acts"), kinds, keep),
         CorpActionDocsSelect(CorpActionDocs::ReportFormsOrOrders, QStringLiteral("q_docs_corp_acts"), kinds, keep)});
}

} // namespace

// The steps build on each other: captions are renamed before they serve as lookup keys, and
// v_documents_ext is created before the corporate action views that read it are replaced.
ZELT_VERSION_STEP(54)
{
    SetSchemaVersion(QStringLiteral("54"), true);
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_types (doc_type, description, filtered) values ('DIRECT', %1, 1)")
                              .arg(StepLiteral("Распоряжение по сбору списков")),
                          QString());
    // Settles the caption whether the row was just inserted or was there before; the inserted
    // wording has "списков", the final one "списка".
    ExecuteStatement(QStringLiteral("update doc_types set description = %1 where doc_type = 'DIRECT'")
                         .arg(StepLiteral("Распоряжение по сбору списка")));

    auto cat = TDocCategory::CreateDocCategory();
    const QString collection = QStringLiteral("Сбор списка владельцев ценных бумаг");
    const QString directions = QStringLiteral("Распоряжения по сбору списка");
    const QString acceptUntil = QStringLiteral("Приём распоряжений до");
    // This rename has to come first, because the edits below look for the category, or for its
    // child, under the new caption.
    cat->EditIfFound(QStringLiteral("Распоряжения на формирование списка"), collection, [&] { cat->RenameCategory(directions); });
    // The old caption is passed with "е" in "Прием" here and with "ё" for finish_date below. These
    // are different strings, so they should not be unified.
    cat->EditIfFound(directions, collection, [&] { cat->RenameColumn(QStringLiteral("finish_red"), QStringLiteral("Прием поручений до"), acceptUntil); });
    cat->EditIfFound(QStringLiteral("Уведомления (запросы по корпоративным действиям)"), collection, [&] { cat->RenameColumn(QStringLiteral("finish_date"), QStringLiteral("Приём поручений до"), acceptUntil); });
    cat->EditIfFound(QStringLiteral("Удаленные"), directions, [&] { cat->RenameColumn(QStringLiteral("finish_red"), QStringLiteral("Прием поручений до"), acceptUntil); });
    cat->EditIfFound(QStringLiteral("Отчеты КВБ"), collection, [&] {
        cat->RenameColumn(QStringLiteral("order_num_out"), QStringLiteral("Исх.№ поручения"), QStringLiteral("Исх. № распоряжения"));
        cat->RenameColumn(QStringLiteral("order_num"), QStringLiteral("Рег. № поручения"), QStringLiteral("Рег. № распоряжения"));
    });
    cat->EditIfFound(QStringLiteral("Документы без идентификатора"), QStringLiteral("Документооборот с участниками ЭДО КВБ"), [&] { cat->RenameCategory(QStringLiteral("Нетипизированные документы")); });

    // Both joins are left joins, so a document without an order keeps its row: its order type is
    // null, the CASE falls to the else branch and doc_type stays as stored. An order of type '62'
    // reads DIRECT, while one of type '142' keeps its stored kind. The documents table itself is
    // not changed.
    ExecuteIfNotExists(QStringLiteral(
        "create view v_documents_ext as select d.doc_id, d.doc_date, case when od.order_type_id in ('62', '63') then 'DIRECT' "
        "else d.doc_type end as doc_type, d.doc_status, d.keep_status, d.doc_num, d.doc_read from (documents d left join orders o "
        "on o.doc_id = d.doc_id) left join order_descriptors od on od.order_desc_id = o.order_desc_id"));
    // q_docs_corp_acts now reads v_documents_ext; q_corp_acts follows in item 7,
    // both through one replacement of the three views.

    cat->EditIfFound(QStringLiteral("Документооборот с КВБ"), QString(), [&] {
        // 'DIRECT' has to be in this list: the view no longer reports orders 62 and 63 as 'ORDER',
        // so without it they would vanish from the document flow. Reports and orders are joined
        // from the left because a document need not have a row in either.
        cat->UpdateSQLStr(QStringLiteral(
            "select d.doc_date, d.doc_num, d.doc_status, d.doc_id, ds.description, d.doc_type,  dt.description as doc_type_str from "
            "(((v_documents_ext AS d left join reports AS r ON r.doc_id = d.doc_id) left join orders AS o ON o.doc_id = d.doc_id) "
            "left join doc_status ds ON ds.doc_status = d.doc_status) left join doc_types dt ON dt.doc_type = d.doc_type where "
            "d.keep_status = 'WORK' and d.doc_type in ('ORDER', 'REPORT', 'INFOLET', 'OWNREQ', 'UVED', 'NPTI', 'OWNERNOT', "
            "'OLADVICE', 'CORPACT', 'DIRECT')"));
    });

    // Each pair is a category's caption and its parent's caption. The parent is needed because
    // "Удаленные" and "Архив" also occur elsewhere in the tree.
    const std::pair<const char*, const char*> orderLists[] = {
        {"Поручения", "Документооборот с КВБ"}, {"Удаленные", "Поручения"}, {"Архив", "Поручения"}};
    // Matched to orderLists by position: "Поручения" gets WORK, "Удаленные" DEL and "Архив"
    // ARCHIVE.
    const char* const keeps[] = {"WORK", "DEL", "ARCHIVE"};
    // The bound is written by hand, so a further list needs an entry in both arrays and a higher
    // bound.
    for (int i = 0; i < 3; ++i)
        cat->EditIfFound(QString::fromUtf8(orderLists[i].first), QString::fromUtf8(orderLists[i].second), [&] { cat->UpdateSQLStr(ordersListSql(keeps[i])); });

    // The working list and the archive share one builder and differ only in the keep status.
    cat->EditIfFound(QStringLiteral("Корпоративные действия"), QStringLiteral("Документооборот с КВБ"), [&] { cat->UpdateSQLStr(corpActionsSql(QStringLiteral("WORK"))); });
    cat->EditIfFound(QStringLiteral("Архив"), QStringLiteral("Корпоративные действия"), [&] { cat->UpdateSQLStr(corpActionsSql(QStringLiteral("ARCHIVE"))); });

    // Runs after v_documents_ext has been created, because PostgreSQL resolves the relations a
    // view reads at the moment the view is created.
    ReplaceCorporateActionViews(CorpActsViewForm::Version54);
}

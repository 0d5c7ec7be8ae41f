/*
 * Composes the selects for lists of corporate-action documents and joins them into one query. Each
 * variant puts its own joins and filter around a shared core that adds the descriptions, and
 * returns the same columns, so the results can be combined freely by union.
 */
#include "updatelib/steps/CorporateActionLists.h"

#include "updatelib/steps/StepSupport.h"

#include <QStringList>

QString CorpActionDocsSelect(CorpActionDocs which, const QString& source, const QString& kinds, const QString& keep)
{
    const QString columns = QStringLiteral(
        "d.doc_id, d.doc_date, d.doc_type, d.doc_status, d.keep_status, d.doc_num, d.doc_read, ds.description as doc_status_desc, "
        "ks.description as keep_status_desc, dt.description as doc_type_desc");
    // Has no outer parentheses, so variants that join further tables wrap it in their own. The
    // inner joins drop documents whose status, keep status or kind has no description row.
    const QString described = QStringLiteral(
        "((%1 d inner join doc_status ds on ds.doc_status = d.doc_status) inner join doc_keep_status ks on ks.keep_status = "
        "d.keep_status) inner join doc_types dt on dt.doc_type = d.doc_type")
                                  .arg(source);
    const QString keepCondition = QStringLiteral("d.keep_status = %1").arg(StepLiteral(keep));
    switch (which) {
    case CorpActionDocs::Kinds:
        // kinds goes in as it stands and must be a ready list of quoted literals, such as 'NPTI',
        // 'DIRECT'; the other variants ignore it.
        return QStringLiteral("select %1 from %2 where d.doc_type in (%3) and %4").arg(columns, described, kinds, keepCondition);
    case CorpActionDocs::Orders62And63:
        return QStringLiteral("select %1 from ((%2) inner join orders o on o.doc_id = d.doc_id) inner join order_descriptors od on "
                              "od.order_desc_id = o.order_desc_id where od.order_type_id in ('62', '63') and %3")
            .arg(columns, described, keepCondition);
    case CorpActionDocs::ReportsOf62:
        // The left joins neither filter reports nor add columns to the result.
        return QStringLiteral("select %1 from (((%2) inner join reports rp on rp.doc_id = d.doc_id) left join ol_order62 ord62 on "
                              "rp.order_doc_id = ord62.doc_id) left join v_partad_dict_evnt cod on cod.kvb_code = "
                              "ord62.corporate_action_code where rp.order_t_id = '62' and %3")
            .arg(columns, described, keepCondition);
    case CorpActionDocs::ReportForms:
        return QStringLiteral("select %1 from (%2) inner join reports rp on rp.doc_id = d.doc_id where rp.out_form in ('GS610', "
                              "'IS062', 'GS070') and %3")
            .arg(columns, described, keepCondition);
    case CorpActionDocs::ReportFormsOrOrders:
        return QStringLiteral("select %1 from (%2) inner join reports rp on rp.doc_id = d.doc_id where (rp.out_form in ('GS610', "
                              "'IS062', 'GS070') or (rp.order_t_id in ('61', '62', '63'))) and %3")
            .arg(columns, described, keepCondition);
    }
    return {};
}

QString CorpActionDocsList(const QStringList& selects)
{
    // Needs at least one select, as an empty list leaves invalid SQL. Plain "union" removes equal
    // rows between selects, and "where 1=1" lets further conditions follow with "and".
    return QStringLiteral("select * from( ") + selects.join(QStringLiteral(" union ")) + QStringLiteral(") as d where 1=1");
}

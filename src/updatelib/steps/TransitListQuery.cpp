/*
 * Both variants return a constant text that ends in a space, so a caller can append its condition
 * directly. Their first nine columns stand in the same order, and AGREED comes last, so reading by
 * position works for either.
 */
#include "updatelib/steps/TransitListQuery.h"

QString TransitListQuery(bool withAgreement)
{
    if (!withAgreement)
        return QStringLiteral(
            "select d.doc_id, d.doc_date, d.doc_status, d.doc_num, t.CONTRAGENT_CODE, t.RECIPIENT_DELIV_TIME, "
            "ds.description, od.order_type_id, oc.order_name from (((documents as d inner join tranzit_docs as t on "
            "d.doc_id=t.doc_id) inner join order_descriptors as od on t.order_desc_id=od.order_desc_id) inner join "
            "doc_status as ds on d.doc_status=ds.doc_status) inner join order_codes as oc on "
            "od.order_type_id=oc.order_type_id ");
    // The left join keeps a transit document that has no agreement row, and its AGREED is then
    // NULL rather than a refusal.
    return QStringLiteral(
        "select d.doc_id, d.doc_date, d.doc_status, d.doc_num, t.CONTRAGENT_CODE, t.RECIPIENT_DELIV_TIME, "
        "ds.description, od.order_type_id, oc.order_name, tda.AGREED from ((((documents as d inner join tranzit_docs "
        "as t on d.doc_id=t.doc_id) inner join order_descriptors as od on t.order_desc_id=od.order_desc_id) inner "
        "join doc_status as ds on d.doc_status=ds.doc_status) inner join order_codes as oc on "
        "od.order_type_id=oc.order_type_id) left join tranzit_doc_agr_sell as tda on "
        "tda.tranzit_doc_id=t.tranzit_doc_id ");
}

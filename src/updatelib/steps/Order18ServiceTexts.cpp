#include "updatelib/steps/Order18ServiceTexts.h"

QString Order18MarkReportSql(bool fromCodeList)
{
    const QString agreements =
        fromCodeList ? QStringLiteral("m.codelist")
                     : QStringLiteral("(select string_agg(cast(a.code as varchar(4)) || ', ', '' order by a.order_agr_id) "
                                      "from order18m_agr a where a.order_markup_id = m.order_markup_id)");
    return QStringLiteral(
               "select os.DOC_ID as ID, os.REG_N, os.REG_DT, os.REJECTED, oc.order_name as OPERAT_N, "
               "p1.SHORT_NAME as DEPOSIT_N, p2.SHORT_NAME as CONTRAG_N, o.deponent_c, p3.SHORT_NAME as dep_name, "
               "m.acc_code, m.section_code, m.security_code, m.quantity1, m.priority, %1 as agr_res, "
               "cast('%s' as varchar(254)) as SIGN_FIO, cast('%s' as varchar(254)) as SIGN_POS "
               "from orders os inner join order18 o on o.DOC_ID = os.DOC_ID "
               "inner join order_descriptors od on od.order_desc_id = os.order_desc_id "
               "inner join order_codes oc on oc.order_type_id = od.order_type_id "
               "left join persons p1 on p1.person_code = os.DEPOSIT_C "
               "left join persons p2 on p2.person_code = os.CONTRAG_C "
               "left join persons p3 on p3.person_code = o.deponent_c "
               "left join order18m_markup m on m.doc_id = o.DOC_ID where o.DOC_ID = %d")
               .arg(agreements) +
           (fromCodeList ? QStringLiteral(" order by m.order_markup_id") : QString());
}

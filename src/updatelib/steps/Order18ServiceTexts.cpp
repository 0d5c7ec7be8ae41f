/*
 * Builds the SQL texts with which two kinds of order 18 are printed or exported. The functions
 * only return strings: they run nothing and share no state. The printf-style placeholders %s and
 * %d stay in the result for whoever runs the stored text, while Qt's own %1 is filled here. In all
 * three texts the detail rows are left-joined, so an order without details still gives one row
 * with those columns null.
 */
#include "updatelib/steps/Order18ServiceTexts.h"

// Both variants return the same columns under the same names, so a print form can read either;
// they differ in where agr_res comes from and in the sorting.
QString Order18MarkReportSql(bool fromCodeList)
{
    // The subquery puts ", " after each code and joins with an empty separator, so codes 1 and 2
    // give "1, 2, " with the ending comma kept. A marking row without agreements gives null. The
    // cast cuts a code to four characters.
    const QString agreements =
        fromCodeList ? QStringLiteral("m.codelist")
                     : QStringLiteral("(select string_agg(cast(a.code as varchar(4)) || ', ', '' order by a.order_agr_id) "
                                      "from order18m_agr a where a.order_markup_id = m.order_markup_id)");
    // QString::arg replaces only a percent sign followed by a number, so '%s' and %d pass through
    // untouched. They expect the signer's name, the signer's position and the document id, in that
    // order. The sort by order_markup_id is added only when the codes come from codelist;
    // otherwise the row order is left to the database.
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

QString Order18YReportSql()
{
    // The union drops equal pairs of code and name, so an obligation found under the same name in
    // both tables is joined once and does not double the securities lines. Persons are
    // left-joined, so an unknown code leaves the name null and does not lose the order. The
    // placeholders are the signer's name and position, then the document id.
    return QStringLiteral(
        "select os.DOC_ID as ID, os.REG_N, os.REG_DT, os.REJECTED, oc.order_name as OPERAT_N, p1.SHORT_NAME as DEPOSIT_N, "
        "p2.SHORT_NAME as CONTRAG_N, o.deponent_c, o.dep_acc_c, o.sec_c, o.con_code, o.con_acc_c, o.con_sec_c, "
        "o.exposure_num, o.obligation_type, o.termntn_dt, o.termntn_flag, o.add_info, ag.name as obligat_name, "
        "p3.SHORT_NAME as deponent_name, p4.SHORT_NAME as con_name, s.SEC_CODE, s.quantity as Security_q, "
        "s.field_value as in_out, s.depo_acc_c as depo_acc, s.section_code as sect_code, s.sec_exposure_num as exp_num, "
        "cast('%s' as varchar(254)) as SIGN_FIO, cast('%s' as varchar(254)) as SIGN_POS "
        "from orders os inner join order18 o on o.DOC_ID = os.DOC_ID "
        "inner join order_descriptors od on od.order_desc_id = os.order_desc_id "
        "inner join order_codes oc on oc.order_type_id = od.order_type_id "
        "left join persons p1 on p1.person_code = os.DEPOSIT_C left join persons p2 on p2.person_code = os.CONTRAG_C "
        "left join persons p3 on p3.person_code = o.deponent_c left join persons p4 on p4.person_code = o.con_code "
        "left join (select code, name from suo_agreem union select agreem_rule_code, agreem_rule_name from "
        "suo_agreem_rule) ag on ag.code = o.obligation_type "
        "left join order_sec s on s.DOC_ID = o.DOC_ID where o.DOC_ID = %d order by s.order_sec_id");
}

QString Order18YXmlSql()
{
    // Gives codes without looking up names and has no signer columns, so its single placeholder is
    // the document id, unlike the print select with its three. The sort by order_sec_id keeps the
    // securities lines in a fixed order.
    return QStringLiteral(
        "select os.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, od.ORDER_TYPE_ID as ORDER_T_ID, "
        "os.EXECUTE_DT, os.EXPIRAT_DT, o.deponent_c, o.con_code, o.obligation_type, o.add_info, s.Sec_Dir, s.sec_code, "
        "s.quantity, s.field_value, s.depo_acc_c, s.section_code, s.sec_exposure_num "
        "from orders os inner join order18 o on o.DOC_ID = os.DOC_ID inner join order_descriptors od on "
        "od.order_desc_id = os.order_desc_id left join order_sec s on s.DOC_ID = o.DOC_ID where o.DOC_ID = %d "
        "order by s.order_sec_id");
}

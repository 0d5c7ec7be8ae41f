// Version 59: validation of transit documents on check; the registrar's list
// of persons entitled to income (4RESTR08) as a transit order with its pages,
// template and document versions, listed with the registrar's orders.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/DocCategory.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

// Descriptor 149 ties the parts together: its row is written first, and the pages, the template
// and the document versions then refer to that number.
ZELT_VERSION_STEP(59)
{
    SetSchemaVersion(QStringLiteral("59"), true);
    // PostgreSQL gives the default to the rows already in the table, so existing transit documents
    // read 'Y' as well.
    ExecuteTolerant(QStringLiteral("alter table tranzit_docs add column validate_on_check varchar(1) default 'Y'"));
    ExecuteStatement(QStringLiteral("update order_codes set order_name = %1 where order_type_id = '4RESTR08'")
                         .arg(StepLiteral("Список владельцев. Список лиц, имеющих право на получение доходов")));

    // The row goes in as inactive and is switched on by the call that follows. FlagLiteral is
    // given the table and the column because the form of a flag is not fixed: isactive may be a
    // Boolean, which version 61 turns into 'Y' or 'N'.
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, template_id, "
                                         "print_form_id, editor_version, isactive) values (149, '4RESTR08', '', -1, 999, 1, %1)")
                              .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false)),
                          QString());
    SetOrderDescriptorActive(149, true);
    ExecuteStatement(QStringLiteral("update order_codes set in_use = 'Y' where order_type_id = '4RESTR08'"));

    // Clearing the pages first keeps a repeated run from doubling them: afterwards descriptor 149
    // has just the three rows inserted next.
    ExecuteStatement(QStringLiteral("delete from order_views where order_desc_id = 149"));
    ExecuteStatement(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (149, 'trz_stnd', 0), "
                                    "(149, 'history', 4), (149, 'trzfiles', 7)"));
    SetDescriptorXmlTemplate(QStringLiteral("REGISTER_OF_SHAREHOLDERS"), 1, 149);

    // Each pair is a document version and its XML schema. The schema numbers do not follow the
    // versions, so they cannot be computed: the first pair writes (22, 149, 5), the last (25, 149,
    // 2).
    for (const auto& [version, schema] : {std::pair{22, 5}, std::pair{23, 6}, std::pair{24, 3}, std::pair{25, 2}})
        ExecuteInsertOrUpdate(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (%1, 149, "
                                             "%2)")
                                  .arg(version)
                                  .arg(schema),
                              QString());

    auto cat = TDocCategory::CreateDocCategory();
    // The list shows current transit documents of three order types, with '4RESTR08' among them.
    // Version 62 writes the same filter to this category again, so a change made here alone is
    // lost once a database reaches that version.
    cat->EditIfFound(QStringLiteral("Распоряжения"), QStringLiteral("Марвет КВБ. Документооборот регистратора"), [&] {
        cat->UpdateSQLStr(QStringLiteral(
            "select d.doc_id, d.doc_date, d.doc_status, d.doc_num, t.CONTRAGENT_CODE, t.RECIPIENT_DELIV_TIME, ds.description, "
            "od.order_type_id, oc.order_name from (((documents as d inner join tranzit_docs as t on d.doc_id=t.doc_id) inner join "
            "order_descriptors as od on t.order_desc_id=od.order_desc_id) inner join doc_status as ds on "
            "d.doc_status=ds.doc_status) inner join order_codes as oc on od.order_type_id=oc.order_type_id where "
            "d.doc_type='TRANZIT' and od.order_type_id in ('4RESTR01', '4RESTR02', '4RESTR08') and "
            "t.is_current='Y'"));
    });
}

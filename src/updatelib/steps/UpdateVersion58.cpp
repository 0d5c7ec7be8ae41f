// Version 58: the deleted corporate actions get a category of their own under
// the owner-list collection; wider operator accounts and base document numbers.
#include "updatelib/VersionStep.h"

#include "updatelib/DocCategory.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

// The category's query and its columns are set inside one callback, since the columns refer to
// names and aliases of that query: a renamed alias there must be followed in the column table.
ZELT_VERSION_STEP(58)
{
    SetSchemaVersion(QStringLiteral("58"), true);
    ChangeNVarCharColumnLength(QStringLiteral("ol_tempDBF"), QStringLiteral("OPER_ACC"), 70, true);

    auto cat = TDocCategory::CreateDocCategory();
    const QString caption = QStringLiteral("Удаленные");
    const QString parent = QStringLiteral("Сбор списка владельцев ценных бумаг");
    // The caption alone does not identify the category, as version 54 edits other categories
    // called "Удаленные" under different parents; the parent caption tells them apart.
    cat->EditCreated(caption, parent, QStringLiteral(" "), QStringLiteral("CORPACT"), 6, [&] {
        // Deleted documents are picked by keep_status 'DEL'. The inner join on doc_id limits the
        // list to documents with a row in ol_corp_actions, while securities is joined from the
        // left, so an action whose security code is not in that table still appears, with an empty
        // security_name.
        cat->UpdateSQLStr(QStringLiteral(
            "select d.doc_id as doc_id, d.doc_date as doc_date, d.keep_status, d.finish_date, d.transf_pro_desc, d.provision_desc, "
            "d.doc_status, ds.description as doc_status_desc, sec.short_name as security_name, ca.security_code as security_code, "
            "ca.* from ((q_corp_acts d inner join ol_corp_actions ca on d.doc_id = ca.doc_id) inner join doc_status as ds on "
            "d.doc_status = ds.doc_status) left join securities as sec on sec.security_c = ca.security_code where d.keep_status = "
            "'DEL'"));
        // The field is the name in the query's result, and sort is the expression to order by.
        // They differ where the shown value comes from a joined table: doc_status_desc sorts by
        // ds.description, security_name by sec.short_name.
        const struct {
            const char* field;
            const char* caption;
            int order;
            const char* sort;
        } columns[] = {
            {"reference", "Референс КД (КВБ)", 10, "reference"},
            {"c_t_code", "Код типа КД", 20, "c_t_code"},
            {"c_t_name", "Название типа КД", 30, "c_t_name"},
            {"r_d_code", "Код типа списка", 40, "r_d_code"},
            {"provision_desc", "Раскрытие владельцев депонентом", 50, "provision_desc"},
            {"finish_date", "Приём поручений до", 60, "ca.finish_dat"},
            {"fixing_dat", "Дата фиксации", 70, "fixing_dat"},
            {"issuer_nam", "Эмитент/Управляющая компания", 80, "issuer_nam"},
            {"transf_pro_desc", "Перечисление через расчетный счет КВБ", 90, "transf_pro_desc"},
            {"event_date", "Плановая дата выплаты", 100, "event_date"},
            {"doc_status_desc", "Состояние КД", 110, "ds.description"},
            {"security_code", "Код ценной бумаги", 120, "security_code"},
            {"security_name", "Наименование ценной бумаги", 120, "sec.short_name"},
            {"doc_date", "Дата документа", 120, "doc_date"},
        };
        // AddColumn takes the sort expression before the order number, the reverse of the struct.
        // Captions are Cyrillic and must go through fromUtf8; the other texts are plain ASCII, for
        // which fromLatin1 is enough.
        for (const auto& c : columns)
            cat->AddColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), QString::fromLatin1(c.sort), c.order);
    });

    ChangeNVarCharColumnLength(QStringLiteral("order_doc_bases"), QStringLiteral("ddoc_num"), 25, true);
}

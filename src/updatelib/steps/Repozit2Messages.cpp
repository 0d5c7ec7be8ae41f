/*
 * Writes the database rows that make up a repository message, renames product types and builds the
 * calls that grant rights on document codes. A message is written from its order code outward:
 * descriptor, version, template, print form, pages and event links, each using ids or names from
 * the steps before. Renaming a product type exists in two forms, a PL/pgSQL block and direct
 * statements, built from the same SQL texts so that both decide alike. Rights are first collected
 * as call texts, which lets a caller join several lists before they are carried out.
 */
#include "updatelib/steps/Repozit2Messages.h"

#include "core/Exceptions.h"
#include "core/text/FormatText.h"
#include "updatelib/KeptPlpgsql.h"
#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/RepozitDocuments.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

#include <QVariantList>

namespace {

// The result goes between quotes that the format already has, as in '%s'; a format without them
// would produce broken SQL.
QString Txt_Repozit2Messages(const QString& text)
{
    return QuoteSqlText(text, false, false);
}

// The repository's message format 3.0: its schema and print form.
constexpr int kRepozit2Schema = 30;
// The print form with this id is inserted into rpt_templates by the format 3.0 install, not here.
constexpr int kRepozit2PrintForm = 200;

// The statement that counts the descriptor's product types of the code, its
// count going into the PL/pgSQL variable when one is named.
QString productCodeCount(const QString& code, int orderDescId, const QString& into = QString())
{
    // With into = "new_code_rows" the text begins "select count(*) into new_code_rows from", which
    // is valid only inside the block; without it, it is a plain query for CountRows. The variable
    // name is SQL and therefore not quoted.
    return FormatText(QStringLiteral("select count(*)%s from rpz2_product_type where order_desc_id = %d and code = '%s'"),
                      {into.isEmpty() ? QString() : QStringLiteral(" into ") + into, orderDescId, Txt_Repozit2Messages(code)});
}

void CheckProductList(const QString& code, const QStringList& products)
{
    // Four entries make two products and pass, three leave a code without a name and raise the
    // exception. An empty list passes as well.
    if (products.size() % 2 != 0)
        throw Exception(FormatText(QStringLiteral("Неверно задан перечень продуктов для документа %s"), {code}));
}

} // namespace

// The order code is renewed on a repeated run, while descriptor, version, template, print-form
// link and pages are only added if absent. The event links are always rebuilt from the list, so an
// event dropped from it disappears.
void RegisterRepozit2Message(const QString& code, const QString& name, const QString& xmlTemplateName,
                             int orderDescId, int docVersionId, const QString& outForm,
                             const QStringList& eventModelCodes, bool withPrintForm)
{
    ExecuteInsertOrUpdateSameArgs(
        QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, "
                       "hde_max_period, in_use, out_form) values ('%0:s', '%1:s', 0, 'REPOZIT2', 0, 0, 'Y', '%2:s')"),
        QStringLiteral("update order_codes set out_form = '%2:s', order_name = '%1:s' where order_type_id = '%0:s'"),
        {Txt_Repozit2Messages(code), Txt_Repozit2Messages(name), Txt_Repozit2Messages(outForm)});
    // Starts with xml_template_id -1 as a placeholder; the binding below replaces it once the
    // template row is certain to exist.
    ExecuteInsertOrUpdateFmt(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, "
                                            "print_form_id, editor_version, isactive, xml_template_id) "
                                            "values (%d, '%s', -1, null, 1, 'Y', -1)"),
                             {orderDescId, Txt_Repozit2Messages(code)}, QString(), {});
    ExecuteInsertOrUpdateFmt(
        QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (%d, %d, %d)"),
        {docVersionId, orderDescId, kRepozit2Schema}, QString(), {});
    // Several messages may name the same template. The first one inserts it with an empty body,
    // and later ones keep the row together with any body it has received since.
    ExecuteInsertOrUpdateFmt(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, "
                                            "xml_template_version, xml_version) values ('%s', '', 1, '1')"),
                             {Txt_Repozit2Messages(xmlTemplateName)}, QString(), {});
    SetDescriptorXmlTemplateByXmlVersion(xmlTemplateName, QStringLiteral("1"), orderDescId);
    if (withPrintForm)
        ExecuteInsertOrUpdateFmt(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, "
                                                "doc_version_id) values (%d, %d, 'Y', %d)"),
                                 {orderDescId, kRepozit2PrintForm, docVersionId}, QString(), {});
    // RM codes get no editor pages. For CM021 the rows are (801, 'rpz2_gen_editor', 0, 1001) and
    // (801, 'history', 3, 1001).
    if (code.startsWith(QLatin1String("CM"))) {
        const QString page = QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, "
                                            "doc_version_id) values (%d, '%s', %d, %d)");
        ExecuteInsertOrUpdateFmt(page, {orderDescId, QStringLiteral("rpz2_gen_editor"), 0, docVersionId}, QString(), {});
        ExecuteInsertOrUpdateFmt(page, {orderDescId, QStringLiteral("history"), 3, docVersionId}, QString(), {});
    }
    ExecuteStatementFmt(QStringLiteral("delete from rpz2_ref_events_model where order_desc_id = %d"), {orderDescId});
    // The id is selected by code, so an unknown event inserts no row. The "not exists" part covers
    // a code listed twice: the second insert finds the link of the first and adds nothing.
    for (const QString& event : eventModelCodes)
        ExecuteStatementFmt(QStringLiteral("insert into rpz2_ref_events_model (events_model_id, order_desc_id) "
                                           "select m.id, %d from rpz2_events_model m where m.code = '%s' "
                                           "and not exists (select 1 from rpz2_ref_events_model r "
                                           "where r.events_model_id = m.id and r.order_desc_id = %d)"),
                            {orderDescId, Txt_Repozit2Messages(event), orderDescId});
}

void RegisterRepozit2MessageWithProducts(const QString& code, const QString& name, const QString& xmlTemplateName,
                                         int orderDescId, int docVersionId, const QString& outForm,
                                         const QStringList& eventModelCodes, const QStringList& products)
{
    // Checked before the registration, so that a faulty list leaves no half-written message. The
    // product types come last because they belong to the descriptor created in between.
    CheckProductList(code, products);
    RegisterRepozit2Message(code, name, xmlTemplateName, orderDescId, docVersionId, outForm, eventModelCodes, true);
    SetRepozitProductTypes(code, orderDescId, products);
}

// Four cases follow from the two counts. New and old present: rename, move the documents, delete
// the old row. Only new: rename. Only old: recode it. Neither: insert the new code. The two codes
// must differ, as the old row is deleted by its code alone.
void RenameRepozitProductType(const QString& oldCode, const QString& newCode, const QString& name, int orderDescId)
{
    // Counted for this descriptor only: the same code of another descriptor is
    // another product type.
    const QString rename =
        FormatText(QStringLiteral("update rpz2_product_type set name = '%s' where order_desc_id = %d and code = '%s'"),
                   {Txt_Repozit2Messages(name), orderDescId, Txt_Repozit2Messages(newCode)});
    // The documents go over before their product type is removed.
    const QString moveDocuments = FormatText(QStringLiteral("update rpz2_docs set product_type_id = n.id "
                                                            "from rpz2_product_type n, rpz2_product_type o "
                                                            "where n.order_desc_id = %0:d and n.code = '%1:s' "
                                                            "and o.order_desc_id = %0:d and o.code = '%2:s' "
                                                            "and rpz2_docs.product_type_id = o.id"),
                                             {orderDescId, Txt_Repozit2Messages(newCode), Txt_Repozit2Messages(oldCode)});
    const QString removeOld =
        FormatText(QStringLiteral("delete from rpz2_product_type where order_desc_id = %d and code = '%s'"),
                   {orderDescId, Txt_Repozit2Messages(oldCode)});
    // Changes the row in place, so its id stays and documents that refer to it need no move.
    const QString recode = FormatText(QStringLiteral("update rpz2_product_type set code = '%s', name = '%s' "
                                                     "where order_desc_id = %d and code = '%s'"),
                                      {Txt_Repozit2Messages(newCode), Txt_Repozit2Messages(name), orderDescId,
                                       Txt_Repozit2Messages(oldCode)});
    const QString add =
        FormatText(QStringLiteral("insert into rpz2_product_type (order_desc_id, code, name) values (%d, '%s', '%s')"),
                   {orderDescId, Txt_Repozit2Messages(newCode), Txt_Repozit2Messages(name)});
    // Kept, the counts travel with the statements.
    const QString plpgsql = QStringLiteral("declare\nnew_code_rows integer;\nold_code_rows integer;\nbegin\n") +
                            productCodeCount(newCode, orderDescId, QStringLiteral("new_code_rows")) + QStringLiteral(";\n") +
                            productCodeCount(oldCode, orderDescId, QStringLiteral("old_code_rows")) +
                            QStringLiteral(";\nif new_code_rows = 1 then\n") + rename +
                            QStringLiteral(";\nif old_code_rows = 1 then\n") + moveDocuments + QStringLiteral(";\n") +
                            removeOld + QStringLiteral(";\nend if;\nelsif old_code_rows = 1 then\n") + recode +
                            QStringLiteral(";\nelse\n") + add + QStringLiteral(";\nend if;\nend;");
    // The lambda repeats the branches of the block above, and a change to one must be made in the
    // other. It counts at once, whereas a kept block counts when it is run, after whatever
    // statements precede it.
    ExecuteOrKeepBlock(plpgsql, [=] {
        const int newCount = CountRows(productCodeCount(newCode, orderDescId));
        const int oldCount = CountRows(productCodeCount(oldCode, orderDescId));
        if (newCount == 1) {
            ExecuteStatement(rename);
            if (oldCount == 1) {
                ExecuteStatement(moveDocuments);
                ExecuteStatement(removeOld);
            }
        } else if (oldCount == 1) {
            ExecuteStatement(recode);
        } else {
            ExecuteStatement(add);
        }
    });
}

// Only builds the value and runs nothing. The call names its parameters, for example
// p_order_type_id => 'CM010', so it does not depend on their order in the procedure.
TDocTypeRight DocTypeRight(const QString& docType, const QString& orderTypeId, const QString& categoryCode)
{
    return {docType, orderTypeId, categoryCode,
            FormatText(QStringLiteral("call p_add_rights(p_doc_type => '%s', p_order_type_id => '%s', "
                                      "p_doc_category_code => '%s')"),
                       {Txt_Repozit2Messages(docType), Txt_Repozit2Messages(orderTypeId), Txt_Repozit2Messages(categoryCode)})};
}

void AddDocTypeRights(const QString& docType, const QString& orderTypeId, const QString& categoryCode)
{
    ExecuteKeptCall(DocTypeRight(docType, orderTypeId, categoryCode).call);
}

// An empty list of codes gives an empty result. Returning the rights instead of granting them lets
// InstallRepozit2Format30 append further lists for other categories.
std::vector<TDocTypeRight> Repozit2Rights(const QStringList& orderTypeIds, const QString& categoryCode)
{
    std::vector<TDocTypeRight> rights;
    for (const QString& code : orderTypeIds)
        rights.push_back(DocTypeRight(QStringLiteral("REPOZIT2"), code, categoryCode));
    return rights;
}

void AddRepozit2Rights(const QStringList& orderTypeIds, const QString& categoryCode)
{
    AddDocTypeRightsTogether(Repozit2Rights(orderTypeIds, categoryCode));
}

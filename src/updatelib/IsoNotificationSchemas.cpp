#include "updatelib/IsoNotificationSchemas.h"

#include "core/Exceptions.h"
#include "updatelib/DocCategory.h"
#include "documents/iso/ISONotificationManager.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/StatementBatch.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"

#include <QStringList>
#include <QVariantList>

namespace {

QString Txt(const QString& text)
{
    return QuoteSqlText(text, false, false);
}

// The registration of one type, added to the schema's batch in the order its
// statements run.
void RegisterType(TStatementBatch& batch, const IISONotificationType& type, int schemaId, bool codedCategories)
{
    const int descId = type.GetDescriptor();
    const QString docType = IsoDocumentTypeName(type.GetDocumentType());
    const IISOMessageVersion* version = type.GetVersionBySchemaID(schemaId);

    batch.InsertOrUpdateFmt(QStringLiteral("insert into order_codes (order_type_id, order_name, doc_type, in_use) "
                                           "values ('%s', '%s', '%s', 'N')"),
                            {Txt(type.GetID()), Txt(type.GetDescription()), docType}, QString(), {});

    batch.InsertOrUpdateSameArgs(
        QStringLiteral("insert into order_descriptors (order_type_id, order_desc_id, isactive, xml_schema_id, "
                       "template_id, print_form_id) values('%s', %d, 'Y', %d, -1, null)"),
        QStringLiteral("update order_descriptors set order_type_id = '%0:s', xml_schema_id = %2:d where order_desc_id = %1:d"),
        {Txt(type.GetID()), descId, schemaId});

    if (version) {
        const int versionId = version->GetID();
        const int printFormId = version->GetXSLTemplateID();
        batch.InsertOrUpdateSameArgs(
            QStringLiteral("insert into doc_versions (order_desc_id, doc_version_id, xml_schema_id) values(%d, %d, %d)"),
            QStringLiteral("update doc_versions set order_desc_id = %0:d, xml_schema_id = %2:d where doc_version_id = %1:d"),
            {descId, versionId, version->GetSchema()->GetID()});
        batch.InsertOrUpdateFmt(QStringLiteral("insert into rpt_templates (print_form_id) values (%d)"), {printFormId},
                                QString(), {});
        batch.StatementFmt(
            QStringLiteral("update rpt_rel_od set isactive = 'N' where order_desc_id = %0:d and doc_version_id = %1:d"),
            {descId, versionId});
        batch.InsertOrUpdateSameArgs(
            QStringLiteral("insert into rpt_rel_od (order_desc_id, doc_version_id, print_form_id, isactive) "
                           "values (%d, %d, %d, 'Y')"),
            QStringLiteral("update rpt_rel_od set isactive = 'Y' where order_desc_id = %0:d and doc_version_id = %1:d "
                           "and print_form_id = %2:d"),
            {descId, versionId, printFormId});
    }

    batch.Statement(DocTypeCodeReferenceSql(docType, type.GetID(), type.GetDescription()));
    const QString grant = DocTypeCodeGrantSql(docType, type.GetID(), StandardRightsGroups());
    if (!grant.isEmpty())
        batch.Statement(grant);

    const QString category = type.GetCategoryID();
    batch.Block(codedCategories ? SQLStatements().AddDocCategoryPlpgsql(category) : QString(),
                [category] { AddDocCategoryByCode(category); });
    batch.Statement(DocCategoryLinkSql(category, docType, type.GetID()));
}

} // namespace

void RegisterIsoNotificationSchema(int schemaId)
{
    const IISONotificationManager& manager = TISONotificationManager::GetInstance();
    const IISOSchemaDescriptor* schema = manager.GetSchemaByID(schemaId);
    if (!schema)
        throw Exception(QStringLiteral("Схема уведомлений ISO 20022 с идентификатором %1 не зарегистрирована").arg(schemaId));

    ExecuteInsertOrUpdateSameArgs(
        QStringLiteral("insert into XML_Schemas (xml_schema_id, schema_type, version) values (%d, 'KVB', '%s')"),
        QStringLiteral("update XML_Schemas set version = '%1:s' where xml_schema_id = %0:d"),
        {schema->GetID(), Txt(schema->GetVersion())});

    // Every type in one batch: a few hundred statements in one round trip. The
    // categories are kept by code where doc_categories has no parent column
    // (as AddDocCategoryByCode decides for each of them).
    const bool codedCategories = !ColumnExists(QStringLiteral("doc_categories"), QStringLiteral("parent_category_id"));
    TStatementBatch batch;
    for (const IISONotificationType* type : manager.GetTypes())
        RegisterType(batch, *type, schemaId, codedCategories);
    batch.Run();
}

void DeleteIsoOrderViews()
{
    for (const IISONotificationType* type : TISONotificationManager::GetInstance().GetTypes())
        if (type->GetDocumentType() == idtOrder)
            ExecuteStatementFmt(QStringLiteral("delete from order_views where order_desc_id = %d "), {type->GetDescriptor()});
}

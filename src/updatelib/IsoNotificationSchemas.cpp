#include "updatelib/IsoNotificationSchemas.h"

#include "core/Exceptions.h"
#include "updatelib/DocCategory.h"
#include "documents/iso/ISONotificationManager.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"

#include <QStringList>
#include <QVariantList>

namespace {

QString Txt(const QString& text)
{
    return QuoteSqlText(text, false, false);
}

void RegisterType(const IISONotificationType& type, int schemaId)
{
    const int descId = type.GetDescriptor();
    const QString docType = IsoDocumentTypeName(type.GetDocumentType());
    const IISOMessageVersion* version = type.GetVersionBySchemaID(schemaId);

    ExecuteInsertOrUpdateFmt(QStringLiteral("insert into order_codes (order_type_id, order_name, doc_type, in_use) "
                                            "values ('%s', '%s', '%s', 'N')"),
                             {Txt(type.GetID()), Txt(type.GetDescription()), docType}, QString(), {});

    ExecuteInsertOrUpdateSameArgs(
        QStringLiteral("insert into order_descriptors (order_type_id, order_desc_id, isactive, xml_schema_id, "
                       "template_id, print_form_id) values('%s', %d, 'Y', %d, -1, null)"),
        QStringLiteral("update order_descriptors set order_type_id = '%0:s', xml_schema_id = %2:d where order_desc_id = %1:d"),
        {Txt(type.GetID()), descId, schemaId});

    if (version) {
        const int versionId = version->GetID();
        const int printFormId = version->GetXSLTemplateID();
        ExecuteInsertOrUpdateSameArgs(
            QStringLiteral("insert into doc_versions (order_desc_id, doc_version_id, xml_schema_id) values(%d, %d, %d)"),
            QStringLiteral("update doc_versions set order_desc_id = %0:d, xml_schema_id = %2:d where doc_version_id = %1:d"),
            {descId, versionId, version->GetSchema()->GetID()});
        ExecuteInsertOrUpdateFmt(QStringLiteral("insert into rpt_templates (print_form_id) values (%d)"), {printFormId},
                                 QString(), {});
        ExecuteStatementFmt(
            QStringLiteral("update rpt_rel_od set isactive = 'N' where order_desc_id = %0:d and doc_version_id = %1:d"),
            {descId, versionId});
        ExecuteInsertOrUpdateSameArgs(
            QStringLiteral("insert into rpt_rel_od (order_desc_id, doc_version_id, print_form_id, isactive) "
                           "values (%d, %d, %d, 'Y')"),
            QStringLiteral("update rpt_rel_od set isactive = 'Y' where order_desc_id = %0:d and doc_version_id = %1:d "
                           "and print_form_id = %2:d"),
            {descId, versionId, printFormId});
    }

    AddDocTypeCodeReference(docType, type.GetID(), type.GetDescription());
    GrantDocTypeCodeToGroups(docType, type.GetID(), StandardRightsGroups());

    AddDocCategoryByCode(type.GetCategoryID());
    LinkDocCategoryToDocTypeCode(type.GetCategoryID(), docType, type.GetID());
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

    for (const IISONotificationType* type : manager.GetTypes())
        RegisterType(*type, schemaId);
}

void DeleteIsoOrderViews()
{
    for (const IISONotificationType* type : TISONotificationManager::GetInstance().GetTypes())
        if (type->GetDocumentType() == 1)
            ExecuteStatementFmt(QStringLiteral("delete from order_views where order_desc_id = %d "), {type->GetDescriptor()});
}

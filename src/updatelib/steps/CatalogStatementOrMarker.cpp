/*
 * Copies catalog texts into the database and leaves a placeholder row where the catalog raises
 * ECatalogTextNotWritten. Both functions try the normal write first and catch only that exception,
 * so other errors still reach the caller.
 */
#include "updatelib/steps/CatalogStatementOrMarker.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/ZELTXmlTemplates.h"
#include "updatelib/ZeltSSUtils.h"
#include "core/data/SqlDialect.h"
#include "updatelib/steps/RegistrationSetSupport.h"

void UpdateDocSqlFromCatalogOrMarker(const QString& sqlId)
{
    try {
        UpdateDocSqlFromCatalog(sqlId);
    } catch (const ECatalogTextNotWritten&) {
        UpsertSqlText(sqlId, QString::fromLatin1(kCatalogTextNotWritten));
        LogLine(QStringLiteral("[предупреждение] Текст запроса %1 ещё не написан: запись оставлена с заглушкой.").arg(sqlId));
    }
}

void UpdateCatalogTemplateOrMarker(const QString& name, int templateVersion)
{
    try {
        XmlTemplates().UpdateTemplate(name, templateVersion);
    } catch (const ECatalogTextNotWritten&) {
        // The normal write was cut short, so the XML version is looked up in the catalog's list
        // here. Name and template version must both match; if several items match, the last one
        // wins, and if none does, xmlVersion stays null.
        const TXMLIXmlTemplates& catalog = XmlTemplates().Templates();
        QString xmlVersion;
        for (int i = 0; i < catalog.Count(); ++i) {
            const TXMLIXmlTemplate item = catalog.Item(i);
            if (item.Template_name() == name && int(item.Template_version()) == templateVersion)
                xmlVersion = item.Xml_version();
        }
        InsertRowUnlessPresent(QStringLiteral("xml_templates"),
                               {QStringLiteral("xml_template_name"), QStringLiteral("xml_template_version"),
                                QStringLiteral("xml_template"), QStringLiteral("xml_version")},
                               {TextToSQL(name), QString::number(templateVersion),
                                TextToSQL(QString::fromLatin1(kCatalogTextNotWritten)), TextToSQL(xmlVersion)},
                               2);
        LogLine(QStringLiteral("[предупреждение] Шаблон %1 версии %2 ещё не написан: запись оставлена с заглушкой.")
                    .arg(name)
                    .arg(templateVersion));
    }
}

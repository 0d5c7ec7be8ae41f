/*
 * Works out the key under which a document's unloader is registered and asks the registry for it.
 * The overload without a template reads the name and version from the descriptor's template row
 * and hands them to the other, where the document's own version goes before the template's.
 */
#include "unloaders/DocumentUnloader.h"

#include "core/data/DBLib.h"
#include "documents/lookups/DocFormatLookups.h"
#include "unloaders/UnloaderCollection.h"

bool FindDocumentUnloader(const TUnloaderCollection& unloaders, const QString& templateName,
                          const QString& templateVersion, int docId, int orderDescId,
                          std::unique_ptr<TCustomDocUnloader>& unloader)
{
    QString version = GetDocXmlVersion(docId);
    if (version.isEmpty())
        version = templateVersion;
    return unloaders.FindByTypeVersion(templateName, version, orderDescId, unloader);
}

bool FindDocumentUnloader(const TUnloaderCollection& unloaders, int docId, int orderDescId,
                          std::unique_ptr<TCustomDocUnloader>& unloader)
{
    // The early return below never reaches FindByTypeVersion, which does the emptying on the other
    // path.
    unloader.reset();
    // Only a template that names the unloader as its writer gives the key.
    const QVariant row = GetParamRecord(QStringLiteral("select xt.xml_template_name, xt.xml_version "
                                                       "from order_descriptors od join xml_templates xt "
                                                       "on xt.xml_template_id = od.xml_template_id "
                                                       "where od.order_desc_id = :P0 and xt.xml_template = 'doc_unloader'"),
                                        {orderDescId});
    const QVariantList values = row.toList();
    // A value that is no list converts to an empty one, so the size is tested before at(0) and
    // at(1).
    if (values.size() < 2 || values.at(0).toString().isEmpty())
        return false;
    return FindDocumentUnloader(unloaders, values.at(0).toString(), values.at(1).toString(), docId, orderDescId,
                                unloader);
}

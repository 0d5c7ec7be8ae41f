// Which format (order descriptor, document version, template) a file of a
// loading kind is in.
#include "xml/docs/OrderLoader.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/iso/ISONotificationManager.h"

namespace {

// The value of "name=value" in the option list (names without regard to case).
QString Option(const QStringList& options, const QString& name)
{
    // The first match wins and entries without "=" are passed over. The split is at the first "=",
    // so "product=a=b" gives "a=b". An absent option and one with nothing after the "=" look the
    // same to the caller.
    for (const QString& option : options) {
        const qsizetype at = option.indexOf(QLatin1Char('='));
        if (at >= 0 && option.left(at).compare(name, Qt::CaseInsensitive) == 0)
            return option.mid(at + 1);
    }
    return {};
}

// Fills the info from the ISO registry instead of the database. When the type is unknown the info
// is left untouched, so the caller can go on to its own statements. Version and XmlTemplateId are
// not set here.
bool FromRegistry(const QString& typeId, TDocInfo& info)
{
    const IISONotificationManager& registry = TISONotificationManager::GetInstance();
    const IISONotificationType* type = registry.GetTypeByID(typeId);
    if (!type)
        return false;
    info.OrderTypeId = type->GetID();
    info.OrderDescId = type->GetDescriptor();
    info.DescId.UseDocVersion = true;
    // The format id is the type's version under the registry's current schema. Without such a
    // schema or version the id is 0, and the type still counts as found.
    const IISOSchemaDescriptor* schema = registry.GetCurrentSchema();
    const IISOMessageVersion* version = schema ? type->GetVersionBySchemaID(schema->GetID()) : nullptr;
    info.DescId.Id = version ? version->GetID() : 0;
    const bool order = type->GetDocumentType() == idtOrder;
    info.DescId.DocType = order ? dtOrder : dtTranzit;
    info.BodyTable = order ? QStringLiteral("STUB") : QString();
    return true;
}

// The first row of the statement, or nullptr.
std::unique_ptr<TKVBQuery> FirstRow(const QString& sql, const QVariantList& values)
{
    // The query is handed over standing on its first row, ready to be read; an empty one is
    // destroyed here.
    std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql, values);
    return query->Eof() ? nullptr : std::move(query);
}

// The repository descriptors of the version and template whose type begins
// with the kind code, of the events model when one is given, and of the
// product when more than one is found without it; nullptr unless exactly one.
std::unique_ptr<TKVBQuery> Rpz2Descriptor(const QString& locator, const QString& version, const QStringList& options)
{
    // Only "Y", in either case, gives RM; an absent option or any other value gives CM.
    const QString kind =
        Option(options, QStringLiteral("RMLikeDocument")).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("RM")
            : QStringLiteral("CM");
    const QString eventsModel = Option(options, QStringLiteral("EventsModel"));
    QString sql = QStringLiteral("select dvx.order_desc_id, dvx.body_table, dvx.xml_template_id, dvx.doc_version_id, "
                                 "dvx.order_type_id from v_doc_version_xml dvx ");
    // The order of the values is that of the placeholders: :P0 the version, :P1 the template name,
    // :P2 the kind code. Further conditions must append their value at the end.
    QVariantList values{version, locator, kind};
    if (!eventsModel.isEmpty()) {
        sql += QStringLiteral("join rpz2_ref_events_model ref on ref.order_desc_id = dvx.order_desc_id "
                              "join rpz2_events_model em on em.id = ref.events_model_id ");
    }
    sql += QStringLiteral("where dvx.version = :P0 and dvx.xml_template_name = :P1 and dvx.order_type_id like :P2 || '%'");
    if (!eventsModel.isEmpty()) {
        sql += QStringLiteral(" and em.code = :P3");
        values << eventsModel;
    }
    std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql, values);
    // The product is brought in only when the first search is ambiguous, so a single descriptor is
    // accepted whatever its out_form is.
    if (query->RecordCount() > 1) {
        // The number is the count of values bound so far, so it must be taken before the product
        // is appended: :P3 without an events model, :P4 with one.
        sql += QStringLiteral(" and coalesce(dvx.out_form, '') = :P%1").arg(values.size());
        values << Option(options, QStringLiteral("product"));
        query = OpenParamQuery(sql, values);
        if (query->RecordCount() > 1)
            return nullptr;
    }
    return query->Eof() ? nullptr : std::move(query);
}

} // namespace

bool TOrderLoader::DetermineDocType(TLoadingDocType LoadingDocType, const QString& XMLTemplateLocator,
                                    const QString& AVersion, TDocInfo& DocInfo)
{
    // Passes no options, so a repository search started from here uses the CM code and no events
    // model.
    return DetermineDocType(LoadingDocType, XMLTemplateLocator, AVersion, {}, DocInfo, QString());
}

bool TOrderLoader::DetermineDocType(TLoadingDocType LoadingDocType, const QString& XMLTemplateLocator,
                                    const QString& AVersion, const QStringList& AAddOption, TDocInfo& DocInfo,
                                    const QString& AOrderTypeId)
{
    // Reset first, so that a failed call does not leave the format of an earlier one behind. After
    // False, at most Version and the document kind are set.
    DocInfo = TDocInfo();
    // For an ISO order the locator is itself the type id; the other kinds bring it in
    // AOrderTypeId. The registry goes before the database and does not use the file's version,
    // which is why an empty version is refused only afterwards.
    if (FromRegistry(LoadingDocType == ldtISOOrder ? XMLTemplateLocator : AOrderTypeId, DocInfo))
        return true;
    DocInfo.Version = AVersion;
    if (AVersion.isEmpty())
        return false;
    DocInfo.DescId.DocType =
        LoadingDocType == ldtTranzit ? dtTranzit : (LoadingDocType == ldtRepozit2 ? dtRepozit2 : dtOrder);
    // The registrar's list (4RESTR08) shares the owner list's template of
    // version "3" and is the active one of the two; a file the loader took for
    // an owner list and not for a registrar's list is the order's, which
    // would otherwise be stored under the registrar's descriptor without its
    // transit row, and fail.
    const QString notRegistrarsList = LoadingDocType == ldtPARTADOrder
                                          ? QStringLiteral("and od.order_type_id <> '4RESTR08' ")
                                          : QString();
    // An order is sought by its order type and the other kinds by template name, with the
    // template's version required in both cases. Of several matches the first in the sort is
    // taken: by isactive downwards, with unmarked descriptors last, then the highest id. The
    // owner-list condition ends with a space because "order by" follows it directly.
    std::unique_ptr<TKVBQuery> row = FirstRow(
        QStringLiteral("select od.order_desc_id, od.body_table, od.xml_template_id, od.order_type_id "
                       "from order_descriptors od join xml_templates xt on od.xml_template_id = xt.xml_template_id "
                       "where %1 = :P0 and xt.xml_version = :P1 %2"
                       "order by od.isactive desc nulls last, od.order_desc_id desc")
            .arg(LoadingDocType == ldtOrder ? QStringLiteral("od.order_type_id") : QStringLiteral("xt.xml_template_name"),
                 notRegistrarsList),
        {XMLTemplateLocator, AVersion});
    // A transit format not found by its template's version is sought again by the version of the
    // XSD schema that its document versions refer to.
    if (!row && LoadingDocType == ldtTranzit) {
        row = FirstRow(QStringLiteral("select od.order_desc_id, od.body_table, od.xml_template_id, dv.doc_version_id, "
                                      "od.order_type_id from xml_templates xt "
                                      "join order_descriptors od on od.xml_template_id = xt.xml_template_id "
                                      "join doc_versions dv on od.order_desc_id = dv.order_desc_id "
                                      "join xml_schemas xs on dv.xml_schema_id = xs.xml_schema_id "
                                      "where xt.xml_template_name = :P0 and xs.version = :P1 "
                                      "order by od.isactive desc nulls last"),
                       {XMLTemplateLocator, AVersion});
        if (row) {
            // UseDocVersion tells what Id holds: a doc_version_id when true, an order_desc_id when
            // false. Both must be set together, or the step at the end would replace the id with
            // the descriptor's.
            DocInfo.DescId.UseDocVersion = true;
            DocInfo.DescId.Id = row->FBNI(QStringLiteral("doc_version_id"));
        }
    } else if (!row && LoadingDocType == ldtRepozit2) {
        // The options matter only here, after the plain search by template name and version has
        // found nothing.
        row = Rpz2Descriptor(XMLTemplateLocator, AVersion, AAddOption);
        if (row) {
            DocInfo.DescId.UseDocVersion = true;
            DocInfo.DescId.Id = row->FBNI(QStringLiteral("doc_version_id"));
        }
    }
    if (!row)
        return false;
    // The text columns are trimmed so that padding does not get into later comparisons of table
    // and type names.
    DocInfo.BodyTable = row->FBNS(QStringLiteral("body_table")).trimmed();
    DocInfo.OrderDescId = row->FBNI(QStringLiteral("order_desc_id"));
    DocInfo.OrderTypeId = row->FBNS(QStringLiteral("order_type_id")).trimmed();
    DocInfo.XmlTemplateId = row->FBNI(QStringLiteral("xml_template_id"));
    // A row from the first statement names its format by the descriptor; the two later searches
    // have already stored their version id.
    if (!DocInfo.DescId.UseDocVersion)
        DocInfo.DescId.Id = DocInfo.OrderDescId;
    return true;
}

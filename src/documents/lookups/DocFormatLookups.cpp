/*
 * Finds a document's format by locating its row in the descriptor table of its kind and joining
 * from there to the order descriptor, document version or XML schema. Most lookups reopen the
 * thread's shared query, so a value must be taken before another lookup runs, and CheckDocFound
 * has to come straight after the opening it judges. The XML version and schema type readers run on
 * a query of their own and answer a missing row with empty text. GetDocumentDescId decides whether
 * the version or the order descriptor identifies the format, and GetCrystalVersion searches by
 * that choice.
 */
#include "documents/lookups/DocFormatLookups.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/codes/PartadUtilBase.h"
#include "documents/lookups/HelperQuery.h"
#include "documents/rows/DocumentRows.h"

#include <memory>

namespace {

// The column of the document's row of its descriptor table (of its current
// version where the table keeps versions) on the shared reading query.
TKVBQuery& OpenDescriptorColumn(int docId, const QString& table, const char* column)
{
    // A statement naming is_current fails on a table without that column, so the catalogue is
    // asked first. That test runs on a query of its own and leaves the shared one untouched.
    const QString current =
        TableHasField(table, QStringLiteral("is_current")) ? QStringLiteral(" and is_current = 'Y'") : QString();
    // Table and column names cannot be bound as parameters, so they go into the text and must come
    // from the program itself; docId is bound.
    return OpenHelperQuery(
        QStringLiteral("select %1 from %2 where doc_id = :P0%3").arg(QLatin1String(column), table, current), {docId});
}

// The first value of the first row of a statement run on a query of its own;
// empty text when there is no row.
QString OwnQueryText(const QString& sql, const QVariantList& values)
{
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql, values);
    // The text is taken out before the query is destroyed on return.
    return query->IsEmpty() ? QString() : query->Fields(0).AsString().trimmed();
}

// The XML schema of the format version that the descriptor row (alias d) names.
const char kSchemaOfVersion[] = " d join doc_versions dv on dv.doc_version_id = d.doc_version_id "
                                "join xml_schemas xs on xs.xml_schema_id = dv.xml_schema_id where d.doc_id = :P0";

} // namespace

QString GetOrderTypeId(int docId)
{
    // GetDocDescriptorTable runs while the arguments are built, before the shared query is
    // reopened, so nothing it does can disturb the row read below.
    TKVBQuery& query = OpenHelperQuery(QStringLiteral("select od.order_type_id from %1 as o, order_descriptors as od "
                                                      "where o.order_desc_id = od.order_desc_id and o.doc_id = :P0")
                                           .arg(GetDocDescriptorTable(docId)),
                                       {docId});
    // The join drops a document whose order_desc_id matches no descriptor, so that case raises
    // here just like a missing document.
    CheckDocFound(docId);
    return query.FBNS(QStringLiteral("order_type_id"));
}

int GetOrderDescId(int docId)
{
    TKVBQuery& query = OpenDescriptorColumn(docId, GetDocDescriptorTable(docId), "order_desc_id");
    CheckDocFound(docId);
    return query.FBNI(QStringLiteral("order_desc_id"));
}

bool GetDocVersionId(int docId, int& docVersionId)
{
    // Cleared first so that both early returns leave 0 and no value from the caller survives.
    docVersionId = 0;
    const QString table = GetDocDescriptorTable(docId);
    // Selecting a column the table lacks would be an SQL error, so such tables answer False before
    // the statement is built.
    if (!TableHasField(table, QStringLiteral("doc_version_id")))
        return false;
    TKVBQuery& query = OpenDescriptorColumn(docId, table, "doc_version_id");
    if (query.IsEmpty())
        return false;
    docVersionId = query.FBNI(QStringLiteral("doc_version_id"));
    return docVersionId > 0;
}

TDocumentDescId GetDocumentDescId(int docId)
{
    TDocumentDescId id;
    id.DocType = GetDocType(docId);
    switch (id.DocType) {
    case dtOrder:
    case dtTranzit:
    case dtRepozit:
    case dtRepozit2:
    case dtRepozit2Pattern:
        // Success leaves the version id already in id.Id. An order whose row holds doc_version_id
        // 57 gives Id 57 with UseDocVersion true; with 0 there the call is False and the order
        // descriptor is used instead.
        if (GetDocVersionId(docId, id.Id)) {
            id.UseDocVersion = true;
            return id;
        }
        break;
    // Kinds not listed above go by their order descriptor even if their table has a doc_version_id
    // column.
    default:
        break;
    }
    id.UseDocVersion = false;
    // Overwrites whatever the failed version lookup left in Id, and raises when the document has
    // no row.
    id.Id = GetOrderDescId(docId);
    return id;
}

QString GetDocBodyTable(int docId)
{
    TKVBQuery& query = OpenHelperQuery(QStringLiteral("select od.BODY_TABLE from order_descriptors as od "
                                                      "inner join %1 as mt on mt.order_desc_id = od.order_desc_id "
                                                      "where mt.DOC_ID = :P0")
                                           .arg(GetDocDescriptorTable(docId)),
                                       {docId});
    CheckDocFound(docId);
    return query.FBNS(QStringLiteral("BODY_TABLE"));
}

QString GetDocXmlVersion(int docId)
{
    // Orders reach their version through the order descriptor's XML template, the other kinds
    // through the schema of their document version, so the two paths share no joins.
    switch (GetDocType(docId)) {
    case dtOrder:
        return OwnQueryText(QStringLiteral("select xt.xml_version from orders o "
                                           "join order_descriptors od on od.order_desc_id = o.order_desc_id "
                                           "join xml_templates xt on xt.xml_template_id = od.xml_template_id "
                                           "where o.doc_id = :P0"),
                            {docId});
    case dtRepozit:
        // The shared fragment begins with the alias d and ends inside its where clause, so the
        // table name must stand directly before it and further conditions can only be added with
        // "and".
        return OwnQueryText(QStringLiteral("select xs.version from repozit_docs") + QLatin1String(kSchemaOfVersion),
                            {docId});
    case dtRepozit2:
        return OwnQueryText(QStringLiteral("select xs.version from rpz2_docs") + QLatin1String(kSchemaOfVersion),
                            {docId});
    // Every kind not named above is looked up in tranzit_docs, and a document without a current
    // row there yields empty text, not an error.
    default:
        return OwnQueryText(QStringLiteral("select xs.version from tranzit_docs") + QLatin1String(kSchemaOfVersion)
                                + QStringLiteral(" and d.is_current = 'Y'"),
                            {docId});
    }
}

QString GetTranzitSchemaType(int docId)
{
    return OwnQueryText(QStringLiteral("select xs.schema_type from tranzit_docs") + QLatin1String(kSchemaOfVersion)
                            + QStringLiteral(" and d.is_current = 'Y'"),
                        {docId});
}

QString GetReportOutForm(int docId)
{
    TKVBQuery& query = OpenHelperQuery(QStringLiteral("select out_form from reports where doc_id = :P0"), {docId});
    CheckDocFound(docId);
    return query.FBNS(QStringLiteral("out_form"));
}

QString GetAgreementTable(int docId)
{
    return GetAgreementTableByType(GetOrderTypeId(docId));
}

QString GetAgreementTableByType(const QString& typeCode)
{
    // The comparison is exact and case-sensitive; any other code, an empty one included, gets the
    // sale agreement table.
    return typeCode == QLatin1String("2LISTRU") ? QStringLiteral("trzt_SubscrList")
                                                : QStringLiteral("tranzit_doc_agr_sell");
}

QString GetCrystalVersion(int docId)
{
    // Must finish before the query below is opened, because it reads through the same shared
    // query.
    const TDocumentDescId id = GetDocumentDescId(docId);
    const QString key = id.UseDocVersion ? QStringLiteral("doc_version_id") : QStringLiteral("order_desc_id");
    TKVBQuery& query = OpenHelperQuery(
        QStringLiteral("select coalesce(nullif(rt.version_cr, ''), '6') as version_cr from rpt_rel_od ro "
                       "inner join rpt_templates rt on ro.print_form_id = rt.print_form_id "
                       "where ro.%1 = :P0 and ro.isactive = 'Y'")
            .arg(key),
        {id.Id});
    // Two active forms, say with versions 9 and 11, give "6" because neither can be preferred. The
    // coalesce in the statement covers the other case, a single form whose version is NULL or
    // empty.
    return query.RecordCount() == 1 ? query.FBNS(QStringLiteral("version_cr")) : QStringLiteral("6");
}

QString GetDocPartadFormat(int docId)
{
    return PartadVersionToFormat(GetDocXmlVersion(docId));
}

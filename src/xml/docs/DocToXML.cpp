/*
 * Writes a stored document to an XML file by trying several routes in a fixed order. DocToXMLFile
 * finds the document's loading kind, takes that kind's row of a constant table and calls the route
 * functions one after another. A route that answers False has written nothing and hands over to
 * the next, while the last one either writes or raises. The routes share one pooled query, each
 * opening its own statement in it. The state that outlives a call is the pointer to the unloader
 * registry, which the last route reads and a caller can replace.
 */
#include "xml/docs/DocToXML.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "documents/files/StoredFiles.h"
#include "documents/iso/ISONotificationManager.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/StoredTexts.h"
#include "unloaders/DocumentUnloader.h"
#include "unloaders/ISOSourceXML.h"
#include "unloaders/UnloaderTable.h"
#include "xml/docs/Templater.h"

#include <iterator>
#include <memory>

namespace {

// The two flags differ by kind: an order drops empty elements in the exchange file but keeps them
// in the print data, while the ISO kinds drop them in both. The table names go into the SQL text
// as they stand, so they must stay fixed literals here.
const TDocToXMLKind kKinds[] = {
    {ldtOrder, "orders", "BATCH", true, false},
    {ldtTranzit, "tranzit_docs", "", false, false},
    {ldtPARTADOrder, "orders", "", false, false},
    {ldtRepozit, "repozit_docs", "", false, false},
    {ldtRepozit2, "rpz2_docs", "", false, false},
    {ldtISOOrder, "orders", "", true, true},
    {ldtISOTranzit, "tranzit_docs", "", true, true},
};

// The descriptor of an order written without the batch header.
constexpr int kNoHeaderDescriptor = 202;

// Hands out the pointer itself by reference, so that the setter below can assign through it. Null
// means that no other registry is set.
const TUnloaderCollection*& Unloaders()
{
    static const TUnloaderCollection* unloaders = nullptr;
    return unloaders;
}

// The condition that picks a document's current row of its descriptor table.
QString CurrentRowOf(const TDocToXMLKind& kind)
{
    // The text begins with " and" and uses the alias o, because it is appended to where clauses
    // that name the descriptor table o.
    return QLatin1String(kind.DescriptorTable) == QLatin1String("tranzit_docs") ? QStringLiteral(" and o.is_current = 'Y'")
                                                                                : QString();
}

// Route 1: the document's stored exchange file; False when it has none.
bool WriteStoredFile(TPooledQuery& pooled, TLoadingDocType kind, int docId, const QString& fileName)
{
    // The repository kinds reach their files through doc_file. The other kinds, orders included,
    // go through tranzit_docs, so they find a file only when a current transit row refers to the
    // document.
    const bool repository = kind == ldtRepozit || kind == ldtRepozit2;
    TKVBQuery& query = pooled.Open(
        repository ? QStringLiteral("select f.file_id from doc_file df inner join files f on f.file_id = df.file_id "
                                    "where df.doc_id = :P0 and f.file_type = 'RPZT_PRM' order by f.file_id")
                   : QStringLiteral("select tf.file_id from (tranzit_docs as td inner join tranzit_files_dtl as tf "
                                    "on td.tranzit_doc_id = tf.tranzit_doc_id) inner join files f on tf.file_id = f.file_id "
                                    "where td.doc_id = :P0 and td.is_current = 'Y' and f.file_type = 'TRZT_PRM' "
                                    "order by tf.file_id"),
        {docId});
    if (query.IsEmpty())
        return false;
    // One file is written even when several match: the one with the lowest file_id, since the
    // statement sorts by it and the first row is read.
    SaveStoredFile(query.FBNI(QStringLiteral("file_id")), fileName, true, true);
    return true;
}

// Route 2: the template of the export type over its statement; False when the
// descriptor has no statement of that type. A statement or template not
// written raises before anything is run.
bool WriteByTemplate(TPooledQuery& pooled, const TDocToXMLKind& kind, int docId, const QString& fileName,
                     const QString& exportType)
{
    // Any export type but "XML" takes the print template, yet sql_type below is compared with the
    // export type itself. A type without a statement of its own therefore finds no row, and the
    // document goes on to the converters.
    const QString templateColumn =
        exportType == QLatin1String("XML") ? QStringLiteral("xml_template_id") : QStringLiteral("xml_print_template_id");
    // Table, column and row condition are names or SQL text and cannot be bound, so they are put
    // in with arg; the document and the export type are bound. Of several statements the one with
    // the lowest num is used.
    TKVBQuery& query = pooled.Open(
        QStringLiteral("select sqls.sql_id, sqls.sql_str, xt.xml_template_name, xt.xml_version, xt.xml_template "
                       "from %1 o inner join order_descriptors od on o.order_desc_id = od.order_desc_id "
                       "inner join xml_templates xt on xt.xml_template_id = od.%2 "
                       "left outer join sql_descriptors sd on sd.order_desc_id = o.order_desc_id "
                       "left outer join sqls on sqls.sql_id = sd.sql_id "
                       "where o.doc_id = :P0 and sd.sql_type = :P1%3 order by sd.num")
            .arg(QLatin1String(kind.DescriptorTable), templateColumn, CurrentRowOf(kind)),
        {docId, exportType});
    // sqls is joined from the left, so a row can come back without a statement; its null sql_id
    // counts the same as no row.
    if (query.IsEmpty() || query.FieldByName(QStringLiteral("sql_id")).IsNull())
        return false;
    CheckStoredTextWritten({TStoredTextKind::Statement, query.FBNS(QStringLiteral("sql_id"))},
                           query.FieldByName(QStringLiteral("sql_str")).Value());
    CheckStoredTextWritten({TStoredTextKind::XmlTemplate, query.FBNS(QStringLiteral("xml_template_name")),
                            query.FBNS(QStringLiteral("xml_version"))},
                           query.FieldByName(QStringLiteral("xml_template")).Value());
    const bool forPrint = exportType == QLatin1String("X_P");
    QString header = QString::fromLatin1(kind.HeaderTemplate);
    // The descriptor is looked up for the order kind alone; the other kinds keep the header of
    // their row in the table.
    if (kind.Kind == ldtOrder && GetOrderDescId(docId) == kNoHeaderDescriptor)
        header.clear();
    SaveDocByTemplate(docId, query.FBNS(QStringLiteral("sql_id")), query.FBNS(QStringLiteral("xml_template_name")),
                      query.FBNS(QStringLiteral("xml_version")), fileName,
                      forPrint ? kind.EmptyValuesNotUnloadForPrint : kind.EmptyValuesNotUnload, header, forPrint);
    return true;
}

// Routes 3 and 4: the ISO notification manager or the registered unloader.
void WriteByConverter(TPooledQuery& pooled, const TDocToXMLKind& kind, int docId, const QString& fileName,
                      const QString& exportType)
{
    // The template is joined from the left, unlike in route 2, so that a descriptor without one
    // still gives its order type for the ISO test below. The exchange template is read for a print
    // export too.
    TKVBQuery& query = pooled.Open(
        QStringLiteral("select xt.xml_template, xt.xml_template_name, xt.xml_version, od.order_desc_id, "
                       "od.order_type_id from %1 o inner join order_descriptors as od on o.order_desc_id = od.order_desc_id "
                       "left join xml_templates as xt on xt.xml_template_id = od.xml_template_id where o.doc_id = :P0%2")
            .arg(QLatin1String(kind.DescriptorTable), CurrentRowOf(kind)),
        {docId});
    const QVariant templateBody = query.FieldByName(QStringLiteral("xml_template")).Value();
    const QString templateName = query.FBNS(QStringLiteral("xml_template_name"));
    const QString rowVersion = query.FBNS(QStringLiteral("xml_version"));
    const int orderDescId = query.FBNI(QStringLiteral("order_desc_id"));
    const QString orderTypeId = query.FBNS(QStringLiteral("order_type_id"));
    // This test needs the order type alone, so it comes before the template's text is looked at: a
    // supported type may have no template at all.
    if (TISONotificationManager::Supported(orderTypeId)) {
        SaveISODocFileToXML(orderTypeId, fileName, docId);
        return;
    }
    // Whether the template names the converter cannot be told from a text not written.
    CheckStoredTextWritten({TStoredTextKind::XmlTemplate, templateName, rowVersion}, templateBody,
                           TStoredTextEmpty::NoText);
    // The text serves as a marker here and not as a template, and it must match exactly, case and
    // spaces included.
    if (templateBody.toString() != QLatin1String("doc_unloader"))
        throw Exception(QStringLiteral("DocToXMLFile: Не определён тип выгрузки документа"));
    // The unloader found is owned here and is destroyed on leaving, also when writing the file
    // raises.
    std::unique_ptr<TCustomDocUnloader> unloader;
    if (!FindDocumentUnloader(DocToXMLUnloaders(), templateName, rowVersion, docId, orderDescId, unloader))
        throw Exception(QStringLiteral("DocToXMLFile: Не найден экспортер документа."));
    unloader->UnloadToFile(docId, fileName, exportType == QLatin1String("X_P"));
}

} // namespace

// The answer refers to a row of the constant table, so it stays valid for the whole run of the
// program.
const TDocToXMLKind& DocToXMLKindOf(TLoadingDocType kind)
{
    for (const TDocToXMLKind& row : kKinds)
        if (row.Kind == kind)
            return row;
    throw Exception(QStringLiteral("DocToXMLFile: Данный тип документа не может быть выгружен в XML."));
}

void DocToXMLFile(int DocId, const QString& FileName, bool ShowMessage, const QString& ExportType)
{
    TPooledQuery pooled;
    const TLoadingDocType kind = GetLoadingDocType(DocId);
    // Raises before any route has run, so even a document with a stored file needs its kind in the
    // table.
    const TDocToXMLKind& settings = DocToXMLKindOf(kind);
    // The && stops at the first route that wrote the file, so a stored file keeps both the
    // template and the converter from being tried.
    if (!WriteStoredFile(pooled, kind, DocId, FileName) && !WriteByTemplate(pooled, settings, DocId, FileName, ExportType))
        WriteByConverter(pooled, settings, DocId, FileName, ExportType);
    if (ShowMessage)
        MsgInfoFmt(QStringLiteral("Документ успешно выгружен в файл\r(%s)"), {FileName});
}

const TUnloaderCollection* SetDocToXMLUnloaders(const TUnloaderCollection* unloaders)
{
    // The caller gets the earlier pointer so that it can put it back when done. The collection is
    // not owned here and must live as long as it is set.
    const TUnloaderCollection* previous = Unloaders();
    Unloaders() = unloaders;
    return previous;
}

const TUnloaderCollection& DocToXMLUnloaders()
{
    // The pointer is read at each call, so a change takes effect with the next lookup.
    return Unloaders() ? *Unloaders() : UnloaderCollection();
}

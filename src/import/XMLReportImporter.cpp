/*
 * Recognises and imports an XML report packed in a ZIP archive. ItsMyDocs makes the cheap checks
 * on the name and the archive's listing first, then unpacks and parses through XmlReportCache, so
 * importers asked in turn can share one parsed document. ImportDoc unpacks and parses a copy of
 * its own, stores the report and passes the new document id to the body, order and export steps,
 * so ImportReport must run first. The ISO class recognises a report by its header codes and fills
 * in the storing step; descendants supply the body and order steps.
 */
#include "import/XMLReportImporter.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/files/FileUtils.h"
#include "core/files/ZipUtils.h"
#include "core/settings/ParamStores.h"
#include "exchange/receivers/DocReceivers.h"
#include "import/XmlReportCache.h"
#include "unloaders/iso/ISOLookups.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLPathUtils.h"
#include "xml/XPathSelect.h"
#include "xml/XmlNames.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The entry of the archive whose name is the report file's without regard to
// case; empty when none. Only entries at the archive's top count.
QString ReportEntry(const QString& archive, const QString& reportFileName)
{
    QStringList entries;
    ListZipEntries(archive, entries);
    const QString wanted = reportFileName.toLower();
    // The archive's own spelling is returned: asked for "repxml.xml", an archive holding
    // "REPXML.XML" answers "REPXML.XML". If several entries differ only in case, the first listed
    // wins.
    for (const QString& entry : entries)
        if (entry.toLower() == wanted)
            return entry;
    return QString();
}

} // namespace

// ---------------------------------------------------------------------------
// TXMLReportImporter

bool TXMLReportImporter::ItsMyDocs(TFileList& Files)
{
    if (Files.Count() != 1)
        return false;
    if (!IsMyFileName(Files[0], GetReportFileName()))
        return false;
    // Null means the report did not parse, so the pointer has to be tested before IsMyReport,
    // which takes a reference.
    const std::shared_ptr<TXMLDocHelper> report = LoadCachedReport(Files[0]);
    return report && IsMyReport(*report);
}

void TXMLReportImporter::ImportDoc(TFileList& Files)
{
    TDocImporter::ImportDoc(Files);
    if (Files.Count() < 1)
        return;
    const std::unique_ptr<TXMLDocHelper> report = OpenReportXML(Files[0]);
    // An unparsable report ends the import quietly with no document stored by the steps below,
    // while a damaged archive has already thrown in ExtractReport.
    if (!report->LoadWithoutErrors())
        return;
    const int docId = ImportReport(*report, Files);
    ImportReportBody(*report, Files, docId);
    UpdateRelatedOrders(*report, Files, docId);
    QueueReportExport(docId);
}

QString TXMLReportImporter::GetDocTypeName()
{
    return QStringLiteral("Сообщение в XML формате");
}

bool TXMLReportImporter::IsMyFileName(const QString& FileName, const QString& ReportFileName)
{
    if (QFileInfo(FileName).suffix().toUpper() != QLatin1String("ZIP"))
        return false;
    if (ReportEntry(FileName, ReportFileName).isEmpty())
        return false;
    return QFileInfo(ReportFileName).suffix().toUpper() == QLatin1String("XML");
}

QString TXMLReportImporter::ExtractionFolder()
{
    QString temp = ParamStore()->GetPBNS(QStringLiteral("TempDir"));
    // Never a folder at the root of the file system when the setting is missing.
    if (temp.isEmpty())
        temp = QDir::tempPath();
    // The trailing delimiter matters, since ExtractReport appends the entry name directly: "/tmp"
    // becomes "/tmp/unzip/" and then "/tmp/unzip/repxml.xml".
    return AddPathDelimiter(AddPathDelimiter(temp) + QStringLiteral("unzip"));
}

QString TXMLReportImporter::ExtractReport(const QString& FileName)
{
    const QString folder = ExtractionFolder();
    if (UnzipToFolder(FileName, folder) != 0)
        throw Exception(QStringLiteral("Архив %1 поврежден: отчет не извлечен").arg(QFileInfo(FileName).fileName()));
    // The entry as the archive spells it: the folder is shared, and a name of
    // another case is another file here.
    const QString entry = ReportEntry(FileName, GetReportFileName());
    return folder + (entry.isEmpty() ? GetReportFileName() : entry);
}

std::unique_ptr<TXMLDocHelper> TXMLReportImporter::OpenReportXML(const QString& FileName)
{
    const QString path = ExtractReport(FileName);
    auto report = std::make_unique<TXMLDocHelper>();
    // Validation is switched off before the load, since the load is when it would apply. Malformed
    // XML does not raise here, so the caller must ask LoadWithoutErrors.
    report->SetValidateOnParse(false);
    report->LoadFromFile(path, false);
    return report;
}

QString TXMLReportImporter::GetReportFileName()
{
    return QStringLiteral("repxml.xml");
}

std::shared_ptr<TXMLDocHelper> TXMLReportImporter::LoadCachedReport(const QString& FileName)
{
    // The cache key is the path of the unpacked file, not of the archive. Two archives with the
    // same entry name therefore give the same key, and the cache has to be cleared before another
    // package is examined. A hit saves only the parsing; the unpacking has already happened.
    const QString path = ExtractReport(FileName);
    if (std::shared_ptr<TXMLDocHelper> cached = XmlReportCache::Find(path))
        return cached;
    auto report = std::make_shared<TXMLDocHelper>();
    report->SetValidateOnParse(false);
    report->LoadFromFile(path, false);
    if (!report->LoadWithoutErrors())
        return nullptr;
    XmlReportCache::Keep(path, report);
    return report;
}

void TXMLReportImporter::QueueReportExport(int DocId)
{
    if (DocReceiver && DocReceiver->AutomaticMode())
        ExecParamSQL(QStringLiteral("insert into pg_exports (doc_id, mes_type, status) values (:P0, 'REPORT', 'A')"),
                     {DocId}, {ftInteger});
}

int TXMLReportImporter::StoreReceivedDocument(const QString& DocType, const QVariant& DocDate, const QString& DocNum,
                                              int FileId, const QString& Relation)
{
    // The insert returns the new key itself, and the doc_file row below needs it. A null date is
    // passed as an untyped QVariant, whatever type it carried.
    const int docId =
        GetParamValue(QStringLiteral("insert into documents (doc_type, doc_date, doc_num, doc_status, keep_status, "
                                     "doc_read) values (:P0, :P1, :P2, 'RCVD', 'WORK', 'N') returning doc_id"),
                      {DocType, DocDate.isNull() ? QVariant() : DocDate, DocNum}, {ftString, ftDateTime, ftString}, true)
            .toInt();
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, :P2)"),
                 {docId, FileId, Relation}, {ftInteger, ftInteger, ftString});
    return docId;
}

void TXMLReportImporter::ArchiveDocuments(const QString& SQL, const QVariantList& Values)
{
    QList<int> ids;
    {
        // The ids are collected first and the inner block destroys the query before the updates
        // start, so documents is not changed under an open select. The statement must return a
        // column named doc_id; no rows means no updates.
        const std::unique_ptr<TKVBQuery> query = OpenParamQuery(SQL, Values);
        for (; !query->Eof(); query->Next())
            ids << query->FieldByName(QStringLiteral("doc_id")).AsInteger();
    }
    for (int id : ids)
        ExecParamSQL(QStringLiteral("update documents set keep_status = 'ARCHIVE' where doc_id = :P0"), {id},
                     {ftInteger});
}

// ---------------------------------------------------------------------------
// TISOReportImporter

QString TISOReportImporter::GetDocTypeName()
{
    return QStringLiteral("Сообщение в ISO формате");
}

xmlNodePtr TISOReportImporter::SelectNode(TXMLDocHelper& Report, const QString& XPath)
{
    // Evaluated on the whole document, so a path may begin with the document element.
    const std::vector<xmlNodePtr> nodes = SelectNodes(reinterpret_cast<xmlNodePtr>(Report.Intf()), XPath);
    for (xmlNodePtr node : nodes)
        if (node->type == XML_ELEMENT_NODE)
            return node;
    return nullptr;
}

bool TISOReportImporter::IsMyReport(TXMLDocHelper& Report)
{
    // BizSvc must be a direct child of AppHdr: one found only under Rltd does not count. The
    // related code is optional and goes on as an empty string when absent.
    const xmlNodePtr form = SelectNode(Report, QStringLiteral(".//AppHdr/BizSvc"));
    if (!form)
        return false;
    const xmlNodePtr related = SelectNode(Report, QStringLiteral(".//AppHdr/Rltd/BizSvc"));
    return IsMyFormCode(NodeText(form), related ? NodeText(related) : QString());
}

QString TISOReportImporter::FormCode(TXMLDocHelper& Report)
{
    return ReadNodeText(Report, QStringLiteral("AppHdr\\BizSvc"), 5);
}

QString TISOReportImporter::MessageId(TXMLDocHelper& Report)
{
    return ReadNodeText(Report, QStringLiteral("AppHdr\\BizMsgIdr"), 35);
}

QString TISOReportImporter::MessageDefinition(TXMLDocHelper& Report)
{
    return ReadNodeText(Report, QStringLiteral("AppHdr\\MsgDefIdr"), 35);
}

QVariant TISOReportImporter::CreationTime(TXMLDocHelper& Report)
{
    return ReadNodeDateTime(Report, QStringLiteral("AppHdr\\CreDt"));
}

int TISOReportImporter::ImportReport(TXMLDocHelper& Report, TFileList& Files)
{
    // These three values identify a message. Archiving has to precede the inserts below, because
    // the new document would match the same select and be archived too. If message M1 from S to R
    // comes twice, the first copy ends as ARCHIVE and the second stays WORK; M1 from another
    // sender is left alone.
    const QString messageId = MessageId(Report);
    const QString sender = ReadNodeText(Report, QStringLiteral("Fr\\OrgId\\Id\\OrgId\\Othr\\Id"), 35);
    const QString receiver = ReadNodeText(Report, QStringLiteral("To\\OrgId\\Id\\OrgId\\Othr\\Id"), 35);
    // An earlier copy of the same report goes to the archive.
    ArchiveDocuments(QStringLiteral("select d.doc_id from documents as d join reports as r on r.doc_id = d.doc_id "
                                    "where d.doc_num = :P0 and r.maker_code = :P1 and r.reciv_code = :P2"),
                     {messageId, sender, receiver});
    LogAction(QStringLiteral("imp_report"), true, QString());
    const int docId =
        StoreReceivedDocument(QStringLiteral("REPORT"), CreationTime(Report), messageId, Files.GetFileID(0),
                              QStringLiteral("REPORT"));
    const QString form = FormCode(Report);
    ExecParamSQL(QStringLiteral("insert into reports (doc_id, report_id, order_t_id, out_form, maker_code, reciv_code) "
                                "values (:P0, NULL, :P1, :P2, :P3, :P4)"),
                 {docId, GetReportOrderType(ISOFormCodeToReportKind(form, QString())), form, sender, receiver},
                 {ftInteger, ftString, ftString, ftString, ftString});
    return docId;
}

int TISOReportImporter::FindOrderDocId(const QString& DocNum, const QStringList& OrderTypes)
{
    // The number occupies :P0, so the list's size gives the next free parameter. Types A and B
    // become :P1 and :P2, and the clause reads "and od.order_type_id in (:P1, :P2)". With no types
    // the clause is dropped, as an empty "in ()" is not standard SQL.
    QVariantList values{DocNum};
    QStringList params;
    for (const QString& type : OrderTypes) {
        params << QStringLiteral(":P%1").arg(values.size());
        values << type;
    }
    const QString types =
        params.isEmpty() ? QString() : QStringLiteral("and od.order_type_id in (%1)").arg(params.join(QStringLiteral(", ")));
    const QVariant id = GetParamValue(
        QStringLiteral("select d.doc_id from documents d join orders o on o.DOC_ID = d.DOC_ID join order_descriptors od "
                       "on o.order_desc_id = od.order_desc_id where d.doc_num = :P0 %1 order by d.doc_id desc limit 1")
            .arg(types),
        values);
    return id.isNull() ? -1 : id.toInt();
}

void TISOReportImporter::LinkReportToOrder(int ReportId, int OrderId)
{
    // Changes the row ImportReport inserted, so it has to come after that step; with no such row
    // the update touches nothing.
    ExecParamSQL(QStringLiteral("update reports set order_doc_id = :P0 where doc_id = :P1"), {OrderId, ReportId},
                 {ftInteger, ftInteger});
}

QString TISOReportImporter::GetDelimitedItem(const QString& Text, int Index, int MaxLength, QChar Delimiter)
{
    // Empty items keep their place: "A//BCD" split at "/" has an empty item at index 1, and index
    // 2 with maximum length 2 gives "BC". An empty answer can thus mean an empty item or a missing
    // one.
    const QStringList items = Text.split(Delimiter);
    if (Index < 0 || Index >= items.size())
        return QString();
    return MaxLength > 0 ? items[Index].left(MaxLength) : items[Index];
}

bool TISOReportImporter::IsMyFormCode(const QString& FormCode, const QString& RelatedFormCode)
{
    return IsMyReportKind(ISOFormCodeToReportKind(FormCode, RelatedFormCode));
}

#pragma once

#include "import/DocumentImporters.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>

class TXMLDocHelper;

// The base of the importers of reports that come as one XML file packed into
// a ZIP archive: it recognises such a package, loads its report (through the
// process's report cache while the registry asks), and imports it in steps
// that the concrete importers fill: the report document, the report's own
// data and the orders the report answers. In automatic mode the new report is
// queued for the export to the back office.
class TXMLReportImporter : public TDocImporter
{
public:
    // One ZIP file holding the report file, whose report loads and is of the importer's kind.
    bool ItsMyDocs(TFileList& Files) override;
    // The base step, then ImportReport, ImportReportBody, UpdateRelatedOrders
    // and the export queue, when the report loads.
    void ImportDoc(TFileList& Files) override;
    QString GetDocTypeName() override;

    // A ".ZIP" file with an entry of the report's name (of any case), which is an ".XML" name.
    virtual bool IsMyFileName(const QString& FileName, const QString& ReportFileName);
    // Unpacks the archive into the extraction folder and loads its report
    // without raising on a parse error; never through the cache.
    virtual std::unique_ptr<TXMLDocHelper> OpenReportXML(const QString& FileName);
    virtual bool IsMyReport(TXMLDocHelper& Report) = 0;
    // Stores the report as a received document; answers its id.
    virtual int ImportReport(TXMLDocHelper& Report, TFileList& Files) = 0;
    // The report's own data.
    virtual void ImportReportBody(TXMLDocHelper& Report, TFileList& Files, int DocId) = 0;
    virtual QString GetReportFileName();
    // Links and statuses of the orders the report answers.
    virtual void UpdateRelatedOrders(TXMLDocHelper& Report, TFileList& Files, int DocId) = 0;

    // The archive's report through the process's cache (which keeps it); null
    // when it does not load. The archive is unpacked on every call.
    std::shared_ptr<TXMLDocHelper> LoadCachedReport(const QString& FileName);
    // In automatic mode one "REPORT" row of the export queue for the document.
    void QueueReportExport(int DocId);

    // The folder the archives are unpacked into: "<TempDir>/unzip/" (the system's
    // temporary folder when the setting is empty).
    static QString ExtractionFolder();

protected:
    // Unpacks the archive; answers the report file's path.
    QString ExtractReport(const QString& FileName);
    // A received document (RCVD, WORK, unread) of the kind, date (NULL when
    // none), number, with the file under the relation; answers its id.
    static int StoreReceivedDocument(const QString& DocType, const QVariant& DocDate, const QString& DocNum,
                                     int FileId, const QString& Relation);
    // Moves every document of the statement's "doc_id" column to the archive.
    static void ArchiveDocuments(const QString& SQL, const QVariantList& Values);
};

// The ISO 20022 branch: an application header AppHdr beside a Document; the
// form code of AppHdr/BizSvc (with the related message's code) gives the
// report kind that decides the importer.
class TISOReportImporter : public TXMLReportImporter
{
public:
    QString GetDocTypeName() override;
    bool IsMyReport(TXMLDocHelper& Report) override;
    // The common step: earlier copies (same message id, sender and receiver)
    // archived, the report document with its file and "reports" row.
    int ImportReport(TXMLDocHelper& Report, TFileList& Files) override;

    virtual bool IsMyReportKind(std::uint8_t Kind) = 0;
    // The value of column order_t_id of the report's row.
    virtual QString GetReportOrderType(std::uint8_t Kind) = 0;

    // The newest order document of the number with one of the order types
    // (any type when none are given); -1 when there is none.
    static int FindOrderDocId(const QString& DocNum, const QStringList& OrderTypes);
    // Records the answered order in the report's row.
    static void LinkReportToOrder(int ReportId, int OrderId);
    // The item at the index (from 0) of the text split at the delimiter; empty
    // when there are fewer; cut to the maximum length when it is above 0.
    static QString GetDelimitedItem(const QString& Text, int Index, int MaxLength, QChar Delimiter);
    bool IsMyFormCode(const QString& FormCode, const QString& RelatedFormCode);

    // The header values the steps share.
    static QString FormCode(TXMLDocHelper& Report);        // AppHdr\BizSvc (5)
    static QString MessageId(TXMLDocHelper& Report);       // AppHdr\BizMsgIdr (35)
    static QString MessageDefinition(TXMLDocHelper& Report); // AppHdr\MsgDefIdr (35)
    // AppHdr\CreDt as a local date-time; Null when absent.
    static QVariant CreationTime(TXMLDocHelper& Report);
    // The element the XPath expression selects from the whole document; null when none.
    static struct _xmlNode* SelectNode(TXMLDocHelper& Report, const QString& XPath);
};

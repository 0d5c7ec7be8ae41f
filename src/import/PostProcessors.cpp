/*
 * Runs follow-up work on a document, given its id. TPostProcessors owns one instance of each
 * processor, and GetPostProcessors hands out the shared set. Two processors pass the id straight
 * on to other modules, while the other two first check the document's type and order type and
 * ignore what is not theirs. The layouts processor loads orders from stored archives in one
 * transaction and marks the document with an error status when that fails; the 5RESTR10 processor
 * copies the status codes of an advice to the transit documents it names.
 */
#include "import/PostProcessors.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/files/FileUtils.h"
#include "core/files/RunFolder.h"
#include "core/files/ZipUtils.h"
#include "documents/files/StoredFiles.h"
#include "documents/links/DocLinks.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/ports/DocLoader.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"
#include "exchange/attorney/AttorneyOrderProcessor.h"
#include "exchange/ports/OrderListFields.h"
#include "transit/creditdeals/CrediDeal.h"
#include "xml/GarbageFileList.h"

#include <QTemporaryDir>

#include <utility>

namespace {

// Temporary files are registered under this one key, so a single call can delete them together.
const QString LayoutsGarbageKey = QStringLiteral("LAYOUTSORDER");

// The temporary files of a layouts load go however the load ends.
struct TLayoutsGarbage
{
    // Being a destructor, it also runs when an exception leaves the load.
    ~TLayoutsGarbage() { DeleteGarbageFiles(LayoutsGarbageKey); }
};

// Loads every order file of one stored archive.
void LoadLayoutsArchive(const QString& folder, int fileId, const QString& storedName)
{
    // A stored name is outside data: it never leads out of the run's folder.
    const QString archive =
        StoredFileTarget(folder, storedName.left(std::max<qsizetype>(0, storedName.size() - 4)) + QStringLiteral(".zip"));
    // The archive name is the stored name with its last four characters replaced: "orders.dat"
    // becomes "orders.zip". A name shorter than four characters is cut to nothing and gives
    // ".zip".
    ReplaceGarbageFile(archive, LayoutsGarbageKey);
    SaveStoredFile(fileId, archive, true, false);

    QStringList entries;
    ListZipEntries(archive, entries);
    // A package without entries is an error, not an empty success, so the document ends in the
    // error status.
    if (entries.isEmpty())
        throw Exception(QStringLiteral("Не найдено ни одного поручения в пакете"));
    const QString unzipFolder = folder + QStringLiteral("Unzip/");
    // Refused before anything is written when an entry would reach outside the folder.
    if (UnzipToFolder(archive, unzipFolder) != 0)
        throw Exception(QStringLiteral("Не удалось распаковать пакет %1").arg(storedName));
    for (const QString& entry : entries) {
        const QString orderFile = unzipFolder + entry;
        // Registered before loading, so the file is still cleaned up if the load throws.
        AddGarbageFile(orderFile, LayoutsGarbageKey);
        const int orderId = DocLoader().LoadDocFromXMLFile(orderFile, true, TDocStatus::dsUnknown, QString());
        OrderListFields().FillFields(orderId);
        // Set last: the order becomes editable only once it is loaded and its list fields are
        // filled.
        SetDocStatus(orderId, TDocStatus::dsEdit);
    }
    // Archives of one document unpack into the same Unzip folder, so this one's files are removed
    // before the next is unpacked and equal entry names do not meet.
    DeleteGarbageFiles(LayoutsGarbageKey);
}

} // namespace

TPostProcessor::~TPostProcessor() = default;

// ---------------------------------------------------------------------------

void TRatedPostProcessor::Process(int DocId)
{
    // No type test is made here; the called function receives every id.
    AutoProcessCrediDocument(DocId);
}

void TPostmanProcessor::Process(int DocId)
{
    GetAttorneyOrderProcessor().ProcessTrztDoc(DocId);
}

// ---------------------------------------------------------------------------

void TLayoutsProcessor::Process(int DocId)
{
    if (GetDocType(DocId) == dtFiles && GetOrderTypeId(DocId) == QLatin1String("TMPLORD"))
        ImportLayoutsOrders(DocId);
}

void TLayoutsProcessor::ImportLayoutsOrders(int DocId)
{
    // A document received with errors is not loaded, and its status stays.
    if (GetDocStatus(DocId) == TDocStatus::dsRECEIVEDERR)
        return;
    // The list is read in full inside its own block, so the query is closed before the loading
    // starts.
    QList<std::pair<int, QString>> files;
    {
        const std::unique_ptr<TKVBQuery> rows =
            OpenParamQuery(QStringLiteral("select f.file_id, f.file_name "
                                          "from doc_file df "
                                          "join files f on df.file_id = f.file_id "
                                          "and df.relation_type = 'FILES' "
                                          "and df.doc_id = :P0 "
                                          "order by f.file_id"),
                           {DocId}, {ftInteger});
        for (rows->First(); !rows->Eof(); rows->Next())
            files.append({rows->FBNI(QStringLiteral("file_id")), rows->FBNS(QStringLiteral("file_name"))});
    }
    // With no attached files the document keeps its status; this is not treated as a failure.
    if (files.isEmpty())
        return;
    try {
        // The archives and what they unpack to stay in a folder of this call's
        // own, so two runs never read each other's orders.
        const std::unique_ptr<QTemporaryDir> runFolder = MakeRunFolder(StoreTempDir());
        const QString folder = AddPathDelimiter(runFolder->path());
        // Declared after runFolder and therefore destroyed before it, so the registered files are
        // deleted while their folder still exists.
        const TLayoutsGarbage garbage;
        // One transaction covers all archives: if the third fails, the orders loaded from the
        // first two are not kept either.
        InThreadTransaction([&] {
            for (const auto& [fileId, fileName] : files)
                LoadLayoutsArchive(folder, fileId, fileName);
            // A successful repeat after a failure gives the document back the status it had before
            // the error.
            if (GetDocStatus(DocId) == TDocStatus::dsPMError)
                SetDocStatus(DocId, StatusBeforePMError(DocId));
        });
    } catch (...) {
        // Done outside the transaction, so the error status is not undone along with the orders.
        // The exception then goes on to the caller.
        if (GetDocStatus(DocId) != TDocStatus::dsPMError)
            SetDocStatus(DocId, TDocStatus::dsPMError);
        throw;
    }
}

// ---------------------------------------------------------------------------

void T5REESTR10Processor::Process(int DocId)
{
    if (GetDocType(DocId) == dtTranzit && GetOrderTypeId(DocId) == QLatin1String("5RESTR10"))
        ImportProcessingAdvice(DocId);
}

void T5REESTR10Processor::ImportProcessingAdvice(int DocId)
{
    // An advice row finds its document by number and date together, and only the current transit
    // row of the advice is used. Rows without a matching document drop out through the inner
    // joins; several documents with the same number and date all get the status.
    QList<std::pair<int, QString>> statuses;
    {
        const std::unique_ptr<TKVBQuery> rows =
            OpenParamQuery(QStringLiteral("select d.doc_id, spa.status_code "
                                          "from tranzit_docs td "
                                          "join pg_status_processing_advice spa on td.tranzit_doc_id = spa.tranzit_doc_id "
                                          "join documents d on spa.in_doc_num = d.doc_num and d.doc_type = 'TRANZIT' "
                                          "and d.doc_date = spa.in_reg_date "
                                          "where td.doc_id = :P0 and td.is_current = 'Y'"),
                           {DocId}, {ftInteger});
        for (rows->First(); !rows->Eof(); rows->Next())
            statuses.append({rows->FBNI(QStringLiteral("doc_id")), rows->FBNS(QStringLiteral("status_code"))});
    }
    // Writing starts only after the query has been read out and closed.
    for (const auto& [tranzitId, status] : statuses)
        AddDocsInfoProc(tranzitId, QStringLiteral("INTR_STATUS"), status, 1);
}

// ---------------------------------------------------------------------------

TPostProcessors::TPostProcessors()
{
    // The order of these lines is the order of the processors in the list.
    m_items.push_back(std::make_unique<TRatedPostProcessor>());
    m_items.push_back(std::make_unique<TPostmanProcessor>());
    m_items.push_back(std::make_unique<TLayoutsProcessor>());
    m_items.push_back(std::make_unique<T5REESTR10Processor>());
}

TPostProcessors::~TPostProcessors() = default;

TPostProcessors& GetPostProcessors()
{
    // Created on the first call and kept until the program ends; C++ guarantees that simultaneous
    // first calls still build it once.
    static TPostProcessors processors;
    return processors;
}

/*
 * Decides which importer takes a received package and gives all importers their common logging and
 * file moving. TDocImporters::GetImporter lets a new importer of each registered kind look at the
 * files in table order; the first to accept is returned itself, with what it has learnt, and
 * TUnknDocImporter stands in when none does. The base ImportDoc has to run before any LogAction,
 * because it sets the file id that actions are logged under. With DocReceiver set, log lines and
 * file moves go to the receive run; without it, lines are dropped and files move immediately.
 * InstallDocImporters puts the process's registry behind the receive run's port.
 */
#include "import/DocumentImporters.h"

#include "core/files/FileUtils.h"
#include "core/locks/CounterList.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/settings/ParamStores.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/rows/DocumentRows.h"
#include "exchange/receivers/DocReceivers.h"
#include "import/ConfirmationImporters.h"
#include "import/DepositoryAnswerImporters.h"
#include "import/FATCATicketImporter.h"
#include "import/FMQUpdateImporter.h"
#include "import/ISOReportImporters.h"
#include "import/LetterImporters.h"
#include "import/NFXReportImporter.h"
#include "import/OLAdviseImporter.h"
#include "import/OrderImporter.h"
#include "import/PostProcessors.h"
#include "import/ReportImporter.h"
#include "import/TaxReportImporters.h"
#include "import/TranzitImporter.h"
#include "import/UpdateImporter.h"
#include "import/XmlReportCache.h"

#include <QFileInfo>

namespace {

template <class T>
TDocImporterFactory Factory()
{
    // The lambda captures nothing, so the factory can be copied freely and each call makes a new
    // importer.
    return [] { return std::unique_ptr<TDocImporter>(std::make_unique<T>()); };
}

} // namespace

// ---------------------------------------------------------------------------
// TDocImporter

TDocImporter::~TDocImporter() = default;

void TDocImporter::ImportDoc(TFileList& Files)
{
    // Every package names its own first file, so an action never refers to an earlier package.
    FImpFileID = Files.HasIDs(0) ? Files.GetImpFileID(0) : 0;
    // This also covers an empty package, for which Files[0] below would not exist.
    if (Files.Count() != 1)
        return;
    Log(QStringLiteral("Файл - %1").arg(QFileInfo(Files[0]).fileName()));
    Log(GetDocTypeName());
}

QString TDocImporter::ImportDir()
{
    // An empty folder makes MoveToImportDir do nothing unless it is given a Folder, so a kind that
    // does not override this leaves its files where they are.
    return QString();
}

void TDocImporter::Log(const QString& line)
{
    if (DocReceiver)
        DocReceiver->LogStr(line);
}

void TDocImporter::LogError(const QString& line)
{
    if (DocReceiver)
        DocReceiver->LogStrError(line);
}

void TDocImporter::LogAction(const QString& ActionName, bool Success, const QString& ErrorText)
{
    // FImpFileID is what the base ImportDoc left; an action logged before that call would go under
    // 0.
    if (DocReceiver)
        DocReceiver->LogImportAction(FImpFileID, false, ActionName, Success, ErrorText);
}

void TDocImporter::MoveToImportDir(const TFileList& Files, bool LogOnce, const QString& Folder)
{
    // The folder is worked out once for the whole package. An override may build it from the
    // current time, and asking again for each file could scatter one package over several folders.
    QString folder = Folder.isEmpty() ? ImportDir() : Folder;
    if (folder.isEmpty())
        return;
    // The targets below are made by plain concatenation, so the folder must end with a delimiter.
    folder = AddPathDelimiter(folder);
    // Inside a receive run the files move once its message is committed;
    // without one, at once.
    TPendingFileOperations now;
    for (int i = 0; i < Files.Count(); ++i) {
        const QString target = folder + QFileInfo(Files[i]).fileName();
        if (DocReceiver)
            DocReceiver->QueueFileMove(Files[i], target, true);
        else
            now.Move(Files[i], target, true);
        // With three files and LogOnce false this gives three lines, with LogOnce true just one.
        // Under a receive run the line is written when the move is queued, not when it has been
        // done.
        if (!LogOnce || i == 0)
            Log(QStringLiteral("Помещен в папку %1").arg(folder));
    }
    // With a receiver nothing was added to this object, so failures of queued moves do not surface
    // here. Without one, the exception carries the text of the first failure.
    const QStringList failures = now.Perform();
    if (!failures.isEmpty())
        throw Exception(failures.first());
}

// ---------------------------------------------------------------------------
// TUnknDocImporter

void TUnknDocImporter::ImportDoc(TFileList& Files)
{
    // Sets FImpFileID, which the action below is logged under.
    TDocImporter::ImportDoc(Files);
    LogAction(QStringLiteral("checktype"), false, QStringLiteral("Тип документа не определен"));
    // The registration that follows works by the file's id, not its path, so it is not affected by
    // the move.
    MoveToImportDir(Files, false);
    RegisterUnknownFile(Files);
}

QString TUnknDocImporter::ImportDir()
{
    return AddPathDelimiter(ParamStore()->GetPBNS(QStringLiteral("UnknownFilesDir")));
}

QString TUnknDocImporter::GetDocTypeName()
{
    return QStringLiteral("[Ошибка] Неизвестный документ");
}

void TUnknDocImporter::RegisterUnknownFile(const TFileList& Files)
{
    // A package of signatures alone leaves no file to store.
    if (Files.Count() == 0)
        return;
    const int fileId = Files.GetFileID(0);
    const QString number = GetCounterList()->GetCounter(QStringLiteral("FILES_NUM"));
    // The document row comes first because both inserts below refer to its id.
    const int docId =
        CreateDocument(QDateTime::currentDateTime(), dtFiles, number, TDocStatus::dsRCVD, false, false);
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, relation_type, file_id) values (:P0, 'FILES', :P1)"),
                 {docId, fileId}, {ftInteger, ftInteger});
    const int orderDescId = GetActiveOrderDescId(QStringLiteral("EXT_FILE"));
    ExecParamSQL(QStringLiteral("insert into document_file (doc_id, order_desc_id) values (:P0, :P1)"),
                 {docId, orderDescId}, {ftInteger, ftInteger});
}

// ---------------------------------------------------------------------------
// TDocImporters

TDocImporters::TDocImporters(const std::vector<TImporterRow>& rows)
{
    // Rows without a factory are dropped here, which lets GetImporter call Make on the table's
    // rows without testing it. The remaining rows keep their order and so their priority.
    for (const TImporterRow& row : rows)
        if (row.Make)
            RegisterImporter(row.ClassName, row.Make);
}

TDocImporters& TDocImporters::Instance()
{
    // The initializer of a function-local static runs once, even if several threads make the first
    // call together; later calls return the filled registry.
    static TDocImporters registry = [] {
        TDocImporters importers;
        RegisterImporters(importers);
        XmlReportCache::Clear();
        return importers;
    }();
    return registry;
}

void TDocImporters::RegisterImporter(const QString& ClassName, TDocImporterFactory Make)
{
    // Appending gives the kind the lowest priority. Under a repeated name both entries are still
    // asked by GetImporter, but ImporterByClassName finds only the earlier one.
    m_rows.push_back({ClassName, std::move(Make)});
}

std::unique_ptr<TDocImporter> TDocImporters::GetImporter(TFileList& Files) const
{
    // Cached reports are good for one selection only. The cache is emptied before it, so that
    // nothing of an earlier package is seen, and again on each way out.
    XmlReportCache::Clear();
    std::unique_ptr<TDocImporter> chosen;
    try {
        for (const TImporterRow& row : m_rows) {
            // An importer that refuses is destroyed with its iteration, so nothing it noted
            // reaches the next kind. Later rows are not asked after an acceptance: a broad kind
            // placed above a narrow one would take its packages.
            std::unique_ptr<TDocImporter> importer = row.Make();
            if (importer->ItsMyDocs(Files)) {
                chosen = std::move(importer);
                break;
            }
        }
    } catch (...) {
        // ItsMyDocs may raise, as TFMQUpdateImporter does for an envelope it cannot open. The
        // exception goes on to the caller and the package is not treated as unknown.
        XmlReportCache::Clear();
        throw;
    }
    XmlReportCache::Clear();
    // This importer is not in the table, so ClassNames does not list it and ImporterByClassName
    // returns null for its name.
    if (!chosen)
        chosen = std::make_unique<TUnknDocImporter>();
    return chosen;
}

std::unique_ptr<TDocImporter> TDocImporters::ImporterByClassName(const QString& ClassName) const
{
    for (const TImporterRow& row : m_rows)
        if (row.ClassName == ClassName)
            return row.Make();
    return nullptr;
}

QStringList TDocImporters::ClassNames() const
{
    QStringList names;
    for (const TImporterRow& row : m_rows)
        names << row.ClassName;
    return names;
}

std::vector<TImporterRow> ImporterTable()
{
    const TDocImporterFactory none;
    // The first row only holds a place: its factory is filled in below, and its position has it
    // asked before TTranzitImporter.
    std::vector<TImporterRow> rows = {
        {QStringLiteral("TFMQUpdateImporter"), none},
        {QStringLiteral("TTranzitImporter"), Factory<TTranzitImporter>()},
        {QStringLiteral("TOLAdviseImporter"), Factory<TOLAdviseImporter>()},
        {QStringLiteral("TProcessingNotifyImporter"), Factory<TProcessingNotifyImporter>()},
        {QStringLiteral("TCA341Importer"), Factory<TCA341Importer>()},
        {QStringLiteral("TAcceptanceRejectionInstructionImporter"), Factory<TAcceptanceRejectionInstructionImporter>()},
        {QStringLiteral("TCorpActionNotifyImporter"), Factory<TCorpActionNotifyImporter>()},
        {QStringLiteral("TMeetingNotifyImporter"), Factory<TMeetingNotifyImporter>()},
        {QStringLiteral("TTaxDisclosureReportImporter"), Factory<TTaxDisclosureReportImporter>()},
        {QStringLiteral("TTaxUSDisclosureReportImporter"), Factory<TTaxUSDisclosureReportImporter>()},
        {QStringLiteral("TReportImporter"), Factory<TReportImporter>()},
        {QStringLiteral("TOrderImporter"), Factory<TOrderImporter>()},
        {QStringLiteral("TUpdateImporter"), Factory<TUpdateImporter>()},
        {QStringLiteral("TConfirmationImporter"), Factory<TConfirmationImporter>()},
        {QStringLiteral("THTMConfirmationImporter"), Factory<THTMConfirmationImporter>()},
        {QStringLiteral("TNPTIImporter"), Factory<TNPTIImporter>()},
        {QStringLiteral("TOwnerListRequestImporter"), Factory<TOwnerListRequestImporter>()},
        {QStringLiteral("TInfoLetterRepoImporter"), Factory<TInfoLetterRepoImporter>()},
        {QStringLiteral("TInfoLetterBespImporter"), Factory<TInfoLetterBespImporter>()},
        {QStringLiteral("TInfoLetterCrediMarkImporter"), Factory<TInfoLetterCrediMarkImporter>()},
        {QStringLiteral("TInfoLetterImporter"), Factory<TInfoLetterImporter>()},
        {QStringLiteral("TUvedImporter"), Factory<TUvedImporter>()},
        {QStringLiteral("TOwnerListNoticeImporter"), Factory<TOwnerListNoticeImporter>()},
        {QStringLiteral("TBadOrderNoticeImporter"), Factory<TBadOrderNoticeImporter>()},
        {QStringLiteral("TRPOrdersReestrImporter"), Factory<TRPOrdersReestrImporter>()},
        {QStringLiteral("TArchiveDocImporter"), Factory<TArchiveDocImporter>()},
        {QStringLiteral("TRequestImporter"), Factory<TRequestImporter>()},
        {QStringLiteral("TReestrReportImporter"), Factory<TReestrReportImporter>()},
        {QStringLiteral("TAsAdviceImporter"), Factory<TAsAdviceImporter>()},
        {QStringLiteral("TRepozitImporter"), Factory<TRepozitImporter>()},
        {QStringLiteral("TLayoutsOrderImporter"), Factory<TLayoutsOrderImporter>()},
        {QStringLiteral("TFATCATicketImporter"), Factory<TFATCATicketImporter>()},
        {QStringLiteral("TIdentVerifReportImporter"), Factory<TIdentVerifReportImporter>()},
        {QStringLiteral("TNFXReportImporter"), Factory<TNFXReportImporter>()},
        {QStringLiteral("TMainAttributesChangeAdviceImporter"), Factory<TMainAttributesChangeAdviceImporter>()},
        {QStringLiteral("TMSCLMImporter"), Factory<TMSCLMImporter>()},
        {QStringLiteral("TUnsupportedDocsImporter"), Factory<TUnsupportedDocsImporter>()},
        {QStringLiteral("TTaxLetter1042sImporter"), Factory<TTaxLetter1042sImporter>()},
    };
    // Fills the empty factory in place. Without this call the row would stay empty and be dropped
    // on registration.
    RegisterFMQImporters(rows);
    return rows;
}

void RegisterImporters(TDocImporters& importers)
{
    // The assignment replaces the whole registry, so kinds registered in it earlier are lost.
    importers = TDocImporters(ImporterTable());
}

namespace {

// The process's registry and post-processors behind the receive run's port.
class TImporterRegistryPort final : public IImporterRegistry
{
public:
    std::unique_ptr<IPackageImporter> GetImporter(TFileList& files) override
    {
        return TDocImporters::Instance().GetImporter(files);
    }
    std::unique_ptr<IPackageImporter> ImporterByClassName(const QString& className) override
    {
        return TDocImporters::Instance().ImporterByClassName(className);
    }
    std::vector<TImportPostProcessor> PostProcessors() override
    {
        std::vector<TImportPostProcessor> processors;
        TPostProcessors& all = GetPostProcessors();
        // Each closure holds a reference to its processor, not a copy, so the processors must
        // outlive the returned vector.
        for (int i = 0; i < all.Count(); ++i)
            processors.push_back([&processor = all.GetItem(i)](int docId) { processor.Process(docId); });
        return processors;
    }
};

} // namespace

void InstallDocImporters()
{
    // The port is static because only its address is handed over, and it must stay alive after
    // this function returns. A repeated call installs the same object.
    static TImporterRegistryPort port;
    SetImporterRegistry(&port);
}

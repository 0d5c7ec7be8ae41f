#include "exchange/autoie/AutoExport.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/files/FileUtils.h"
#include "core/log/ZeltLogUtil.h"
#include "documents/checks/RegistrarDocErrorList.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/files/RepozitFiles.h"
#include "documents/files/StoredFiles.h"
#include "documents/manager/DocManager.h"
#include "documents/ports/AppFlasher.h"
#include "documents/rows/DocumentRows.h"
#include "documents/transit/TranzitUtils.h"
#include "exchange/autoie/AutoIEEngine.h"
#include "exchange/autoie/OrderReport.h"
#include "exchange/autoie/ParseAIEModule.h"
#include "exchange/ports/SystemMessages.h"
#include "exchange/receivers/DocReceivers.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const QString StagePrefix = QStringLiteral(".zelt-part-");
const QString NoteFileName = QStringLiteral("toreport.xml");
const QString UnknownReceiptText =
    QStringLiteral("Пришла квитанция о получении документа, который не найден в списке импортированных документов");

QMutex gStagePointLock;
std::function<void(const QString&)> gStagePoint;

void StagePoint(const QString& point)
{
    std::function<void(const QString&)> hook;
    {
        QMutexLocker lock(&gStagePointLock);
        hook = gStagePoint;
    }
    if (hook)
        hook(point);
}

QString MessageOf(const std::exception& e)
{
    const auto* own = dynamic_cast<const Exception*>(&e);
    return own ? own->message() : QString::fromUtf8(e.what());
}

void MakeFolder(const QString& folder)
{
    QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir())
        throw AutoIEException(QStringLiteral("Не удалось создать папку «%1»").arg(folder));
}

// A hidden folder beside the targets in which the files are written whole
// before they are renamed into place (a rename within one file system).
class TStage
{
public:
    explicit TStage(const QString& parent) : FDir(AddPathDelimiter(parent) + StagePrefix + QStringLiteral("XXXXXX"))
    {
        if (!FDir.isValid())
            throw AutoIEException(QStringLiteral("Не удалось создать папку «%1»").arg(FDir.path()));
    }
    QString Path() const { return AddPathDelimiter(FDir.path()); }

    // Renames every staged file into the folder, a file of the same name
    // replaced; signatures first, so that no body shows without its signature.
    void MoveFilesInto(const QString& folder) const
    {
        QStringList names = QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden);
        std::stable_partition(names.begin(), names.end(), [](const QString& name) {
            return name.endsWith(QStringLiteral(".sgn"), Qt::CaseInsensitive);
        });
        for (const QString& name : names) {
            const QString target = AddPathDelimiter(folder) + name;
            if (std::rename(QFile::encodeName(Path() + name).constData(), QFile::encodeName(target).constData()) != 0)
                throw AutoIEException(QStringLiteral("Не удалось записать файл «%1»").arg(target));
        }
    }

    // Renames the staging folder itself to the folder, which must not exist.
    bool RenameTo(const QString& folder)
    {
        return QDir().rename(FDir.path(), folder);
    }

private:
    QTemporaryDir FDir;
};

// Removes the staging folders a killed turn left in the folder. A link of
// that name is not ours to follow: removing "through" it would empty the
// folder it points to.
void RemoveStaleStages(const QString& folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    for (const QString& name :
         dir.entryList({StagePrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks))
        QDir(dir.filePath(name)).removeRecursively();
}

// A hand-over whose files could not all be written and put in place: its
// staging folder is gone, nothing of it reached the participant's folders, and
// its row waits for the next turn.
ZELT_DECLARE_EXCEPTION(ENotHandedOver, AutoIEException);

// Runs the writing of a hand-over's files; a failure becomes ENotHandedOver
// with the text the format makes of its message.
template <class Write>
void WriteOrWait(const QString& format, Write write)
{
    try {
        write();
    } catch (const ENotHandedOver&) {
        throw;
    } catch (const std::exception& e) {
        throw ENotHandedOver(format.arg(MessageOf(e)));
    }
}

// The name in the folder for a file and its signature that replaces neither
// an earlier file nor an earlier signature: the name itself, else with "-1",
// "-2" ... before its extension.
QString FreeNameWithSignature(const QString& folder, const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    QString candidate = name;
    for (int n = 1;; ++n) {
        const QString path = AddPathDelimiter(folder) + candidate;
        if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink() && !QFileInfo(SignFileName(path)).exists()
            && !QFileInfo(SignFileName(path)).isSymLink())
            return candidate;
        candidate = stem + QStringLiteral("-%1").arg(n) + extension;
    }
}

QString WithoutTrailingSeparators(QString name)
{
    while (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))
        name.chop(1);
    return name;
}

// The folder named by stored data inside the parent (none: the parent itself).
QString SubFolder(const QString& parent, const QString& storedName)
{
    const QString name = WithoutTrailingSeparators(storedName);
    if (name.isEmpty())
        return AddPathDelimiter(parent);
    return AddPathDelimiter(StoredFileTarget(parent, name));
}

bool HasCheckingResults(int tranzitDocId)
{
    if (tranzitDocId < 0)
        return false;
    TRegistrarDocErrors errors;
    errors.LoadFromDatabase(tranzitDocId);
    return errors.Count() > 0;
}

QString AutoIERoot()
{
    return AddPathDelimiter(GetControlVar(QStringLiteral("SYS"), QStringLiteral("AUTOIEROOT"),
                                          QStringLiteral("Корневая папка для авто импорта/экспорта"), true,
                                          DefaultAutoIERoot()));
}

} // namespace

TAutoExport::TAutoExport() = default;

TAutoExport::~TAutoExport() = default;

void TAutoExport::SetStagePoint(std::function<void(const QString& point)> hook)
{
    QMutexLocker lock(&gStagePointLock);
    gStagePoint = std::move(hook);
}

void TAutoExport::SetExportPath(const QString& value)
{
    if (value == FExportPath)
        return;
    SetActive(false);
    FExportPath = value.isEmpty() ? QString() : AddPathDelimiter(value);
}

void TAutoExport::Activate()
{
    TOnlineReceiver::Activate();
    GetAutoIEEngine().Initialize();
    TOrderReceiver* receiver = FindReceiverForExchangeMethod();
    if (receiver == nullptr)
        throw AutoIEException(QStringLiteral("Не указан способ получения документов из КВБ"));
    receiver->LoadParams();
    receiver->Initialize();
    QDir().mkpath(FExportPath);
    if (FExportPath.isEmpty() || !QFileInfo(FExportPath).isDir())
        throw AutoIEException(
            QStringLiteral("Не удалось создать папку для исходящих документов\r«%1»").arg(FExportPath));
}

void TAutoExport::Log(const QString& text)
{
    Events().DoLog(this, text);
}

void TAutoExport::ExecuteEx()
{
    Log(QStringLiteral("TAutoExport.ExecuteEx: begin"));
    TOnlineReceiver::ExecuteEx();

    TAutoIEEngine& engine = GetAutoIEEngine();
    if (engine.LockSemaphoreFile(aetExport)) {
        struct TRelease {
            TAutoIEEngine& engine;
            ~TRelease() { engine.UnlockSemaphoreFile(aetExport); }
        } release{engine};
        try {
            RemoveStaleStages(FExportPath);
            RemoveStaleStages(engine.ProcessedPath());
            RemoveStaleStages(AutoIERoot() + AutoIEFolders::Reports);
            RemoveStaleStages(AutoIERoot() + AutoIEFolders::Sent);

            const std::unique_ptr<TKVBQuery> rows =
                OpenParamQuery(QStringLiteral("select * from pg_exports where status = 'A' order by doc_id"), {});
            Log(QString::asprintf("Prepare process: PackagesCount=%d", rows->RecordCount()));
            for (rows->First(); !rows->Eof(); rows->Next()) {
                const int docId = rows->FBNI(QStringLiteral("doc_id"));
                const QString mesType = rows->FBNS(QStringLiteral("mes_type"));
                const int fileId = rows->FBNI(QStringLiteral("file_id"));
                Log(QStringLiteral("Begin process doc, doc_id=%1, MesType=%2").arg(docId).arg(mesType));
                auto markDone = [&]() {
                    ExecParamSQL(
                        QStringLiteral("update pg_exports set status = 'D' where doc_id = :P0 and mes_type = :P1"),
                        {docId, mesType});
                    Log(QStringLiteral("Mark package processed"));
                };
                try {
                    HandOver(docId, mesType, fileId);
                } catch (const ENotHandedOver& e) {
                    // Nothing was put in place: the row is tried again next
                    // turn, and the rows after it are handed over meanwhile.
                    Events().DoError(this, e.message());
                    Log(QStringLiteral("Package left for the next turn"));
                    continue;
                } catch (...) {
                    markDone();
                    throw;
                }
                markDone();
            }
        } catch (const std::exception& e) {
            // The rows not reached stay waiting for the next turn.
            try {
                AppFlasher().StartAppFlasher(false);
            } catch (const std::exception&) {
                // Without a window to flash the report below still tells of the failure.
            }
            Events().DoError(this, QStringLiteral("%1: %2").arg(ExceptionClassName(e), MessageOf(e)));
        }
    }
    Log(QStringLiteral("TAutoExport.ExecuteEx: end"));
}

void TAutoExport::HandOver(int docId, const QString& mesType, int fileId)
{
    if (mesType == QLatin1String("DOC"))
        ExportDoc(docId);
    else if (mesType == QLatin1String("REPORT"))
        ExportReport(docId);
    else
        ExportReceipt(docId, mesType, fileId);
}

void TAutoExport::ParseInbox(const QString& folder, int docId)
{
    TParseAIEInbox& plugin = TParseAIEInbox::Instance();
    if (!plugin.Execute(folder))
        SystemMessages().AddTypedMessage(plugin.GetLastError() + QStringLiteral(" DocID: ") + QString::number(docId),
                                         smtError);
}

void TAutoExport::ExportDoc(int docId)
{
    const bool hasResults = HasCheckingResults(GetCurrentTranzitDocId(docId));
    if (FSkipMessagesWithError && hasResults)
        return;

    const TDocType kind = GetDocType(docId);
    QString folder;
    // The folder shows in INBOX only whole: a file that cannot be written
    // leaves nothing there, and the document is handed over next turn.
    WriteOrWait(QStringLiteral("Ошибка при выгрузке документа: (%1)"), [&] {
        MakeFolder(FExportPath);
        TStage stage(FExportPath);
        switch (kind) {
        case dtTranzit:
            SavePackageFiles(docId, stage.Path());
            break;
        case dtRepozit2:
            SaveRepozitFiles(docId, stage.Path());
            break;
        default:
            break;
        }
        if (hasResults)
            DocManager().DownloadErrorXML(docId, stage.Path() + QStringLiteral("Error.XML"), false, QString());
        StagePoint(QStringLiteral("document"));

        folder = WithoutTrailingSeparators(GetUniqueFileName(FExportPath + QString::number(docId)));
        if (!stage.RenameTo(folder) || !QFileInfo(folder).isDir())
            throw ENotHandedOver(
                QStringLiteral("Не удалось создать папку для выгрузки документа («%1»)").arg(folder));
    });
    Log(QStringLiteral("Copying document to %1").arg(AddPathDelimiter(folder)));
    ParseInbox(AddPathDelimiter(folder), docId);
}

void TAutoExport::ExportReport(int docId)
{
    if (GetControlVar(QStringLiteral("SYS"), QStringLiteral("MAKEAUTOREPORTS"),
                      QStringLiteral("Выгружать отчеты по поручениям депо в папку"), true, QStringLiteral("NO"))
        != QLatin1String("YES"))
        return;
    const QString root = AutoIERoot();
    const QString reports = root + AutoIEFolders::Reports + QLatin1Char('/');
    const QString sent = root + AutoIEFolders::Sent + QLatin1Char('/');

    const std::unique_ptr<TKVBQuery> files = OpenParamQuery(
        QStringLiteral("select a.doc_id, a.Relation_type, c.compressed, c.FILE_ID, c.File_name, c.File_body, "
                       "c.file_sign, c.File_Type from doc_file as a join reports as b on a.doc_id = b.doc_id join "
                       "files as c on a.file_id = c.file_id where b.doc_id = :P0"),
        {docId});
    if (files->IsEmpty())
        return;
    files->First();
    const int fileId = files->FBNI(QStringLiteral("file_id"));
    const QString fileName = files->FBNS(QStringLiteral("file_name"));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString reportFolder = SubFolder(reports, dot > 0 ? fileName.left(dot) : fileName);

    const QString reportPath = StoredFileTarget(reportFolder, fileName);
    WriteOrWait(QStringLiteral("%1"), [&] {
        MakeFolder(reports);
        TStage stage(reports);
        SaveStoredFile(fileId, StoredFileTarget(stage.Path(), fileName), false, true);
        StagePoint(QStringLiteral("report"));
        MakeFolder(reportFolder);
        stage.MoveFilesInto(reportFolder);
    });

    const std::unique_ptr<TKVBQuery> order = OpenParamQuery(
        QStringLiteral("select distinct b.doc_id, a.folder_name, b.order_doc_id, c.FILE_ID, c.Relation_type, "
                       "e.File_name from pg_imports as a join Reports as b on a.doc_id = b.order_doc_id join doc_file "
                       "as c on c.DOC_ID = a.doc_id join files as e on e.FILE_ID = c.FILE_ID  where b.doc_id = :P0 "
                       "and c.Relation_type = 'ORDER_XML'"),
        {docId});
    if (!order->IsEmpty()) {
        order->First();
        const QString orderFolder = SubFolder(sent, order->FBNS(QStringLiteral("folder_name")));
        if (QFileInfo(orderFolder).isDir()) {
            const QString notePath = orderFolder + NoteFileName;
            std::unique_ptr<TOrderReport> note =
                QFileInfo::exists(notePath) ? TOrderReport::LoadFromXmlFile(notePath) : std::make_unique<TOrderReport>();
            note->Reports().Add(reportPath, GetDocStatus(order->FBNI(QStringLiteral("order_doc_id"))), Clock::now());
            WriteOrWait(QStringLiteral("%1"), [&] {
                MakeFolder(sent);
                TStage stage(sent);
                note->SaveToXmlFile(stage.Path() + NoteFileName);
                StagePoint(QStringLiteral("note"));
                stage.MoveFilesInto(orderFolder);
            });
        } else {
            Events().DoError(this, QStringLiteral("Папка с поручением %1 не найдена").arg(orderFolder));
        }
    }
    ParseInbox(reportFolder, docId);
}

void TAutoExport::ExportReceipt(int docId, const QString& mesType, int fileId)
{
    const QVariant folderName =
        GetParamValue(QStringLiteral("select folder_name from pg_imports where doc_id = :P0"), {docId});
    const QString processed = GetAutoIEEngine().ProcessedPath();
    // Without the SENT folder a receipt would land in the file-system root.
    if (processed.isEmpty())
        throw AutoIEException(QStringLiteral("Не указана папка отправленных документов"));
    // A receipt whose stored file is gone can never be written: its row is done
    // with the failure, not kept waiting.
    if (GetParamValue(QStringLiteral("select count(*) from files where file_id = :P0"), {fileId}).toInt() == 0)
        throw Exception(QStringLiteral("Нет записи о сохраненном файле (file_id = %1)").arg(fileId));
    const QString target = SubFolder(processed, folderName.toString());
    QString name =
        mesType == QLatin1String("REC_ACK") ? QStringLiteral("Received.xml") : QStringLiteral("ReceivedKVB.xml");
    WriteOrWait(QStringLiteral("%1"), [&] {
        MakeFolder(target);
        // Receipts of documents not found all land in SENT itself: each keeps a
        // name of its own instead of replacing the one before.
        if (folderName.isNull())
            name = FreeNameWithSignature(target, name);
        TStage stage(processed);
        SaveStoredFile(fileId, stage.Path() + name, true, true);
        StagePoint(QStringLiteral("receipt"));
        stage.MoveFilesInto(target);
    });
    Log(QStringLiteral("Copy receipt to %1").arg(target + name));
    if (folderName.isNull()) {
        const int tranzitDocId = GetCurrentTranzitDocId(docId);
        if (tranzitDocId >= 0) {
            TRegistrarDocErrors warning;
            warning.Add(UnknownReceiptText, rdeWarning, ctRecepient);
            warning.SaveToDatabase(tranzitDocId);
        }
        Events().DoError(this, UnknownReceiptText);
    }
}

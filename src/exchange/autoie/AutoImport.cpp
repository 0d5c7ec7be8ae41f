#include "exchange/autoie/AutoImport.h"

#include "core/Clock.h"
#include "core/CrashPoint.h"
#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "core/files/FileUtils.h"
#include "core/settings/ParamStores.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/rows/DocumentCollection.h"
#include "exchange/autoie/AutoIEEngine.h"
#include "exchange/autoie/DocItems.h"
#include "exchange/autoie/ImportTurnLock.h"
#include "exchange/autoie/ParseAIEModule.h"
#include "exchange/ports/SystemMessages.h"
#include "exchange/senders/DocSenders.h"
#include "xml/XMLFileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kReadDocCount = QStringLiteral("AUTOIE_READ_DOC_COUNT");
constexpr int kDefaultReadDocCount = 25;
const QString kLetterName = QStringLiteral("winf.xml");
const QString kMarkerPrefix = QStringLiteral(".taken-");

QString MessageOf_AutoImport(const std::exception& e)
{
    const auto* own = dynamic_cast<const Exception*>(&e);
    return own ? own->message() : QString::fromUtf8(e.what());
}

QString WithSeparator(const QString& path)
{
    return path.isEmpty() || path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// The plain files of a folder, hidden ones too, by name: no sub-folders, no
// symbolic links (a link would hand over whatever file it points to) and none
// of the workstation's own markers.
QStringList FilesOf(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
        if (!name.startsWith(kMarkerPrefix))
            files << dir.filePath(name);
    return files;
}

QStringList MarkersOf(const QString& folder)
{
    QStringList markers;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({kMarkerPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name))
        markers << dir.filePath(name);
    return markers;
}

// The symbolic links of a folder, of files and folders alike, by name.
QStringList LinksOf(const QString& folder)
{
    QStringList links;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (QFileInfo(dir.filePath(name)).isSymLink())
            links << dir.filePath(name);
    return links;
}

// The document sub-folders of OUTBOX by name; a link in OUTBOX is no sub-folder.
QStringList SubFoldersOf(const QString& outbox)
{
    return QDir(outbox).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
}

bool HasExtension(const QString& file, const char* ext)
{
    return QFileInfo(file).suffix().compare(QLatin1String(ext), Qt::CaseInsensitive) == 0;
}

QString BaseWithoutExtension(const QString& file)
{
    const QFileInfo info(file);
    return info.path() + QLatin1Char('/') + info.completeBaseName();
}

// The document element's name of a well-formed file; empty with the parser's
// error otherwise.
QString ParsedRoot(const QString& fileName, int& errorCode, QString& errorText)
{
    errorCode = 0;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        errorCode = -1;
        errorText = file.errorString();
        return {};
    }
    QXmlStreamReader reader(&file);
    QString root;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && root.isEmpty())
            root = reader.name().toString();
    }
    if (reader.hasError()) {
        errorCode = int(reader.error());
        errorText = reader.errorString();
        return {};
    }
    return root;
}

void SyncFile(const QString& fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Copies the file into the folder under its name, replacing a file of that
// name: the copy is made durable under a temporary name and then renamed.
void CopyReplacing(const QString& source, const QString& folder)
{
    const QString target = QDir(folder).filePath(QFileInfo(source).fileName());
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(source, partial))
        throw Exception(QStringLiteral("Не удалось скопировать файл «%1» в «%2»").arg(source, folder));
    SyncFile(partial);
    QFile::remove(target);
    if (!QFile::rename(partial, target))
        throw Exception(QStringLiteral("Не удалось скопировать файл «%1» в «%2»").arg(source, folder));
}

// Moves the file into the folder under its name, replacing a file of that name:
// a rename within one file system, else a durable copy before the source goes.
void MoveReplacing(const QString& source, const QString& folder)
{
    const QString target = QDir(folder).filePath(QFileInfo(source).fileName());
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return;
    CopyReplacing(source, folder);
    QFile::remove(source);
}

void WriteErrorXml(const QString& folder, const QString& text)
{
    const QString body = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n<error><time>")
                         + Clock::now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
                         + QStringLiteral("</time><description>") + text.toHtmlEscaped()
                         + QStringLiteral("</description></error>\r\n");
    SaveAnsiToFile(QDir(folder).filePath(QStringLiteral("error.xml")), AnsiWithCharacterReferences(body));
}

// Deletes the OUTBOX sub-folder of a taken-over document: its files first, the
// markers last, so that a cut-short deletion is finished by the next turn.
void DeleteTakenOverFolder(const QString& folder)
{
    for (const QString& file : FilesOf(folder))
        QFile::remove(file);
    for (const QString& marker : MarkersOf(folder))
        QFile::remove(marker);
    QDir(folder).removeRecursively();
}

int ReadDocCountLimit()
{
    if (!ParamStore())
        return kDefaultReadDocCount;
    int count = 0;
    bool valid = false;
    try {
        count = ParamStore()->GetPBNI(kReadDocCount);
        valid = count >= 1;
    } catch (const Exception&) {
        valid = false;
    }
    if (!valid) {
        count = kDefaultReadDocCount;
        ParamStore()->SetPBNI(kReadDocCount, count);
    }
    return count;
}

bool AutoSendToDepository()
{
    return GetControlVar(QStringLiteral("SYS"), QStringLiteral("AUTOIEAUTOSENDKVB"),
                         QStringLiteral("Отправка пакетов с автоматическим формированием winf.xml получателю "
                                        "KVB000MOS000"),
                         true, QStringLiteral("NO"))
           == QLatin1String("YES");
}

bool StillToSend(int docId)
{
    TDocumentCollection docs;
    docs.Add(docId);
    return ReadyToSend(docs[0].DocStatus());
}

} // namespace

QString TakenOverMarkerName(int docId)
{
    return kMarkerPrefix + QString::number(docId);
}

TAutoImport::TAutoImport() : FDocList(std::make_unique<TDocList>()) {}

TAutoImport::~TAutoImport() = default;

void TAutoImport::SetImportPath(const QString& value)
{
    if (WithSeparator(value) == FImportPath)
        return;
    SetActive(false);
    FImportPath = WithSeparator(value);
}

void TAutoImport::Activate()
{
    TOnlineSender::Activate();
    GetAutoIEEngine().Initialize();
    QDir().mkpath(FImportPath);
    if (FImportPath.isEmpty() || !QFileInfo(FImportPath).isDir())
        throw AutoIEException(
            QStringLiteral("Не удалось создать папку для входящих документов\r«%1»").arg(FImportPath));
}

void TAutoImport::Log(const QString& text)
{
    Events().DoLog(this, text);
}

void TAutoImport::ExecuteEx()
{
    Log(QStringLiteral("TAutoImport.ExecuteEx: begin"));
    FErrorOccured = false;
    TOnlineSender::ExecuteEx();
    FEmptyDocQueue = true;
    TAutoIEEngine& engine = GetAutoIEEngine();
    const TImportTurnLock turn;
    if (!turn.Held()) {
        Log(QStringLiteral("TAutoImport.ExecuteEx: another turn is running, left for the next one"));
        return;
    }
    if (engine.LockSemaphoreFile(aetImport)) {
        struct TRelease
        {
            TAutoImport& self;
            TAutoIEEngine& engine;
            ~TRelease()
            {
                engine.UnlockSemaphoreFile(aetImport);
                self.FTakenOver.clear();
                self.FDocList->Clear();
            }
        } release{*this, engine};
        ImportDocs();
    }
    Log(QStringLiteral("TAutoImport.ExecuteEx: end"));
}

void TAutoImport::ImportDocs()
{
    TParseAIEOutbox& plugin = TParseAIEOutbox::Instance();
    if (!plugin.Execute())
        SystemMessages().AddTypedMessage(plugin.GetLastError(), smtError);
    FinishTakenOverFolders();
    GetFileList();
    Log(QString::asprintf("GetFileList: DocsCount = %d", FDocList->Count()));
    int processed = 0;
    for (int i = 0; i < FDocList->Count(); ++i)
        if (ImportItem(FDocList->Items(i)))
            ++processed;
    MoveProcessedDocsToSentFolder();
    Log(QStringLiteral("MoveProcessedDocsToSentFolder"));
    Events().DoProcessed(this, processed);
}

bool TAutoImport::ImportItem(TDocItem& item)
{
    // The document, its SENT folder, its pg_imports row and the marker are
    // committed first and the package is sent as a step of its own: a channel
    // that hands the package over at once (mail, web service) must never carry
    // a package whose document a later failure rolled back.
    const QString folder = item.DocPath();
    QString sentFolder;
    QString marker;
    TZeltTransaction& transaction = ThreadTransaction();
    transaction.BeginTransaction();
    try {
        item.InsertIntoDatabase();
        Log(QStringLiteral(" InsertIntoDatabase"));
        Log(QStringLiteral(" DocId=%1; FolderName=%2; DocType=%3")
                .arg(item.DocID)
                .arg(folder, IEDocTypeToCode(item.DocType())));
        item.ShiftToDesiredState();
        Log(QStringLiteral(" ShiftToDesiredState"));
        if (FindSenderForExchangeMethod() == nullptr)
            throw Exception(QStringLiteral("Не найден канал отправки для способа обмена \"%1\"")
                                .arg(ParamStore() ? ParamStore()->GetPBNS(QStringLiteral("ExchangeMethod")) : QString()));
        // The SENT folder is reserved and recorded with the document, and the
        // marker names it, before the commit: whatever stops the turn after
        // the commit, the next turn finds the document taken over.
        const QString sentPath = WithSeparator(GetAutoIEEngine().ProcessedPath());
        sentFolder = GetUniqueFileName(sentPath + QFileInfo(folder).fileName() + QLatin1Char('/'));
        if (!QDir().mkpath(sentFolder))
            throw Exception(QStringLiteral("Не удалось создать папку «%1»").arg(sentFolder));
        const QString relative = WithSeparator(QDir(sentPath).relativeFilePath(sentFolder));
        ExecParamSQL(QStringLiteral("insert into pg_imports (doc_id, folder_name) values (:P0, :P1)"),
                     {item.DocID, relative});
        marker = QDir(folder).filePath(TakenOverMarkerName(item.DocID));
        SaveAnsiToFile(marker, relative.toUtf8());
        CrashPoint("autoimport.before-commit");
        transaction.CommitTransaction();
        CrashPoint("autoimport.committed");
    } catch (const std::exception& e) {
        transaction.RollbackTransaction();
        item.CancelDoc();
        if (!marker.isEmpty())
            QFile::remove(marker);
        if (!sentFolder.isEmpty())
            QDir().rmdir(sentFolder);
        const QString message = MessageOf_AutoImport(e);
        MoveDocToErrorFolder(folder, QStringLiteral(" ") + message);
        Log(QStringLiteral("Exception: %1").arg(message));
        return false;
    }
    if (!SendTakenOver(item.DocID, folder))
        return false;
    FTakenOver.push_back({&item, sentFolder});
    return true;
}

// Sends a committed document that is still to be sent. False leaves its
// sub-folder in OUTBOX with its marker: the channel failed, or another
// process holds the send, and the next turn sends it.
bool TAutoImport::SendTakenOver(int docId, const QString& folder)
{
    if (!StillToSend(docId))
        return true;
    try {
        TOrderSender* sender = FindSenderForExchangeMethod();
        if (sender == nullptr)
            throw Exception(QStringLiteral("Не найден канал отправки для способа обмена \"%1\"")
                                .arg(ParamStore() ? ParamStore()->GetPBNS(QStringLiteral("ExchangeMethod")) : QString()));
        TDocumentCollection docs;
        docs.Add(docId);
        sender->PrepareSenderAndSend(docs, FDummyList, false, true, false);
        Log(QStringLiteral(" PrepareSenderAndSend"));
        CrashPoint("autoimport.sent");
    } catch (const EDeliveryError& e) {
        // The document went with the run's commit; its package waits for the
        // next send run, which delivers it.
        Log(QStringLiteral("Exception: %1").arg(e.message()));
        SystemMessages().AddTypedMessage(
            QStringLiteral("Документ из папки «%1» отправлен, но пакет не доставлен: %2")
                .arg(QFileInfo(folder).fileName(), e.message()),
            smtWarning);
        return true;
    } catch (const std::exception& e) {
        Log(QStringLiteral("Exception: %1").arg(MessageOf_AutoImport(e)));
        SystemMessages().AddTypedMessage(
            QStringLiteral("Документ из папки «%1» принят, но не отправлен: %2. Он будет отправлен при следующем "
                           "обходе папки OUTBOX.")
                .arg(QFileInfo(folder).fileName(), MessageOf_AutoImport(e)),
            smtWarning);
        return false;
    }
    if (!StillToSend(docId))
        return true;
    // The send run gave way to another process holding the send.
    SystemMessages().AddTypedMessage(
        QStringLiteral("Документ из папки «%1» принят, но не отправлен: отправка занята другим процессом. Он будет "
                       "отправлен при следующем обходе папки OUTBOX.")
            .arg(QFileInfo(folder).fileName()),
        smtWarning);
    return false;
}

void TAutoImport::MoveDocToErrorFolder(const QString& folder, const QString& errorText)
{
    FErrorOccured = true;
    // Another item of the same covering letter may have failed before and
    // taken the sub-folder along: only the report is left to make.
    if (!QFileInfo(folder).isDir()) {
        Events().DoError(this, errorText);
        return;
    }
    const QString target =
        GetUniqueFileName(WithSeparator(GetAutoIEEngine().ErrorPath()) + QFileInfo(folder).fileName() + QLatin1Char('/'));
    QDir().mkpath(target);
    if (!QFileInfo(target).isDir()) {
        Events().DoError(this, QStringLiteral("Не удалось создать папку «%1»\rдля переноса ошибочного документа.\r"
                                              "Исходная папка документа «%2»\r")
                                   .arg(target, folder));
        return;
    }
    try {
        for (const QString& file : FilesOf(folder)) {
            MoveReplacing(file, target);
            CrashPoint("autoimport.moving-to-errors");
        }
        // A link goes along as the link itself, never as a copy of what it
        // points to.
        for (const QString& link : LinksOf(folder))
            ::rename(QFile::encodeName(link).constData(),
                     QFile::encodeName(QDir(target).filePath(QFileInfo(link).fileName())).constData());
        QDir().rmdir(folder);
        WriteErrorXml(target, errorText);
    } catch (const std::exception& e) {
        Events().DoError(this, MessageOf_AutoImport(e));
    }
    Events().DoError(this, errorText);
}

void TAutoImport::MoveProcessedDocsToSentFolder()
{
    for (const auto& [item, sentFolder] : FTakenOver) {
        try {
            item->CopyToDir(sentFolder);
            CrashPoint("autoimport.copied-to-sent");
        } catch (const std::exception& e) {
            Events().DoError(this, MessageOf_AutoImport(e));
        }
    }
    for (const auto& [item, sentFolder] : FTakenOver) {
        const QString folder = item->DocPath();
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            DeleteTakenOverFolder(folder);
    }
}

// Sub-folders left with a marker by a turn that stopped: a committed document
// has its row in pg_imports (made in the same transaction as the marker's
// content), so its files go to the recorded SENT folder and the sub-folder
// goes; otherwise the marker and the reserved folder are dropped and the
// sub-folder is read as any other.
void TAutoImport::FinishTakenOverFolders()
{
    const QString sentPath = WithSeparator(GetAutoIEEngine().ProcessedPath());
    const QDir outbox(FImportPath);
    for (const QString& name : SubFoldersOf(FImportPath)) {
        const QString folder = outbox.filePath(name);
        const QStringList markers = MarkersOf(folder);
        if (markers.isEmpty())
            continue;
        bool committed = false;
        for (const QString& marker : markers) {
            const int docId = QFileInfo(marker).fileName().mid(kMarkerPrefix.size()).toInt();
            const QVariant recorded =
                GetParamValue(QStringLiteral("select folder_name from pg_imports where doc_id = :P0"), {docId});
            if (recorded.isNull()) {
                QFile file(marker);
                if (file.open(QIODevice::ReadOnly)) {
                    const QString reserved = QString::fromUtf8(file.readAll()).trimmed();
                    if (!reserved.isEmpty() && !reserved.contains(QLatin1String("..")))
                        QDir().rmdir(sentPath + reserved);
                }
                QFile::remove(marker);
                continue;
            }
            // Taken over by a turn that stopped, or that could not send it.
            if (!SendTakenOver(docId, folder)) {
                committed = false;
                break;
            }
            committed = true;
            const QString target = sentPath + recorded.toString();
            try {
                QDir().mkpath(target);
                for (const QString& file : FilesOf(folder))
                    CopyReplacing(file, target);
            } catch (const std::exception& e) {
                Events().DoError(this, MessageOf_AutoImport(e));
                committed = false;
            }
        }
        if (committed)
            DeleteTakenOverFolder(folder);
    }
}

void TAutoImport::GetFileList()
{
    int limit = ReadDocCountLimit();
    const QDir outbox(FImportPath);
    const QStringList names = SubFoldersOf(FImportPath);
    qsizetype i = 0;
    for (; i < names.size(); ++i) {
        if (limit <= 0 || (StopOnError() && FErrorOccured))
            break;
        const QString folder = outbox.filePath(names[i]);
        // A sub-folder taken over and still waiting for its send (another
        // process held the send) has its document already: never a second one.
        if (!MarkersOf(folder).isEmpty())
            continue;
        try {
            ReadSubFolder(folder);
        } catch (const std::exception& e) {
            MoveDocToErrorFolder(folder, MessageOf_AutoImport(e));
        }
        --limit;
    }
    if (limit <= 0 && i < names.size())
        FEmptyDocQueue = false;
}

bool TAutoImport::ReadSubFolder(const QString& folder)
{
    // A link among the files would send whatever it points to: the sub-folder
    // is refused whole rather than sent without it.
    const QStringList links = LinksOf(folder);
    if (!links.isEmpty())
        throw Exception(QStringLiteral("В папке документа есть символическая ссылка «%1»: документ не принимается")
                            .arg(QFileInfo(links.first()).fileName()));
    const QStringList files = FilesOf(folder);
    QStringList names;
    for (const QString& file : files)
        names << QFileInfo(file).fileName();
    Log(QStringLiteral("Файлы:\r\n%1").arg(names.join(QStringLiteral("\r\n"))));

    // An ISO batch: one XML, or one XML with a ZIP of the same name.
    QString xml;
    QString zip;
    if (files.size() == 1 && HasExtension(files[0], "xml"))
        xml = files[0];
    else if (files.size() == 2) {
        for (const QString& file : files) {
            if (HasExtension(file, "xml"))
                xml = file;
            else if (HasExtension(file, "zip"))
                zip = file;
        }
        if (xml.isEmpty() || zip.isEmpty() || BaseWithoutExtension(xml) != BaseWithoutExtension(zip)) {
            xml.clear();
            zip.clear();
        }
    }
    if (!xml.isEmpty()) {
        int code = 0;
        QString text;
        const QString root = ParsedRoot(xml, code, text);
        if (!root.isEmpty() && (root == QLatin1String("Batch") || IsOrderTemplateActive(root))) {
            AddISOBatchItem(xml, zip, *FDocList);
            return true;
        }
    }

    // A repository document stays where it is: it is not the import's to take.
    bool repository = false;
    QStringList xmls;
    QStringList zips;
    QStringList pdfs;
    for (const QString& file : files) {
        if (HasExtension(file, "xml"))
            xmls << file;
        else if (HasExtension(file, "zip"))
            zips << file;
        else if (HasExtension(file, "pdf"))
            pdfs << file;
    }
    const bool single = files.size() == 1 && (xmls.size() == 1 || zips.size() == 1);
    const bool withPdf = files.size() == 2 && xmls.size() == 1 && pdfs.size() == 1;
    if (single || withPdf) {
        if (!xmls.isEmpty()) {
            int code = 0;
            QString text;
            const QString root = ParsedRoot(xmls[0], code, text);
            if (root.isEmpty() && code != 0) {
                Log(QStringLiteral("Произошла ошибка при открытии XML. Код ошибки: %1. Описание: %2").arg(code).arg(text));
            } else if (!root.isEmpty()) {
                const TDocType kind = GetDocTypeByTemplate(root);
                if (kind == dtRepozit || kind == dtRepozit2)
                    repository = true;
                else
                    Log(QStringLiteral("Обнаружен тип документа: %1").arg(DocTypeToCode(kind)));
            }
        } else {
            const QStringList parts = QFileInfo(zips[0]).fileName().split(QLatin1Char('#'));
            if (parts.size() >= 3) {
                const QString mark = parts[2].mid(2, 3).toUpper();
                repository = mark == QLatin1String("CSV") || mark == QLatin1String("DBF") || mark == QLatin1String("XLS");
            }
        }
    }
    if (repository)
        return false;

    const QString letter = QDir(folder).filePath(kLetterName);
    if (QFileInfo::exists(letter)) {
        ReadCoveringLetter(letter, *FDocList);
        return true;
    }
    if (AutoSendToDepository()) {
        AddDepositoryTransitItem(files, QFileInfo(QDir::cleanPath(FImportPath)).absolutePath(), *FDocList);
        return true;
    }
    throw Exception(QStringLiteral("Неверно сформирован документ для отправки"));
}

// The package import of the receive run: duplicate check, journal,
// decryption, unpacking, the depository's signatures, and the hand-over to
// the importer registry.
#include "core/CrashPoint.h"
#include "core/files/FileUtils.h"
#include "core/files/RunFolder.h"
#include "core/files/ZipComponent.h"
#include "core/files/ZipUtils.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "crypto/CryptoManager.h"
#include "crypto/RovuriroError.h"
#include "crypto/VcertFiles.h"
#include "crypto/VcertWrapper.h"
#include "documents/files/StoredFiles.h"
#include "exchange/ports/Importers.h"
#include "exchange/ports/SystemMessages.h"
#include "exchange/receivers/DocReceivers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const QString kAlreadyProcessed = QStringLiteral(
    "Пакет документов пропускается, поскольку уже был ранее обработан. Пакет проверяется на уникальность, если "
    "установлен параметр \"Обрабатывать входящие пакеты только один раз\" Параметры\\Ввод-вывод");
const QString kUnzipFailed = QStringLiteral("Не удалось распаковать");
const QString kEmptyPackage = QStringLiteral("Пакет документов пуст");
const QString kPlacedInFolder = QStringLiteral("\tФайл помещен в папку «%1»");
const QString kTaxLetter1042sImporter = QStringLiteral("TTaxLetter1042sImporter");

const QString kSetAside = QStringLiteral(
    "Пакет документов %1 не обрабатывается: прием был прерван аварийно во время его обработки");

// The kinds of documents the workstation does not process, in the order they are looked for.
const char* const kUnprocessedMarkers[] = {"<REGISTER_OF_SHAREHOLDERS_V02", "<REGISTER_OF_SHAREHOLDERS_STATUS_ADVICE",
                                           "<DISCLOSURE_REQUEST", "<DISCLOSURE_CANCELLATION_REQUEST"};

// The extension is passed without its dot and compared whatever its case; only the part after the
// last dot counts, so "a.xml.Zip" is a ZIP and not an XML.
bool HasExtension_PackageImport(const QString& path, const char* extension)
{
    return QFileInfo(path).suffix().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

bool IsSignatureFile(const QString& path)
{
    return HasExtension_PackageImport(path, "SGN");
}

// A file's ".sgn" twin when it exists, else empty.
QString ExistingSignatureFile(const QString& path)
{
    const QString twin = TCryptoManager::DetachedSignFile(path);
    return QFileInfo::exists(twin) ? twin : QString();
}

// What names a received file in the records of the work on it: the SHA-256
// of its bytes (hex), whatever the crypto facade can do.
QString WorkHash(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// Removes the record of the work on a package when the work ends, however it ends.
struct TPackageWorkEnd {
    // The destructor also runs on a "continue" and on an exception, but not when the process dies.
    // A record that survives therefore points to a package whose work was cut short, which is what
    // SetAsideAfterDeadRun looks for.
    QString hash;
    ~TPackageWorkEnd() { ImportJournal::EndPackageWork(hash); }
};

} // namespace

// Answers whether the package is to be dropped as a duplicate, and on the way stores its hash in
// FLastProcessedPackageInfo and claims it in the journal. It is called for the file as it arrived
// and again for the archive decrypted from it. Without an initialized crypto facade no hash is
// taken, and the package counts as new.
bool TOrderReceiver::SkippedAsProcessed(const QString& FileName, bool Decrypted)
{
    TCryptoManager& crypto = TCryptoManager::Instance();
    if (!crypto.Initialized())
        return false;
    const QString hash = crypto.GetFileHashStr(FileName);
    (Decrypted ? FLastProcessedPackageInfo.DecryptedHash : FLastProcessedPackageInfo.ReceivedHash) = hash;
    // Claimed whatever the setting says, so that the journal knows every hash
    // once the setting is switched on.
    const ImportJournal::THashClaim claim =
        ImportJournal::ClaimHash(hash, Decrypted ? ImportJournal::THashKind::Decrypted : ImportJournal::THashKind::Received);
    // A fresh claim goes on, and so does a known hash while the setting is off. Only with the
    // setting on do the two cases below drop the package.
    if (claim == ImportJournal::THashClaim::Claimed || !ParamStore()->GetPBNB(QStringLiteral("PROCCES_FILES_ONLY_ONCE")))
        return false;
    if (claim == ImportJournal::THashClaim::TakenConcurrently) {
        // Not an error: the run that took it imports it.
        LogFmt(QStringLiteral("Пакет %s пропускается: его одновременно загрузил другой сеанс"),
               {FLastProcessedPackageInfo.PackageName});
        return true;
    }
    LogStrError(kAlreadyProcessed);
    return true;
}

// The list holds pairs: the file on disk, then the name it arrived under. With five entries the
// pairs (0,1) and (2,3) are handled and the unpaired last entry is ignored.
void TOrderReceiver::ImportPackages(TFileList& Files)
{
    for (int i = 0; i + 1 < Files.Count(); i += 2) {
        const QString file = Files[i];
        const QString arrival = Files[i + 1];
        // Reset for each package, so that the hashes of the previous one are not recorded for this
        // one when no hash can be taken.
        FLastProcessedPackageInfo = TPackageInfo();
        FLastProcessedPackageInfo.PackageName = QFileInfo(arrival).fileName();
        const QString workHash = WorkHash(file);
        // Has to come before BeginPackageWork, which files a record under the same hash for the
        // present run.
        if (SetAsideAfterDeadRun(file, workHash))
            continue;
        // Committed before the work: should the work take the process down,
        // the next run finds the record and sets the package aside.
        ImportJournal::BeginPackageWork(workHash, FLastProcessedPackageInfo.PackageName);
        const TPackageWorkEnd workEnd{workHash};
        CrashPoint("receive.package-in-work");
        // Checked before AddPackage, so a duplicate gets no package entry in the journal.
        if (SkippedAsProcessed(file, false))
            continue;
        const QString name = FLastProcessedPackageInfo.PackageName;
        if (name.isEmpty()) {
            LogStrError(QStringLiteral("Пакет документов пропускается, поскольку не имеет имени"));
            continue;
        }
        LogStr(QStringLiteral("Пакет документов ") + name);
        FPackageID = ImportJournal::AddPackage(FImportID);
        FPackageBodyID = AddToFiles(file, QStringLiteral("IMP_PKG"), !ExistingSignatureFile(file).isEmpty(), false);
        ImportJournal::SetReceivedFile(FPackageBodyID, name, FLastProcessedPackageInfo.ReceivedHash);
        // Links the two entries made above, so both identifiers must exist by now.
        ImportJournal::SetPackageFile(FPackageID, FPackageBodyID);
        FOriginalPackageName = arrival;
        FPackageRefused = false;
        ImportPackage(file);
        // A flag rather than a count in MoveToBadFiles: a document and its signature twin set
        // aside together make two moves but one refused package.
        if (FPackageRefused)
            ++FRefusedPackagesCount;
    }
}

// Recognizes a package by the hash of its bytes, so one that arrives again under another name is
// still found. On a match it is journaled, moved to the folder for bad files, announced in the
// system messages and not imported.
bool TOrderReceiver::SetAsideAfterDeadRun(const QString& FileName, const QString& WorkHash)
{
    const auto dead = std::find_if(FDeadWork.begin(), FDeadWork.end(),
                                   [&](const ImportJournal::TPackageWork& work) { return work.hash == WorkHash; });
    if (dead == FDeadWork.end())
        return false;
    const QString name = FLastProcessedPackageInfo.PackageName;
    const QString text = kSetAside.arg(name);
    LogStr(QStringLiteral("Пакет документов ") + name);
    LogStrError(text);
    LogStr(kPlacedInFolder.arg(FBadFilesDir));
    FPackageID = ImportJournal::AddPackage(FImportID);
    FPackageBodyID = AddToFiles(FileName, QStringLiteral("IMP_PKG"), false, false);
    // The received hash is left empty because SkippedAsProcessed has not run for this package and
    // no hash has been claimed.
    ImportJournal::SetReceivedFile(FPackageBodyID, name, QString());
    ImportJournal::SetPackageFile(FPackageID, FPackageBodyID);
    MoveToBadFiles(FileName, name);
    // Counted here because ImportPackages goes straight to the next package and does not reach its
    // own count.
    ++FRefusedPackagesCount;
    ImportJournal::ForgetPackageWork(WorkHash);
    SystemMessages().AddTypedMessage(
        text + QStringLiteral(". Пакет помещен в папку «%1».").arg(QDir::toNativeSeparators(FBadFilesDir)), smtError);
    // The entry leaves the list as well as the journal, so one record sets a package aside once.
    // The iterator is not used after this.
    FDeadWork.erase(dead);
    return true;
}

// Every refusal comes through here, as ImportPackages learns of it from the flag and not from a
// return value.
void TOrderReceiver::MoveToBadFiles(const QString& FileName, const QString& TargetName)
{
    FPackageRefused = true;
    QueueFileMove(FileName, FBadFilesDir + ChannelFileName(TargetName), false);
}

// Takes one package through decryption, listing, unpacking, signature checks and the choice of an
// importer, each step working on the result of the one before. A plain return ends the work on the
// package; whether it was refused is told by FPackageRefused. Errors not caught here, such as a
// missing importer, leave as exceptions.
void TOrderReceiver::ImportPackage(const QString& FileName)
{
    TCryptoManager& crypto = TCryptoManager::Instance();
    const QString arrivalName = QFileInfo(FOriginalPackageName).fileName();
    const bool arrivedZipped = HasExtension_PackageImport(FileName, "ZIP");
    // For "in/a.dat" the archive is "in/a.ZIP" and the folder is "in/Unzip/"; a package that
    // arrived as a ZIP is its own archive.
    const QString zip = arrivedZipped ? FileName : ChangeFileExt(FileName, QStringLiteral(".ZIP"));
    const QString unzipFolder = AddPathDelimiter(QFileInfo(zip).absolutePath()) + QStringLiteral("Unzip/");

    bool decryptFailed = false;
    QString decryptFailure;
    if (arrivedZipped) {
        FLastProcessedPackageInfo.DecryptedHash = FLastProcessedPackageInfo.ReceivedHash;
        // Kept as the archive's hash too, as the journal stores it; an archive
        // that arrives as it is was never refused for it.
        if (!FLastProcessedPackageInfo.DecryptedHash.isEmpty())
            ImportJournal::ClaimHash(FLastProcessedPackageInfo.DecryptedHash, ImportJournal::THashKind::Decrypted);
    } else {
        try {
            crypto.DecryptFileEx(FileName, zip);
        } catch (const std::exception& e) {
            // Not yet a refusal, so the text is only kept. The listing below decides: if the copy
            // opens as an archive, the package was not encrypted and goes on with a warning; if
            // not, this text is reported as the reason.
            decryptFailed = true;
            decryptFailure = QString::fromUtf8(e.what());
            if (const auto* provider = dynamic_cast<const ERovuriroError*>(&e))
                decryptFailure += QStringLiteral(" (Код ошибки: %1)").arg(provider->ErrorCode());
            // The package may not have been encrypted at all.
            QFile::remove(zip);
            // QFile::copy does not overwrite, so anything the failed decryption left under this
            // name has to be removed first.
            QFile::copy(FileName, zip);
        }
        if (!decryptFailed) {
            LogStr(QStringLiteral("Расшифровка — успешно"));
            LogImportAction(FPackageID, true, QStringLiteral("decrypt"), true, QString());
            // The same archive encrypted a second time can have other bytes and so pass the first
            // check; its decrypted content gives it away here.
            if (SkippedAsProcessed(zip, true))
                return;
        }
    }
    // Empty when decryption failed, as nothing has set the hash on that path.
    ImportJournal::SetDecryptedHash(FPackageBodyID, FLastProcessedPackageInfo.DecryptedHash);

    QStringList entries;
    bool listed = true;
    try {
        ListZipEntries(zip, entries);
    } catch (const std::exception&) {
        listed = false;
    }
    // Shared by the refusals that concern the archive itself. The archive is set aside under the
    // arrival name with its extension changed: "P1.dat" becomes "P1.zip".
    const auto refuseArchive = [&](const QString& reason) {
        LogStrError(reason);
        LogStr(kPlacedInFolder.arg(FBadFilesDir));
        LogImportAction(FPackageID, true, QStringLiteral("unpack"), false, reason);
        MoveToBadFiles(zip, ChangeFileExt(arrivalName, QStringLiteral(".zip")));
    };
    if (!listed) {
        // The file is neither decryptable nor an archive. The received file is set aside under its
        // own name, since the ".ZIP" beside it is only a copy of it.
        if (decryptFailed) {
            LogStrErrorFmt(QStringLiteral("Не удалось расшифровать пакет. %s"), {decryptFailure});
            LogImportAction(FPackageID, true, QStringLiteral("decrypt"), false, decryptFailure);
            MoveToBadFiles(FileName, arrivalName);
            LogStr(kPlacedInFolder.arg(FBadFilesDir));
        } else {
            refuseArchive(kUnzipFailed);
        }
        return;
    }
    if (entries.isEmpty()) {
        refuseArchive(kEmptyPackage);
        return;
    }
    // Unpacked before it is reported: an entry that would reach outside the
    // folder refuses the whole archive before anything is written.
    bool unpacked = false;
    try {
        // A failure can come as a nonzero result or as EZipError; both lead to the same refusal.
        unpacked = UnzipToFolder(zip, unzipFolder) == 0;
    } catch (const EZipError&) {
        unpacked = false;
    }
    if (!unpacked) {
        // Clears away entries written before the failure.
        QDir(unzipFolder).removeRecursively();
        refuseArchive(kUnzipFailed);
        return;
    }

    TFileList list;
    list.PackageID = FPackageID;
    if (decryptFailed)
        LogStr(QStringLiteral("[Предупреждение] Расшифровка — не зашифровано"));
    LogStr(QStringLiteral("Распаковка — успешно"));
    LogImportAction(FPackageID, true, QStringLiteral("unpack"), true, QString());
    for (const QString& entry : entries)
        list.Add(unzipFolder + entry);

    bool ownKeyFound = false;
    bool signatureFailed = false;
    bool failedFileOwnKey = false;
    // Goes from the last entry to the first and stops at the first file that fails. If entry 2 of
    // 0 to 2 fails, entries 1 and 0 are neither journaled nor checked.
    for (int k = list.Count() - 1; k >= 0; --k) {
        const QString path = list[k];
        if (IsSignatureFile(path))
            continue;
        // Has to precede the twin lookup, which would otherwise judge a file whose signature is
        // still attached.
        if ((FCheckSign || (FImport && crypto.Initialized())) && crypto.VcertWrapper().FileHasAttachedSign(path))
            crypto.DetachSign(path);
        const QString twin = ExistingSignatureFile(path);
        FFileBodyID = AddToFiles(path, QStringLiteral("IMP_DOC"), !twin.isEmpty(), !HasExtension_PackageImport(path, "ZIP"));
        FFileID = ImportJournal::AddFile(FPackageID, FFileBodyID);
        list.IDs(k) = TIDs{FFileBodyID, FFileID};
        // Comes after the journal entries, so the files are recorded even when signatures are not
        // checked.
        if (!FCheckSign) {
            LogStr(QStringLiteral("[Предупреждение] Подпись (ЭЦП КВБ) не проверяется"));
            continue;
        }
        QString error;
        bool ownKey = false;
        // Stores its results under FFileBodyID, so AddToFiles must already have been called for
        // this very file.
        const bool valid = VerifyDepositorySignature(path, error, ownKey);
        // Gathers over the files checked so far, while ownKey speaks of the current file alone.
        ownKeyFound = ownKeyFound || ownKey;
        if (valid) {
            LogStr(QStringLiteral("Проверка подписи - ЭЦП КВБ верна"));
            LogImportAction(FFileID, false, QStringLiteral("sign"), true, QStringLiteral("Верная ЭЦП"));
            continue;
        }
        LogStrErrorFmt(QStringLiteral("Проверка подписи - %s"), {error});
        LogStr(QStringLiteral("Файл «%1» помещен в папку «%2»").arg(QFileInfo(path).fileName(), FBadFilesDir));
        LogImportAction(FFileID, false, QStringLiteral("sign"), false, QStringLiteral("Неверная ЭЦП"));
        MoveToBadFiles(path, QFileInfo(path).fileName());
        if (!twin.isEmpty())
            MoveToBadFiles(twin, QFileInfo(twin).fileName());
        signatureFailed = true;
        failedFileOwnKey = ownKey;
        // The message is left unread only if neither this file nor one checked before it bears a
        // valid signature by the organization's own key. Such a signature suggests a returned
        // package, as the text below explains.
        if (!ownKeyFound)
            FLeaveMessageNotRead = true;
        break;
    }
    if (signatureFailed) {
        if (failedFileOwnKey)
            LogStrError(QStringLiteral("Пакет содежит файл, подписанный Вашей Организацией. Вероятно это "
                                       "возвращенный пакет документов, не прошедший первичную проверку в КВБ. "));
        // One bad signature stops the whole package: files that passed before it are not imported
        // either.
        return;
    }

    // Runs backwards because a deletion shifts the later entries down: removing entry 2 leaves 1
    // and 0 where they were. The importers then see documents only.
    for (int k = list.Count() - 1; k >= 0; --k)
        if (IsSignatureFile(list[k]))
            list.Delete(k);
    // Only the first six characters count, in either case, so "#Notif_12.zip" is skipped. By this
    // point its files are already journaled and, when checking is on, verified.
    if (arrivalName.left(6).toUpper() == QLatin1String("#NOTIF")) {
        LogMsg(QStringLiteral("Документ NOTIF. Пропускаем."));
        LogStr(QStringLiteral("[Предупреждение] Документ NOTIF. Пропускаем."));
        return;
    }
    if (IsUnprocessedKind(list))
        return;
    ChooseImporterAndImport(list, arrivalName);
}

// Judges the package by a single file, the last XML or ZIP in the list. For a.xml, b.zip, c.txt it
// looks into b.zip and does not open a.xml.
bool TOrderReceiver::IsUnprocessedKind(const TFileList& Files)
{
    QString inspected;
    // The archive is unpacked into a folder of its own, gone on the way out.
    std::unique_ptr<QTemporaryDir> unzipFolder;
    for (int k = Files.Count() - 1; k >= 0; --k) {
        if (HasExtension_PackageImport(Files[k], "XML")) {
            inspected = Files[k];
            break;
        }
        if (HasExtension_PackageImport(Files[k], "ZIP")) {
            unzipFolder = MakeRunFolder(FTempDir);
            try {
                UnzipToFolder(Files[k], unzipFolder->path());
            } catch (const EZipError&) {
                // Unreadable here: the importers judge the archive.
            }
            inspected = unzipFolder->filePath(QStringLiteral("repxml.xml"));
            break;
        }
    }
    bool unprocessed = false;
    QFile file(inspected);
    // With no XML or ZIP in the list, or no repxml.xml in the archive, there is nothing to read;
    // the answer is false and the package goes on to the importers.
    if (!inspected.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        for (const char* marker : kUnprocessedMarkers) {
            // The markers have no closing bracket, so a tag with attributes is found too.
            if (!text.contains(marker))
                continue;
            const QString line =
                QStringLiteral("Документ ") + QLatin1String(marker) + QStringLiteral(". Пропускаем (ТАЛВ не обрабатывает).");
            LogMsg(line);
            LogStr(QStringLiteral("[Предупреждение] ") + line);
            unprocessed = true;
            break;
        }
    }
    return unprocessed;
}

// The arrival name takes precedence over the content: "#1042s_7.zip" gets its importer by class
// name, and for other names the registry chooses by the files.
void TOrderReceiver::ChooseImporterAndImport(TFileList& Files, const QString& ArrivalName)
{
    std::unique_ptr<IPackageImporter> importer =
        ArrivalName.left(6).toUpper() == QLatin1String("#1042S")
            ? ImporterRegistry().ImporterByClassName(kTaxLetter1042sImporter)
            : ImporterRegistry().GetImporter(Files);
    // Covers both ways of choosing. The exception passes through ImportPackages, where the record
    // of the work is still removed on the way out.
    if (!importer)
        throw Exception(QStringLiteral("Не найден импортер для входящего пакета документов"));
    importer->SetDocReceiver(this);
    importer->ImportDoc(Files);
    // Reached only when ImportDoc returns, so an import that throws is not counted as processed.
    ++FProcessedPackagesCount;
}

// Answers true when at least one check by a depository key has status 0. ErrorText may be filled
// even then, for instance by a second depository signature that failed, so it is to be read only
// when the answer is false. OwnKeyValid is independent of the answer and tells of a valid
// signature by the organization's own key.
bool TOrderReceiver::VerifyDepositorySignature(const QString& FileName, QString& ErrorText, bool& OwnKeyValid)
{
    ErrorText.clear();
    OwnKeyValid = false;
    const QString notSigned = QStringLiteral("Файл не подписан ЭЦП КВБ.");
    if (ExistingSignatureFile(FileName).isEmpty()) {
        ErrorText = notSigned;
        return false;
    }
    TCryptoManager& crypto = TCryptoManager::Instance();
    TSignCheckArray checks;
    crypto.GetFileSignChecks(FileName, checks, false);
    bool answer = false;
    bool depositorySigned = false;
    for (const TSignCheck& check : checks) {
        if (IsDepositoryKey(check)) {
            depositorySigned = true;
            if (check.Status == 0)
                answer = true;
            else if (check.StatusText.isEmpty())
                ErrorText = QStringLiteral("ЭЦП КВБ не верна.");
            else
                ErrorText = QStringLiteral("ЭЦП КВБ не верна. Причина: ") + check.StatusText;
        } else if (check.Status == 0 && crypto.IsOwnKey(check.Subject)) {
            OwnKeyValid = true;
        }
    }
    // Saved whatever the outcome, so a refused file keeps the record of its checks; a file without
    // a twin has returned earlier and has none.
    SaveFileSignChecks(FFileBodyID, checks);
    // A file signed only by others gets the same text as an unsigned one.
    if (!depositorySigned)
        ErrorText = notSigned;
    return answer;
}

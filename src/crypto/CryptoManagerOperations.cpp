// The crypto facade: signing, checking, encrypting, decrypting and hashing files,
// memory blocks and strings.
#include "crypto/CryptoManager.h"

#include "core/data/DataSet.h"
#include "core/files/FileUtils.h"
#include "core/files/RunFolder.h"
#include "core/log/ZeltLogFile.h"
#include "core/text/CodePages.h"
#include "crypto/CryptoFacadeLock.h"
#include "crypto/FacadeSupport.h"
#include "crypto/VcertFiles.h"
#include "crypto/VcertWrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Each filter is a row of label and pattern pairs parted by "|", with the patterns of one entry
// joined by ";".
const QString kOrdersFilter =
    QStringLiteral("Поручения (*.xml, *.dbf)|*.dbf;*.xml|ZIP файлы (*.zip)|*.zip|Все файлы (*.*)|*.*");
const QString kCheckFilter =
    QStringLiteral("Поручения (*.xml, *.dbf)|*.dbf;*.xml|Zip файлы (*.zip)|*.zip|Все файлы (*.*)|*.*");
const QString kAllFilesFilter = QStringLiteral("Все файлы (*.*)|*.*");
const QString kZipFilter = QStringLiteral("Zip файлы (*.zip)|*.zip|Все файлы (*.*)|*.*");
const QString kEncryptedFilter = QStringLiteral("Зашифрованные файлы (*.cry)|*.cry|Все файлы (*.*)|*.*");
const QString kSaveZipFilter = QStringLiteral("ZIP файлы (*.zip)|*.zip|Все файлы (*.*)|*.*");
const QString kNotSigned = QStringLiteral("Файл «%1» не подписан.");
// The prefix ends in "\r" because the text of the failure is appended straight after it and has to
// start on a new line.
const QString kEncryptError = QStringLiteral("Ошибка при шифровании файла.\r");
const QString kDecryptError = QStringLiteral("Ошибка при расшифровке файла.\r");
const QString kNotChecked =
    QStringLiteral("Подписи файла «%1» не проверены: списки отозванных сертификатов не удалось обновить.");
const QString kSignedAttached = QStringLiteral("Файл «%1» подписан.\rПодпись добавлена в сам файл.");
const QString kSignedDetached = QStringLiteral("Файл «%1» подписан.\rПодпись записана в отдельный файл «%2».");
const QString kSignedBeside = QStringLiteral("Файл «%1» подписан.\rПодпись добавлена к подписям в файле «%2».");
const QString kKeyPasswordPrompt = QStringLiteral("Введите пароль закрытого ключа\r«%1»");
const QString kWrongKeyPassword = QStringLiteral("Неверный пароль закрытого ключа.\r");
const QString kNoKeyPassword = QStringLiteral("Пароль закрытого ключа не введён");
const QString kCertificateHint = QStringLiteral(
    "Для получения сертификатов отправьте \"Запрос сертификатов\" из справочника \"Участники транзита\"");

// The failure of the wrapper or of the provider again, its text after the prefix.
[[noreturn]] void RaisePrefixed(const ERovuriroError& e, const QString& prefix)
{
    // The cast finds out whether there is a NeverMind flag to carry over; for any other
    // ERovuriroError it is passed as false. The error code is kept, so code further up can still
    // test it, but the type thrown is always EVCertError.
    const EVCertError* wrapperError = dynamic_cast<const EVCertError*>(&e);
    throw EVCertError(prefix + e.message(), e.ErrorCode(), wrapperError != nullptr && wrapperError->NeverMind());
}

// Called inside a handler: with the dialog the failure is a warning after the
// prefix; without it a failure of the wrapper or the provider is raised again
// after the prefix, any other as it is.
void WarnOrRaise(bool ShowDialog, const QString& prefix)
{
    try {
        // Throwing the current exception again lets the handlers below sort it by type. It works
        // only while an exception is being handled; otherwise this statement ends the program
        // through std::terminate.
        throw;
    } catch (const ERovuriroError& e) {
        if (!ShowDialog)
            RaisePrefixed(e, prefix);
        LogMsgWarning(prefix + e.message());
    } catch (const std::exception& e) {
        if (!ShowDialog)
            throw;
        LogMsgWarning(prefix + ExceptionMessage(e));
    }
}

// No session could be opened for an operation (the user was told why). One the
// user started ends there; one the program called raises, so that nothing
// counts as signed, encrypted or decrypted that was not.
void NoSession(bool ShowDialog)
{
    if (!ShowDialog)
        throw EAbort(NotInitializedText());
}

// A memory block over bytes that outlive it.
TMemBlk BlockOf(const void* data, int size)
{
    // Nothing is copied, the block just points to the bytes. The const is cast away because the
    // block holds a plain pointer. A negative size must not get here: as quint32, -1 becomes
    // 4294967295.
    return TMemBlk{quint32(size), static_cast<uint8_t*>(const_cast<void*>(data))};
}

// The two temporary files of one string operation, in a private folder of
// the call's own (below the TempDir setting, or the user's runtime folder),
// gone with everything in it when the operation ends: neither name can be
// foreseen or taken first by anyone else.
class TStringFiles
{
public:
    TStringFiles() : m_folder(FacadeRunFolder())
    {
        // The two names have to share their base name. For "tmp.file", DetachedSignFile tries
        // "tmp.SGN" and then "tmp.sgn", which is how CheckStringSign gets its signature found.
        // These lines only build the paths; no file is created until one is written.
        m_data = m_folder->filePath(QStringLiteral("tmp.file"));
        m_sign = m_folder->filePath(QStringLiteral("tmp.sgn"));
    }

    const QString& Data() const { return m_data; }
    const QString& Sign() const { return m_sign; }

    static void Write(const QString& file, const QByteArray& bytes)
    {
        // The file closes when f leaves the scope, so its bytes are flushed before the wrapper
        // opens it by name. A short write counts as a failure just as a failed open does.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            throw Exception(QStringLiteral("Не удалось записать временный файл «%1»").arg(file));
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_data;
    QString m_sign;
};

} // namespace

QString TCryptoManager::DetachedSignFile(const QString& FileName)
{
    // For "order.xml" the candidates are "order.SGN", then "order.sgn", then any other mix of
    // cases such as "order.Sgn". If none exists the ".SGN" name is returned as the name for a new
    // file, so a caller that needs an existing signature must test for it.
    const QString upper = ChangeFileExt(FileName, QStringLiteral(".SGN"));
    for (const QString& candidate : {upper, ChangeFileExt(FileName, QStringLiteral(".sgn"))})
        if (QFileInfo::exists(candidate))
            return candidate;
    // The extension written in any other mix of cases.
    const QFileInfo info(upper);
    // The name acts as a wildcard pattern here, so each entry is compared in full below. A match
    // found this way comes back with an absolute path, while the two candidates above keep the
    // form of the path passed in.
    const QStringList twins = QDir(info.absolutePath()).entryList({info.fileName()}, QDir::Files);
    for (const QString& twin : twins)
        if (twin.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return info.absolutePath() + QLatin1Char('/') + twin;
    return upper;
}

void TCryptoManager::PrepareOpenDialog()
{
    // FOD is shared by the operations, so the settings of the last dialog are reset here. FileName
    // and Filter are left alone and may be set before or after this call, but ShowAdditionalCheck
    // has to be set after it or it is lost.
    const QString last = FacadeParams().GetPBNS(QStringLiteral("LastDir"));
    FOD.InitialDir = !last.isEmpty() && QFileInfo(last).isDir() ? last : QCoreApplication::applicationDirPath();
    FOD.ShowAdditionalCheck = false;
    FOD.ShowCodePage = false;
    FOD.FileMustExist = true;
}

bool TCryptoManager::ExecuteOpenDialog()
{
    if (!CryptoWindows().ExecuteOpenDialog(FOD))
        return false;
    // The folder is remembered only once a file was accepted; a cancelled dialog leaves the old
    // "LastDir" in place.
    FacadeParams().SetPBNS(QStringLiteral("LastDir"), AddPathDelimiter(QFileInfo(FOD.FileName).absolutePath()));
    return true;
}

bool TCryptoManager::ChooseFileUnlessGiven(bool ShowDialog, const QString& Filter, QString& FileName)
{
    // FileName is both input and output. An empty name brings up the dialog even when ShowDialog
    // is false, and with ShowDialog a given name is only the dialog's starting value. After a
    // cancel FileName is unchanged.
    if (!ShowDialog && !FileName.isEmpty())
        return true;
    PrepareOpenDialog();
    FOD.FileName = FileName;
    FOD.Filter = Filter;
    if (!ExecuteOpenDialog())
        return false;
    FileName = FOD.FileName;
    return true;
}

bool TCryptoManager::WithOwnKey(const std::function<void()>& operation)
{
    // The operation is tried first and a password is asked for only when the key turns out to be
    // locked. It can therefore run twice, and must be able to start over from the beginning after
    // a first run that stopped on the locked key.
    try {
        operation();
        return true;
    } catch (const ERovuriroError& e) {
        if (e.ErrorCode() != VCERT_E_KEY_LOCKED)
            throw;
    }
    const QString prompt = kKeyPasswordPrompt.arg(FVcertWrapper->OwnSubject());
    QString asked = prompt;
    // The loop ends with an accepted password, with a cancel, which returns false, or with an
    // error other than a wrong password, which is raised.
    for (;;) {
        QString password;
        if (!CryptoWindows().AskKeyPassword(asked, password))
            return false;
        try {
            FVcertWrapper->UnlockOwnKey(password);
            break;
        } catch (const ERovuriroError& e) {
            if (e.ErrorCode() != VCERT_E_WRONG_KEY_PASSWORD)
                throw;
            // Built from prompt and not from asked, so that repeated wrong passwords show the
            // warning once instead of piling it up.
            asked = kWrongKeyPassword + prompt;
        }
    }
    // This second run has no handler around it: whatever fails now, a locked key included, goes to
    // the caller.
    operation();
    return true;
}

void TCryptoManager::SignFile(const QString& FileName, bool ShowDialog)
{
    // The lock is held to the end, dialogs included, because FOD and the wrapper are shared. Some
    // operations call others that lock FMutex again on the same thread, so it has to allow nested
    // locking.
    TCryptoFacadeLock lock(FMutex);
    if (!InitializeForOperation())
        return NoSession(ShowDialog);
    QString file = FileName;
    bool attached = false;
    if (ShowDialog) {
        FOD.FileName = FileName;
        FOD.Filter = kOrdersFilter;
        PrepareOpenDialog();
        FOD.ShowAdditionalCheck = true;
        if (!ExecuteOpenDialog())
            return;
        file = FOD.FileName;
        // The additional check box stands for a separate signature file, so leaving it unticked
        // means an attached signature. Without the dialog the signature is always detached.
        attached = !FOD.AdditionalCheckValue;
    }
    const QString signFile = DetachedSignFile(file);
    // This has to be found out before signing: afterwards the signature file exists in both cases,
    // and a new one could not be told from one that was added to.
    const bool added = !attached && QFileInfo::exists(signFile);
    try {
        const bool signedNow = WithOwnKey([&] {
            if (attached)
                FVcertWrapper->SignFileAttached(file);
            else
                FVcertWrapper->SignFile(file, true, signFile, false, false);
        });
        // The user closed the password window. That ends an operation the user started quietly,
        // but a calling program gets an exception, so it cannot take the file for signed.
        if (!signedNow) {
            if (!ShowDialog)
                throw EAbort(kNoKeyPassword);
            return;
        }
    } catch (const ERovuriroError& e) {
        const QString prefix = QStringLiteral("Ошибка подписания файла «") + file + QStringLiteral("»\r");
        if (!ShowDialog)
            RaisePrefixed(e, prefix);
        LogMsgWarning(prefix + e.message());
        return;
    }
    // The user is told where the signature went: into the file itself, or into
    // the signature file beside it, made or added to.
    if (ShowDialog)
        LogMsgInfo(attached ? kSignedAttached.arg(file) : (added ? kSignedBeside : kSignedDetached).arg(file, signFile));
}

bool TCryptoManager::CheckFileSign(const QString& FileName, bool ShowDialog)
{
    TCryptoFacadeLock lock(FMutex);
    // A false result does not always mean a bad signature: it is also returned when no session
    // could be opened or the dialog was cancelled.
    if (!InitializeForOperation())
        return false;
    if (!ShowDialog && !QFileInfo::exists(FileName))
        throw Exception(QStringLiteral("Неверное имя файла (%1) при вызове функции CheckFileSign").arg(FileName));
    QString file = FileName;
    bool attached = false;
    if (ShowDialog) {
        PrepareOpenDialog();
        FOD.Filter = kCheckFilter;
        FOD.FileName = FileName;
        FOD.ShowAdditionalCheck = true;
        if (!ExecuteOpenDialog())
            return false;
        file = FOD.FileName;
        attached = !FOD.AdditionalCheckValue;
    } else {
        // With nobody to ask, the files decide: if "order.SGN" lies beside "order.xml" the
        // signature is taken as detached, otherwise the file itself is searched for an attached
        // one.
        attached = !QFileInfo::exists(DetachedSignFile(file));
    }
    try {
        const bool isSigned = attached ? FVcertWrapper->FileHasAttachedSign(file) : QFileInfo::exists(DetachedSignFile(file));
        if (!isSigned) {
            if (ShowDialog)
                LogMsgWarning(kNotSigned.arg(file));
            return false;
        }
        TSignCheckArray checks;
        const bool refreshed = ReadFileSignChecks(file, checks, attached);
        if (ShowDialog) {
            // The refresh is tested before the empty list, since a failed refresh empties the list
            // too. In the other order a signed file would be reported as not signed.
            if (!refreshed)
                LogMsgWarning(kNotChecked.arg(file));
            else if (checks.empty())
                LogMsgWarning(kNotSigned.arg(file));
            else
                LogMsgInfo(SignCheckReport(checks, TSignReportStyle::File));
        }
        return AllSignaturesValid(checks);
    } catch (const std::exception& e) {
        if (!ShowDialog)
            throw;
        LogMsgWarning(ExceptionMessage(e));
        return false;
    }
}

void TCryptoManager::GetFileSignChecks(const QString& FileName, TSignCheckArray& SignChecks, bool AttachedSign)
{
    // The result is dropped, so a failed refresh of the revocation lists reaches the caller just
    // as an empty SignChecks.
    ReadFileSignChecks(FileName, SignChecks, AttachedSign);
}

bool TCryptoManager::ReadFileSignChecks(const QString& FileName, TSignCheckArray& SignChecks, bool AttachedSign)
{
    TCryptoFacadeLock lock(FMutex);
    // A check that cannot see the current revocation lists checks nothing.
    if (FCrlUpdateMode == umOnEverySignCheck && !UpdateCrl(true)) {
        // Results left in the caller's list from an earlier check must not pass for results of
        // this one.
        SignChecks.clear();
        return false;
    }
    // The wrapper keeps the outcome of its last check, and FillSignChecks copies it from there.
    // Both steps stay under one lock, as another check in between would replace the results.
    if (AttachedSign)
        FVcertWrapper->CheckFileSignAttached(FileName);
    else
        FVcertWrapper->CheckFileSign(FileName, DetachedSignFile(FileName));
    FillSignChecks(SignChecks);
    return true;
}

void TCryptoManager::FillSignChecks(TSignCheckArray& SignChecks) const
{
    const QString noData = QString::fromUtf16(kNoSignerData);
    // Replaces the old contents with one default entry per signature, so a field not set below
    // keeps its default value, such as StatusText when the status is 0.
    SignChecks.assign(size_t(FVcertWrapper->SignCount()), TSignCheck());
    for (int i = 0; i < FVcertWrapper->SignCount(); ++i) {
        const TRovuriroSignature* signature = FVcertWrapper->LastVerifyResult(i);
        TSignCheck& check = SignChecks[size_t(i)];
        check.Status = signature->Status();
        if (check.Status != 0)
            check.StatusText = signature->StatusStr();
        check.SignTime = signature->SignTime();
        check.Number = i;
        // A signature may come without a certificate. The placeholder text then fills the key and
        // signer fields, while a certificate that merely lacks a surname gives an empty signer
        // name.
        if (const TRovuriroCertificate* cert = signature->Certificate()) {
            check.KeyId = cert->KeyId();
            check.Subject = cert->Subject();
            const TAltNameLegacy* names = cert->SubjectAltName();
            check.SignerName = names != nullptr && names->surname != nullptr ? AnsiToUnicode(names->surname) : QString();
        } else {
            check.KeyId = noData;
            check.SignerName = noData;
            check.Subject.clear();
        }
    }
}

void TCryptoManager::GetMemSignChecks(const void* MemIn, const void* SignIn, int MemSize, int SignSize,
                                      TSignCheckArray& SignChecks)
{
    TCryptoFacadeLock lock(FMutex);
    // Cleared before anything can fail, so the caller sees an empty list when no session opens or
    // the check throws.
    SignChecks.clear();
    if (!InitializeForOperation())
        return;
    FVcertWrapper->CheckMemSign(BlockOf(MemIn, MemSize), BlockOf(SignIn, SignSize));
    FillSignChecks(SignChecks);
}

bool TCryptoManager::CheckMemSign(const QByteArray& str, const QByteArray& sgn, bool ShowDialog)
{
    TCryptoFacadeLock lock(FMutex);
    if (!InitializeForOperation())
        return false;
    TSignCheckArray checks;
    // Unlike in CheckFileSign, an exception from this check leaves the method even when ShowDialog
    // is set.
    GetMemSignChecks(str.constData(), sgn.constData(), int(str.size()), int(sgn.size()), checks);
    if (ShowDialog)
        LogMsgInfo(SignCheckReport(checks, TSignReportStyle::Memory));
    return AllSignaturesValid(checks);
}

bool TCryptoManager::CheckStringSign(const QByteArray& str, const QByteArray& sgn, TSignCheckArray* SignChecks)
{
    TCryptoFacadeLock lock(FMutex);
    const TStringFiles files;
    TStringFiles::Write(files.Data(), str);
    TStringFiles::Write(files.Sign(), sgn);
    TSignCheckArray checks;
    // Passing false selects the detached check, which looks for the signature beside the data
    // file. The private folder is removed on return, also when this call throws.
    GetFileSignChecks(files.Data(), checks, false);
    if (SignChecks != nullptr)
        *SignChecks = checks;
    return AllSignaturesValid(checks);
}

void TCryptoManager::SignStringToStream(const QByteArray& Value, QByteArray& Stream)
{
    TCryptoFacadeLock lock(FMutex);
    const TStringFiles files;
    TStringFiles::Write(files.Data(), Value);
    if (!WithOwnKey([&] { FVcertWrapper->SignFile(files.Data(), false, files.Sign(), false, false); }))
        throw EAbort(kNoKeyPassword);
    QFile sign(files.Sign());
    if (!sign.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось прочитать файл подписи «%1»").arg(files.Sign()));
    // Stream is assigned only here, so a failure or a cancelled password leaves the caller's bytes
    // as they were. The signature must be read before files is destroyed, as its folder goes with
    // it.
    Stream = sign.readAll();
}

void TCryptoManager::AttachSign(const QString& FileName, const QString& SignFileName, const QString& DestFileName)
{
    TCryptoFacadeLock lock(FMutex);
    FVcertWrapper->AttachFileSign(FileName, SignFileName.isEmpty() ? DetachedSignFile(FileName) : SignFileName,
                                  DestFileName);
}

void TCryptoManager::DetachSign(const QString& FileName, const QString& SignFileName, const QString& DestFileName)
{
    TCryptoFacadeLock lock(FMutex);
    // The wrapper is initialized only if it is not yet, so an open session is kept.
    // DetachSignDialog gets here after its own initialization.
    if (!FVcertWrapper->Initialized())
        Initialize(true, false);
    FVcertWrapper->DetachFileSign(FileName, SignFileName.isEmpty() ? DetachedSignFile(FileName) : SignFileName,
                                  DestFileName);
}

void TCryptoManager::MoveSignatureOfChosenFile(const std::function<bool(const QString&)>& isSigned,
                                               const std::function<void(const QString&)>& move)
{
    TCryptoFacadeLock lock(FMutex);
    if (!InitializeForOperation(false))
        return;
    try {
        QString file;
        // The name starts out empty and the dialog is forced, so the user always picks the file.
        // Failures of isSigned and move, which run under this lock, end as a warning and not as an
        // exception.
        if (!ChooseFileUnlessGiven(true, kAllFilesFilter, file))
            return;
        if (isSigned(file))
            move(file);
        else
            LogMsgWarning(kNotSigned.arg(file));
    } catch (const std::exception& e) {
        LogMsgWarning(ExceptionMessage(e));
    }
}

void TCryptoManager::AttachSignDialog()
{
    MoveSignatureOfChosenFile([](const QString& file) { return QFileInfo::exists(DetachedSignFile(file)); },
                              [this](const QString& file) {
                                  // The name is looked up once and used for both steps. If
                                  // attaching throws, the removal is skipped and the separate
                                  // signature survives.
                                  const QString twin = DetachedSignFile(file);
                                  AttachSign(file, twin, QString());
                                  QFile::remove(twin);
                              });
}

void TCryptoManager::DetachSignDialog()
{
    MoveSignatureOfChosenFile([this](const QString& file) { return FVcertWrapper->FileHasAttachedSign(file); },
                              [this](const QString& file) { DetachSign(file, DetachedSignFile(file), QString()); });
}

void TCryptoManager::EncryptFile(const QString& FileName, bool ShowDialog)
{
    TCryptoFacadeLock lock(FMutex);
    if (!InitializeForOperation())
        return NoSession(ShowDialog);
    try {
        QString file = FileName;
        if (!ChooseFileUnlessGiven(ShowDialog, kZipFilter, file))
            return;
        QString keys;
        // Recipients are chosen in a window whatever ShowDialog says; for a given file name, false
        // only skips the file dialog and turns warnings into exceptions.
        if (!CryptoWindows().SelectRecipientCerts(*FVcertWrapper, keys))
            return;
        FVcertWrapper->ContainerEncryptFile(keys, file, QString(), false, true, false);
    } catch (const std::exception&) {
        WarnOrRaise(ShowDialog, kEncryptError);
    }
}

void TCryptoManager::EncryptFileForKeys(const QString& Keys, const QString& FileName, const QString& EncryptedFileName,
                                        bool UseLdapDicts)
{
    TCryptoFacadeLock lock(FMutex);
    try {
        FVcertWrapper->ContainerEncryptFile(Keys, FileName, EncryptedFileName, UseLdapDicts, true, false);
    } catch (const ERovuriroError& e) {
        QString message = e.message();
        // Only a missing certificate with code 1 gets the hint on how to request certificates. The
        // exception raised below carries just the text, whereas EncryptFileForKVB keeps the error
        // code through RaisePrefixed.
        const ENoValidCertError* noCertificate = dynamic_cast<const ENoValidCertError*>(&e);
        if (noCertificate != nullptr && noCertificate->ErrorCode() == 1)
            message += kCertificateHint;
        throw EInfoException(kEncryptError + message);
    }
}

void TCryptoManager::EncryptFileForKVB(const QString& FileName)
{
    TCryptoFacadeLock lock(FMutex);
    try {
        FVcertWrapper->ContainerEncryptFile(FKVBKeys, FileName, QString(), false, false, false);
    } catch (const ERovuriroError& e) {
        RaisePrefixed(e, kEncryptError);
    }
}

void TCryptoManager::DecryptFile(const QString& FileName, bool ShowDialog)
{
    TCryptoFacadeLock lock(FMutex);
    if (!InitializeForOperation())
        return NoSession(ShowDialog);
    try {
        QString file = FileName;
        if (!ChooseFileUnlessGiven(ShowDialog, kEncryptedFilter, file))
            return;
        const QFileInfo encrypted(file);
        TSaveDialogState save;
        save.InitialDir = encrypted.absolutePath();
        save.Filter = kSaveZipFilter;
        // The suggested target lies beside the source under the same base name: "order.cry" gives
        // "order.zip". The save dialog appears even when ShowDialog is false.
        save.FileName = ChangeFileExt(encrypted.fileName(), QStringLiteral(".zip"));
        if (!CryptoWindows().ExecuteSaveDialog(save))
            return;
        // A missing file also counts as not writable, hence the test for existence. The owner's
        // write permission is added to the present ones, so the others stay as they are.
        if (!encrypted.isWritable() && encrypted.exists())
            QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::WriteOwner);
        // What DecryptFile returns goes straight to CheckVCert within the same operation, so a
        // retry after unlocking the key repeats both, and a failure of either is reported with the
        // decryption prefix.
        WithOwnKey([&] { FVcertWrapper->CheckVCert(FVcertWrapper->DecryptFile(file, save.FileName)); });
    } catch (const std::exception&) {
        WarnOrRaise(ShowDialog, kDecryptError);
    }
}

void TCryptoManager::DecryptFileEx(const QString& InFileName, const QString& OutFileName)
{
    TCryptoFacadeLock lock(FMutex);
    // A cancelled password becomes an exception, because the method returns nothing by which a
    // caller could tell that no output was written.
    if (!WithOwnKey([&] { FVcertWrapper->ContainerDecryptFile(InFileName, OutFileName); }))
        throw EAbort(kNoKeyPassword);
}

QByteArray TCryptoManager::GetMemHash(const QByteArray& Data)
{
    TCryptoFacadeLock lock(FMutex);
    return FVcertWrapper->GetMemHash(Data);
}

QString TCryptoManager::GetFileHashStr(const QString& FileName)
{
    TCryptoFacadeLock lock(FMutex);
    // Two upper case digits per byte, leading zeros kept: the bytes 10 and 255 give "0AFF".
    return QString::fromLatin1(FVcertWrapper->GetFileHash(FileName).toHex().toUpper());
}

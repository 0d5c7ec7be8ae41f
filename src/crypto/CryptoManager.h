#pragma once

#include "core/Exceptions.h"
#include "core/Singleton.h"
#include "crypto/SignCheck.h"
#include "crypto/ports/CryptoWindows.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class TVcertWrapper;
class TCryptoManager;

// The failures of InitializeFull: the depository's keys are missing from the
// store, or the loaded key is not one of the participant's.
ZELT_DECLARE_EXCEPTION(ECryptoManagerException, Exception);

// When the revocation lists are refreshed (control row SYS/CRL_UPDATE_MODE).
enum TCRLUpdateMode : quint8 {
    umNone = 0,             // never by the provider: the active lists of table crl are loaded at each initialisation
    umOnInit = 1,           // by the provider at every local initialisation
    umOnReceiveDoc = 2,     // as umOnInit, and at the start of every receive run
    umOnEverySignCheck = 3, // as umOnInit, and before every file signature check
};

// Called after every attempt to open the local sessions or the crypto server's.
using TVerbaInitialized = std::function<void(TCryptoManager& Sender)>;

// The depository's participant code in sig_keys and certificates.
extern const QString KVBPersonCode;
// The depository's support telephone that ends the message about its
// certificates that could not be added; empty until the depository gives it.
extern const QString KVBSupportPhone;

// The crypto facade: the one object through which the workstation opens and
// closes its crypto sessions, signs, checks, encrypts, decrypts and hashes,
// knows whose keys are whose and keeps the depository's certificates and the
// revocation lists in the provider's store. One per process, reached through
// Instance() (the document model reaches it through its crypto port).
//
// Sessions: at most two local ones, of one owner (the second holds a key of
// the other algorithm generation, and the one whose algorithm names "2001"
// is active), or one on the crypto server.
//
// Threads: the main thread and the exchange worker call it; each call holds
// the facade's one lock (the wrapper keeps last results and the active
// session). The main thread goes on delivering events while it waits, so a
// message the worker shows through the main thread never dead-locks. Its
// windows (ICryptoWindows) and messages are the program's; it holds none.
//
// Database work runs on the calling thread's DU.
class TCryptoManager : public TSingleton
{
    friend class TSingleton;

public:
    ~TCryptoManager() override;

    // The facade of the process, created on first use.
    static TCryptoManager& Instance() { return TSingleton::Instance<TCryptoManager>(); }

    // ---------------- sessions and settings ----------------

    // Opens the session(s) when none is open, or one more with ForceReload,
    // under the two-session rules; a failed or cancelled local initialisation
    // closes every session, warns "Криптобиблиотека не проинициализирована"
    // and raises EAbort.
    void Initialize(bool ShowWarnings, bool ForceReload);
    // Initialize when no session is open; with CheckCertificates, raises
    // ECryptoManagerException when a depository key is missing from the store
    // or the loaded key is not an own key.
    void InitializeFull(bool CheckCertificates);
    // At least one session is open.
    bool Initialized() const;
    // Closes every session.
    void Done();
    // The settings window on its crypto page alone; the key folders are read
    // again when it was confirmed. Answers whether it was.
    bool EditParams();
    // Whether the provider's certificate directory program is there; starts it.
    bool MCSFound();
    void FireMCS();

    TVerbaInitialized OnInitialized() const;
    void SetOnInitialized(TVerbaInitialized callback);
    // The separator of every key list the facade builds or takes: CR LF.
    static QString KeyListDelimeter() { return QStringLiteral("\r\n"); }
    TVcertWrapper& VcertWrapper() const { return *FVcertWrapper; }
    TCRLUpdateMode CrlUpdateMode() const { return FCrlUpdateMode; }
    void SetCrlUpdateMode(TCRLUpdateMode value) { FCrlUpdateMode = value; }
    // The texts of the crypto settings page.
    static QString SecretKeyPathLabel() { return QStringLiteral("Путь к ПСП (pse://signed/...)"); }
    static QString OpenKeysPathLabel() { return QStringLiteral("Путь к ЛСП (file://...)"); }
    static QString SecretKeyPathPrefix() { return QStringLiteral("pse://signed/"); }
    static QString OpenKeysPathPrefix() { return QStringLiteral("file://"); }
    // The shared open dialog's state, kept for the run.
    const TOpenDialogState& OD() const { return FOD; }

    // ---------------- signing, checking, encrypting ----------------

    // SignFile, EncryptFile and DecryptFile called without the dialog raise
    // EAbort "Криптобиблиотека не проинициализирована" when no session can be
    // opened; with it they end quietly (the user was told why).

    // Signs the file: detached into its signature file without the dialog;
    // with it, the user picks the file, attached unless "Подпись в отдельном
    // файле" is ticked, and is told where the signature went. A key the
    // personal store keeps under a password is opened with the password the
    // user gives (ICryptoWindows::AskKeyPassword), once per session; without
    // the dialog a cancelled password raises EAbort.
    void SignFile(const QString& FileName, bool ShowDialog);
    // Checks the file's signatures (attached, or detached when its signature
    // file exists; the user picks with the dialog). True when signed and every
    // signature is valid; with the dialog the user is told each signer and,
    // for a signature that is not valid, why (or why it could not be checked).
    bool CheckFileSign(const QString& FileName, bool ShowDialog);
    // The signatures of the file (AttachedSign: inside it; else in its
    // signature file), the revocation lists refreshed first in mode
    // umOnEverySignCheck; a failed refresh leaves the list empty.
    void GetFileSignChecks(const QString& FileName, TSignCheckArray& SignChecks, bool AttachedSign);
    // The signatures of a signature block over a data block.
    void GetMemSignChecks(const void* MemIn, const void* SignIn, int MemSize, int SignSize,
                          TSignCheckArray& SignChecks);
    // True when the signature block holds signatures of the data and every one is valid.
    bool CheckMemSign(const QByteArray& str, const QByteArray& sgn, bool ShowDialog);
    // The same for the signed SOAP transport: the signature in a detached
    // signature file over the data, through temporary files of the call's own.
    // SignChecks, when given, receives the check of each signature, so that
    // the caller can ask whose key made it.
    bool CheckStringSign(const QByteArray& str, const QByteArray& sgn, TSignCheckArray* SignChecks = nullptr);
    // The detached signature of the bytes into Stream (replacing its content);
    // a cancelled key password raises EAbort.
    void SignStringToStream(const QByteArray& Value, QByteArray& Stream);
    // Joins a file and its signature (the file's signature file when empty)
    // into DestFileName, or into the file itself when empty.
    void AttachSign(const QString& FileName, const QString& SignFileName = QString(),
                    const QString& DestFileName = QString());
    // Splits a signed file into data (DestFileName, or the file itself) and
    // signature (SignFileName, or the file's signature file).
    void DetachSign(const QString& FileName, const QString& SignFileName = QString(),
                    const QString& DestFileName = QString());
    // The same on a file the user picks.
    void AttachSignDialog();
    void DetachSignDialog();
    // Encrypts a file for recipients the user picks, into the file's ".CRY".
    void EncryptFile(const QString& FileName, bool ShowDialog);
    // Encrypts for the subjects (CR LF separated), into EncryptedFileName or the
    // file's ".CRY"; failures raise EInfoException "Ошибка при шифровании файла.\r...".
    void EncryptFileForKeys(const QString& Keys, const QString& FileName, const QString& EncryptedFileName,
                            bool UseLdapDicts);
    // Encrypts for the depository's keys, into the file's ".CRY".
    void EncryptFileForKVB(const QString& FileName);
    // Decrypts a file into a ".zip" the user names.
    void DecryptFile(const QString& FileName, bool ShowDialog);
    // Decrypts with any of the open sessions; a cancelled key password raises EAbort.
    void DecryptFileEx(const QString& InFileName, const QString& OutFileName);
    // The file's hash as upper-case hexadecimal, two digits per byte.
    QString GetFileHashStr(const QString& FileName);
    // The hash of the bytes by the active session (the signed SOAP transport's digests).
    QByteArray GetMemHash(const QByteArray& Data);

    // ---------------- key lists, certificates, revocation lists ----------------

    // The subject of the active session's certificate.
    QString CurrentSignID() const;
    // KeyId is the active session's subject, ignoring case.
    bool IsOwnKey(const QString& KeyId) const;
    // KeyID is one of the depository's keys, ignoring case.
    bool IsKVBKey(const QString& KeyID) const;
    // The user ticks the depository's certificates; Keys := their subjects.
    bool SelectKVBKeys(QString& Keys);
    // The user picks own keys (Caption empty: "Укажите ВСЕ собственные ключи ЭЦП").
    bool SelectPersonKeys(const QString& Caption, QString& Keys, bool AllowMultiSelect, bool UseLdapDicts);
    // The provider refreshes its revocation lists; a failure is a warning with
    // ShowDialog (answer false), an Exception without.
    bool UpdateCrl(bool ShowDialog);

    // The detached signature file of a file: the existing one whose name is the
    // file's with the extension ".sgn" in any letter case, else ".SGN".
    static QString DetachedSignFile(const QString& FileName);

private:
    TCryptoManager();

    // sessions
    void LoadSettings();
    bool UseCryptoServer() const;
    void InitCrypto(bool ForceReload);
    void InitLocalCrypto();
    void InitializeCryptoServer();
    bool CheckLdapAvailable();
    bool CheckKVBKeys();
    void ApplyTwoSessionRules();
    void ChooseActiveSession();
    // LoadSettings and Initialize for an operation; false when no session is open.
    bool InitializeForOperation(bool loadSettings = true);

    // operations
    void PrepareOpenDialog();
    bool ExecuteOpenDialog();
    // With the dialog, or without a file name, the user picks the file (false: cancelled).
    bool ChooseFileUnlessGiven(bool ShowDialog, const QString& Filter, QString& FileName);
    // The user picks a file; when it is signed the signature is moved, else the
    // user is told it is not. Failures are warnings.
    void MoveSignatureOfChosenFile(const std::function<bool(const QString&)>& isSigned,
                                   const std::function<void(const QString&)>& move);
    // GetFileSignChecks; false when the revocation lists could not be refreshed.
    bool ReadFileSignChecks(const QString& FileName, TSignCheckArray& SignChecks, bool AttachedSign);
    void FillSignChecks(TSignCheckArray& SignChecks) const;
    // Runs an operation of the own key. When the personal store keeps the key
    // under a password this session has not been given, the user is asked for
    // it (again after a wrong one) and the operation runs once more; false when
    // the user cancelled.
    bool WithOwnKey(const std::function<void()>& operation);

    // key lists and the depository's certificates
    bool CheckOwnKey();
    QString AlgorithmWord() const;
    // True when the depository's sig_keys rows were rewritten.
    bool LoadKVBCertificates();
    void LoadCrlsFromTable();
    bool IsCertificateInStore(const QString& KeyId) const;

    TVerbaInitialized FVerbaInitialized;
    std::unique_ptr<TVcertWrapper> FVcertWrapper;
    TCRLUpdateMode FCrlUpdateMode = umOnInit;
    TOpenDialogState FOD;
    QString OpenKeyDir;
    QString SecretKeyDir;
    QString FMissedKVBKeys;
    QString FMissedOwnKeys;
    QString FKVBKeys;
    mutable std::recursive_timed_mutex FMutex;
};

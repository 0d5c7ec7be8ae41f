// The crypto facade: the object, its settings and the rules by which sessions open.
#include "crypto/CryptoManager.h"

#include "core/ProgressService.h"
#include "core/data/DBLib.h"
#include "core/log/ZeltLogFile.h"
#include "core/startup/Login.h"
#include "crypto/CryptoFacadeLock.h"
#include "crypto/FacadeSupport.h"
#include "crypto/VcertWrapper.h"
#include "crypto/ports/CryptoWindows.h"
#include "documents/reference/ParticipantLookups.h"

#include <QRegularExpression>

namespace {

const QString kTwoSessions = QStringLiteral(
    "Невозможно активировать СКП более двух криптосессий. Для обновления перечня криптосессий используйте пункт "
    "меню \"Крипто/Криптосессии\".");
const QString kOtherOwner = QStringLiteral(
    "Невозможно инициализировать СКП криптосессии владельца, отличного от владельца СКП уже запущенной криптосессии.");
const QString kLegacyReminder = QStringLiteral(
    "Напоминаем вам, что для обеспечения корректной работы ПО Талв с СКЗИ нового формата, необходимо выполнить "
    "обновление ПК «Справочник сертификатов» и КБ «Rovuriro CSP» до актуальных версий, выложенных на сайте ОАО "
    "«БРАСК»");
const QString kOutdatedProvider = QStringLiteral(
    "Используется устаревшая версия АПК Клиент БРАСК (ПК \"Справочник сертификатов\", XCS). Для корректной работы "
    "ПО рекомендуется обновить версию.");
// %1 takes FMissedKVBKeys, which CheckKVBKeys has already joined with CR LF, so each missing
// subject stands on a line of its own.
const QString kMissingKVBKeys = QStringLiteral(
    "В справочнике отсутствуют следующие ключи КВБ:\r%1\r\rСледует либо добавить их в справочник,\rлибо "
    "скорректировать перечень ключей КВБ.\rПродолжение невозможно.");
const QString kWrongOwnKey = QStringLiteral(
    "В данный момент загружен неверный ключ ЭЦП (%1)\rдопустимыми ключами являются\r%2\r\rПопробуйте выгрузить и "
    "снова загрузить ключи ЭЦП.\rВыполнение криптофункций текущим ключом невозможно.");
// Ends with a line break because InitializeCryptoServer appends the text of the exception directly
// to it.
const QString kCryptoServerFailure =
    QStringLiteral("Произошел сбой при подключении к криптосерверу\r\nСообщение об ошибке:\r\n");

// The settings page's crypto page of the program settings window.
constexpr int kCryptoPageMask = 8;
constexpr int kCryptoPageIndex = 3;

} // namespace

const QString KVBPersonCode = QStringLiteral("KVB000000000");

// The wrapper exists before any call can reach the facade, which is why the methods below
// dereference FVcertWrapper without a null check. It holds no session until Initialize opens one.
TCryptoManager::TCryptoManager() : FVcertWrapper(std::make_unique<TVcertWrapper>())
{
    FOD.AdditionalCheckCaption = QStringLiteral("Подпись в отдельном файле");
}

// Defined here and not in the header because the unique_ptr has to delete a TVcertWrapper, a type
// the header only declares.
TCryptoManager::~TCryptoManager()
{
    // A destructor is noexcept by default, so an exception leaving it would end the process.
    try {
        Done();
    } catch (const std::exception&) {
        // The sessions go with the wrapper all the same.
    }
}

bool TCryptoManager::Initialized() const
{
    TCryptoFacadeLock lock(FMutex);
    return FVcertWrapper->Initialized();
}

TVerbaInitialized TCryptoManager::OnInitialized() const
{
    // The callback is copied out under the lock; copying a std::function while another thread
    // assigns it would be a data race.
    TCryptoFacadeLock lock(FMutex);
    return FVerbaInitialized;
}

void TCryptoManager::SetOnInitialized(TVerbaInitialized callback)
{
    TCryptoFacadeLock lock(FMutex);
    FVerbaInitialized = std::move(callback);
}

// Takes no lock itself; the callers in this file hold FMutex. The folders only change the fields
// here: they reach the provider when InitLocalCrypto passes them on, so a session already open is
// not affected.
void TCryptoManager::LoadSettings()
{
    SecretKeyDir = FacadeParams().GetPBNS(QStringLiteral("crypto_secretkeydir"));
    OpenKeyDir = FacadeParams().GetPBNS(QStringLiteral("crypto_openkeydir"));
}

// Both switches must be on; UseCryptoServKVB alone leaves the local path in force. The answer is
// read from the parameters at each call and is not cached.
bool TCryptoManager::UseCryptoServer() const
{
    return FacadeParams().GetPBNB(QStringLiteral("KVB")) && FacadeParams().GetPBNB(QStringLiteral("UseCryptoServKVB"));
}

void TCryptoManager::Initialize(bool ShowWarnings, bool ForceReload)
{
    // The mutex has to be recursive: InitializeFull already holds it when it calls this method,
    // and Done and UpdateCrl take it once more further down.
    TCryptoFacadeLock lock(FMutex);
    LogMsg(QStringLiteral("TCryptoManager.Initialize"));
    if (FVcertWrapper->Initialized() && !ForceReload)
        return;
    // With two sessions open this point is reached under ForceReload. Refusing here saves the user
    // from opening a third session that ApplyTwoSessionRules would reject.
    if (ShowWarnings && FVcertWrapper->ContextCount() == 2) {
        LogMsgInfo(kTwoSessions);
        return;
    }
    try {
        LoadSettings();
        InitCrypto(ForceReload);
        if (!UseCryptoServer())
            ApplyTwoSessionRules();
        ChooseActiveSession();
    } catch (const EAbort&) {
        // Closes the sessions that were open before this call too: cancelling the opening of a
        // second session also loses the first. The rethrow then keeps InitializeFull from going on
        // to its key checks.
        Done();
        LogMsgWarning(NotInitializedText());
        throw;
    }
}

// Session 0 is the older one and session 1 the one just opened. The counts are checked first
// because the comparisons below ask for the certificates of both sessions.
void TCryptoManager::ApplyTwoSessionRules()
{
    TVcertWrapper& w = *FVcertWrapper;
    if (w.ContextCount() >= 3)
        throw EAssertionFailed(QStringLiteral("Более двух инициализированных криптосессий"));
    if (w.ContextCount() == 0)
        throw EAssertionFailed(QStringLiteral("Нет инициализированных криптосессий"));
    // The same key opened again: the new session takes the old one's place.
    if (w.ContextCount() == 2 && w.SessionCertificate(0)->KeyId() == w.SessionCertificate(1)->KeyId())
        w.Done(0);
    // The count is read again because the step above may have closed a session: two sessions with
    // one key id leave a single one, and session 1 must not be asked for then. With different
    // owners the newer session is closed and the first stays.
    if (w.ContextCount() == 2 && w.SessionCertificate(0)->Subject() != w.SessionCertificate(1)->Subject()) {
        w.Done(1);
        LogMsgInfo(kOtherOwner);
    }
    if (w.PkiType() == pkiLegacy)
        LogMsgInfo(kLegacyReminder);
    if (w.NeedUpdateRovuriro())
        LogMsgInfo(kOutdatedProvider);
}

void TCryptoManager::ChooseActiveSession()
{
    TVcertWrapper& w = *FVcertWrapper;
    if (w.ContextCount() != 2)
        return;
    // Session 0 alone decides: "2001" in its algorithm name gives 0, anything else gives 1. With a
    // single session the wrapper's own choice is left as it is.
    w.SetActiveContextNum(w.SessionCertificate(0)->Algorithm().contains(QLatin1String("2001")) ? 0 : 1);
}

void TCryptoManager::InitCrypto(bool ForceReload)
{
    Q_UNUSED(ForceReload);
    try {
        if (UseCryptoServer()) {
            // The server session replaces whatever is open, so everything is closed before
            // connecting.
            FVcertWrapper->Done(-1);
            InitializeCryptoServer();
        } else {
            InitLocalCrypto();
        }
    } catch (...) {
        // The callback hears of failures as well as successes. It runs on this thread with FMutex
        // held, and the recursive lock lets it call the facade back.
        if (FVerbaInitialized)
            FVerbaInitialized(*this);
        throw;
    }
    // Reached also when the crypto server could not be connected, since InitializeCryptoServer
    // reports that without throwing. A callback therefore has to ask Initialized() and not infer
    // success from being called.
    if (FVerbaInitialized)
        FVerbaInitialized(*this);
    // Cached for IsKVBKey and CheckKVBKeys, and read even when no server session was opened, so
    // that CheckKVBKeys can still name the keys.
    FKVBKeys = GetPersonSignKeys(KVBPersonCode, KeyListDelimeter());
    if (!UseCryptoServer()) {
        // The depository's list as the loading of its certificates may have rewritten it.
        if (LoadKVBCertificates())
            FKVBKeys = GetPersonSignKeys(KVBPersonCode, KeyListDelimeter());
        if (FCrlUpdateMode == umNone)
            LoadCrlsFromTable();
    }
}

// The paths and directory settings go to the wrapper before InitializeWithProfile opens the
// session. The directory check and the list refresh come after it, because both work through the
// open session, so giving up there means closing it again.
void TCryptoManager::InitLocalCrypto()
{
    TVcertWrapper& w = *FVcertWrapper;
    w.SetUseServer(false);
    w.SetPSEPath(SecretKeyDir);
    w.SetLocalStorePath(OpenKeyDir);

    SetSessionParam(QStringLiteral("use_ldap"),
                    GetControlVar(QStringLiteral("SYS"), QStringLiteral("USE_LDAP_IN_CE"),
                                  QStringLiteral("Исп.сетевые справочники при шифровании в закр.конв."), true,
                                  QStringLiteral("yes")));
    bool isNumber = false;
    int mode = GetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"),
                             QStringLiteral("Настройка обновления СОС"), true, QStringLiteral("1"))
                   .trimmed()
                   .toInt(&isNumber);
    // Only 0 to 3 are accepted: " 2 " is trimmed and gives umOnReceiveDoc, while "7", "abc" or an
    // empty value fall back to umOnInit. The corrected number is what is stored below.
    if (!isNumber || mode < umNone || mode > umOnEverySignCheck)
        mode = umOnInit;
    SetSessionParam(QStringLiteral("crl_update"), QString::number(mode));
    FCrlUpdateMode = TCRLUpdateMode(mode);

    w.SetUseLdapDicts(FacadeParams().GetPBNB(QStringLiteral("use_ldap")));
    w.SetUpdateCrlOnInit(FCrlUpdateMode != umNone);
    w.SetLDAPPath(FacadeParams().GetPBNS(QStringLiteral("ldap_path")));

    // The profile used last is offered, and the one returned is remembered for the next opening.
    // If the opening throws, the remembered name stays as it was.
    const QString profile = w.InitializeWithProfile(FacadeParams().GetPBNS(QStringLiteral("LastProfile")), true);
    FacadeParams().SetPBNS(QStringLiteral("LastProfile"), profile);

    if (!CheckLdapAvailable()) {
        w.Done(-1);
        throw EAbort(QString());
    }
    if (FCrlUpdateMode != umNone) {
        bool refreshed = false;
        try {
            refreshed = UpdateCrl(true);
        } catch (const std::exception&) {
            // Turned into EAbort because that is the type Initialize catches to close the sessions
            // and warn the user.
            throw EAbort(QString());
        }
        if (!refreshed) {
            w.Done(-1);
            throw EAbort(QString());
        }
    }
}

// A failed connection ends in a warning and a normal return, not an exception, so callers learn
// the outcome from Initialized(). Both ways out clear the password from params.
void TCryptoManager::InitializeCryptoServer()
{
    // The progress window belongs to the main thread; the worker's waits show none.
    const bool showProgress = TCryptoFacadeLock::OnMainThread();
    const QString connecting = QStringLiteral("Соединяемся c криптосервером ..");
    TCryptoServerParams params;
    try {
        params.SetServerAddress(FacadeParams().GetPBNS(QStringLiteral("crsServerString")));
        const QString keyUsage = FacadeParams().GetPBNS(QStringLiteral("KVBExtKeyUsage"));
        if (!keyUsage.isEmpty())
            params.SetKeyUsageOID(keyUsage);
        const QString identType = FacadeParams().GetPBNS(QStringLiteral("crsSessionIdentType"));
        params.SetSessionIdentType(identType.isEmpty() ? cssitSubject
                                                       : TCryptoServerParams::StrToCSSessionIdentType(identType));
        params.SetOwnSubject(FacadeParams().GetPBNS(QStringLiteral("crsOwnSubject")));
        params.SetAlias(FacadeParams().GetPBNS(QStringLiteral("crsSessionAlias")));
        params.SetCryptoAPIType(FacadeParams().GetPBNI(QStringLiteral("crsPKIType")));
        params.SetPassword(UnscrambleStr(FacadeParams().GetPBNS(QStringLiteral("crsCrSrvPassword"))));
        params.SetLDAPPath(FacadeParams().GetPBNS(QStringLiteral("crsLDAPPath")));
        if (showProgress)
            ShowProgressWindow(25, connecting);
        FVcertWrapper->InitializeRemote(&params);
        if (showProgress) {
            ShowProgressWindow(100, connecting);
            HideProgressWindow();
        }
    } catch (const std::exception& e) {
        params.ClearPassword();
        if (showProgress)
            HideProgressWindow();
        LogMsgWarning(kCryptoServerFailure + ExceptionMessage(e));
        return;
    }
    params.ClearPassword();
}

bool TCryptoManager::CheckLdapAvailable()
{
    TLDAPDictionaryCertList* list = FVcertWrapper->ActiveLdapCertList();
    if (list == nullptr || list->LDAPDictionary() == nullptr)
        return true;
    // Neither the list refresh nor the use_ldap setting needs the directory then, so an
    // unreachable one is no obstacle.
    if (FCrlUpdateMode == umNone && !FacadeParams().GetPBNB(QStringLiteral("use_ldap")))
        return true;
    if (list->LDAPDictionary()->Ping())
        return true;
    // The user decides whether to go on without the directory; any answer but IDOK makes
    // InitLocalCrypto close the session and abort.
    return CryptoWindows().ShowLdapPingStatus(*list->LDAPDictionary()) == IDOK;
}

void TCryptoManager::InitializeFull(bool CheckCertificates)
{
    TCryptoFacadeLock lock(FMutex);
    if (!FVcertWrapper->Initialized())
        Initialize(true, false);
    if (!CheckCertificates)
        return;
    // Each check fills its list of missed keys just before the message uses it. After a failed
    // server connection CheckKVBKeys answers false, and the message names every depository key.
    if (!CheckKVBKeys())
        throw ECryptoManagerException(kMissingKVBKeys.arg(FMissedKVBKeys));
    if (!CheckOwnKey())
        throw ECryptoManagerException(kWrongOwnKey.arg(CurrentSignID(), FMissedOwnKeys));
}

bool TCryptoManager::CheckKVBKeys()
{
    QStringList missed;
    // Splits at CR and at LF separately, so "A\r\nB" yields A, an empty part and B; the empty part
    // is dropped.
    const QStringList keys = FKVBKeys.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    if (!FVcertWrapper->Initialized()) {
        FMissedKVBKeys = keys.join(KeyListDelimeter());
        return false;
    }
    std::unique_ptr<TRovuriroCertificates> certs;
    FVcertWrapper->GetAllCertList(certs);
    for (const QString& key : keys) {
        bool found = false;
        for (int i = 0; certs && i < certs->Count() && !found; ++i)
            found = certs->CertAt(i)->Subject().compare(key, Qt::CaseInsensitive) == 0;
        if (!found)
            missed << key;
    }
    FVcertWrapper->FreeCertList(certs);
    FMissedKVBKeys = missed.join(KeyListDelimeter());
    return missed.isEmpty();
}

void TCryptoManager::Done()
{
    TCryptoFacadeLock lock(FMutex);
    if (FVcertWrapper->Initialized())
        FVcertWrapper->Done(-1);
}

bool TCryptoManager::EditParams()
{
    // The window is shown without the lock, otherwise the exchange worker would be held up for as
    // long as it stays open.
    const bool confirmed = CryptoWindows().ShowGlobalProps(kCryptoPageMask, kCryptoPageIndex, false);
    if (confirmed) {
        TCryptoFacadeLock lock(FMutex);
        LoadSettings();
    }
    return confirmed;
}

bool TCryptoManager::MCSFound()
{
    TCryptoFacadeLock lock(FMutex);
    return FVcertWrapper->MCSFound();
}

void TCryptoManager::FireMCS()
{
    TCryptoFacadeLock lock(FMutex);
    // The program's own certificate list reads the certificates through a
    // session; without one the user has been told why.
    if (CryptoWindows().HasCertificateDirectory() && !InitializeForOperation())
        return;
    FVcertWrapper->FireMCS();
}

bool TCryptoManager::InitializeForOperation(bool loadSettings)
{
    // Initialize returns before reading the settings when a session is already open; loading them
    // here refreshes the folders in that case too.
    if (loadSettings)
        LoadSettings();
    Initialize(true, false);
    return FVcertWrapper->Initialized();
}

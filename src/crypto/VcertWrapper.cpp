// The crypto wrapper: creation, settings and sessions.
#include "crypto/VcertWrapper.h"

#include "core/data/DataSet.h"
#include "core/settings/Registry.h"
#include "core/text/CodePages.h"
#include "crypto/PkiRegistryKeys.h"
#include "crypto/ProviderTime.h"
#include "crypto/VcertTrace.h"
#include "documents/ports/ChooseOneOf.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

// Until the settings window lands a profile is made by the store program; the
// refusal says so, since a new workstation meets it first.
static const QString kNoProfileHint = QStringLiteral(
    "\rКриптопрофиль записывается в хранилище настроек (~/.config/zelt/registry) командой «talvpki profile» "
    "с видом, именем, личным и локальным хранилищами ключей.");

namespace {

// Pieces of the MissingStoreMessage texts: the two store pieces follow the folder's name, the two
// file pieces come before the file's path and so end in an open quote.
const QString kPseStore = QStringLiteral("указанная в настройке пути к \"Персональному Справочнику Пользователя\" (ПСП),\r");
const QString kPseFile = QStringLiteral("Файл с \"Персональным Справочником Пользователя\" (ПСП),\rуказанный в настройках (\"");
const QString kLocalStore = QStringLiteral("указанная в настройке пути к \"Локальному Справочнику Пользователя\" (ЛСП),\r");
const QString kLocalFile = QStringLiteral("Файл с \"Локальным Справочником Пользователя\" (ЛСП),\rуказанный в настройках (\"");

// The path without its leading "pse://signed/", "pse://" or "file://" (any case).
QString StripStorePrefix(const QString& path)
{
    for (const char* prefix : {"pse://signed/", "pse://", "file://"})
        if (path.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return path.mid(qsizetype(qstrlen(prefix)));
    return path;
}

// Why a store named in the settings cannot be opened: its folder or its file
// is missing; empty when both are there.
QString MissingStoreMessage(const QString& storePath, const QString& settingPiece, const QString& filePiece)
{
    const QString path = StripStorePrefix(storePath);
    // The folder is tested first, so a missing folder is reported as such and not as a missing
    // file.
    const QString folder = QFileInfo(path).path();
    if (!QDir(folder).exists())
        return QStringList{QStringLiteral("Папка \""), folder, QStringLiteral("\",\r"), settingPiece,
                           QStringLiteral("не существует.\r"), QStringLiteral("Проверьте правильность настроек.")}
            .join(QString());
    if (!QFileInfo::exists(path))
        return QStringList{filePiece, path, QStringLiteral("\"),\r"), QStringLiteral("не найден.\r"),
                           QStringLiteral("Проверьте правильность настроек.")}
            .join(QString());
    return QString();
}

// Authorize indexes this table with the CRSRV_FUNC_ codes, so its order has to follow their
// values; element 0 only fills the place before them.
const char* const kFunctionNames[] = {"", "CRSRV_FUNC_ENCRYPT", "CRSRV_FUNC_DECRYPT", "CRSRV_FUNC_SIGN"};

} // namespace

// Opens no session. The dictionaries are read here because EKUs(), LDAPDictionaries() and
// ActiveLdapCertList() dereference their pointers without a null check; the profiles wait for the
// first call of Profiles().
TVcertWrapper::TVcertWrapper()
    : FApi(std::make_unique<TRovuriroContainer>()),
      FCryptoParams(std::make_unique<TCryptoServerParams>()),
      FCertCache(std::make_unique<TCertCache>()),
      FPause([](int milliseconds) { QThread::msleep(ulong(milliseconds)); })
{
    InitLdapTimeBias();
    DetectZpki();
    ReloadDictionaries();
}

TVcertWrapper::~TVcertWrapper()
{
    try {
        // Done needs the certificate lists as well as the container, so it runs before the members
        // are destroyed. An exception leaving a destructor would end the program, hence the catch.
        Done(-1);
    } catch (const std::exception&) {
        // Sessions that do not close are gone with their libraries all the same.
    }
}

void TVcertWrapper::DetectZpki()
{
    TRegistry reg;
    // The key opened below is "\Software\Rovuriro\zpki\store", since the replacement turns "xpki"
    // into "zpki".
    QString key = QStringLiteral("\\Software\\Rovuriro\\xpki\\");
    key.replace(QStringLiteral("xpki"), QStringLiteral("zpki"));
    try {
        if (!reg.OpenKeyReadOnly(key + QStringLiteral("store")))
            return;
        // The value is discarded; the read is itself the test. An exception here, like a key that
        // does not open, leaves ZpkiDetected as it was.
        reg.ReadInteger(QStringLiteral("count"));
    } catch (const std::exception&) {
        return;
    }
    ZpkiDetected = true;
}

void TVcertWrapper::ReloadDictionaries()
{
    // Both objects are read completely before either member is replaced, so an exception while
    // reading keeps the old pair. References taken earlier from EKUs() or LDAPDictionaries() do
    // not survive a successful call.
    auto ekus = std::make_unique<TRovuriroEKUs>();
    ekus->LoadFromRegistry();
    auto directories = std::make_unique<TLDAPDictionaries>(FAllowedPkitypes);
    directories->ReadValues();
    FEKUs = std::move(ekus);
    FLDAPs = std::move(directories);
    // The lists refer to the directories: they follow the new ones.
    if (!FLDAPDictionariesCertLists)
        FLDAPDictionariesCertLists = std::make_unique<TLDAPDictionariesCertLists>(this);
    FLDAPDictionariesCertLists->ReadDictList();
}

TVcertContext TVcertWrapper::Context() const { return FApi->Default() ? FApi->Default()->Context() : nullptr; }

QString TVcertWrapper::LibraryFile() const { return FProviderLibraryFile; }

// Turns the container's nullable default session into a reference for callers that cannot go on
// without one; operation only names the caller in the error text.
TRovuriroCryptoProvider& TVcertWrapper::DefaultProvider(const QString& operation) const
{
    TRovuriroCryptoProvider* cp = FApi->Default();
    if (cp == nullptr)
        throw EVCertError(QStringLiteral("Не открыта ни одна криптосессия (") + operation + QStringLiteral(")"));
    return *cp;
}

// Built on first use from the kinds allowed at that moment; SetAllowedPkitypes drops it, so that
// the next call builds it for the new kinds.
TCryptoProfiles& TVcertWrapper::Profiles()
{
    if (!FProfiles)
        FProfiles = std::make_unique<TCryptoProfiles>(FAllowedPkitypes);
    return *FProfiles;
}

void TVcertWrapper::SetAllowedPkitypes(const TpkiTypes& value)
{
    if (Initialized())
        throw EVCertError(QStringLiteral("Set TVcertWrapper.AllowedPkitypes prior to initialize TVcertWrapper!"));
    FAllowedPkitypes = value;
    FProfiles.reset();
    ReloadDictionaries();
}

void TVcertWrapper::SetUseServer(bool value)
{
    // InitRemoteContext passes the flags on unchanged, so the initial 2 would otherwise reach the
    // server session. Flags meant for such a session must be set after this call, and
    // InitializeRemote, which makes it too, discards any set before.
    FUseServer = value;
    if (value)
        FInitializationFlags = 0;
}

void TVcertWrapper::SetLocalStorePath(const QString& value)
{
    if (value.compare(FLocalStorePath, Qt::CaseInsensitive) != 0)
        FLocalStorePath = value;
}

TLDAPDictionaryCertList* TVcertWrapper::ActiveLdapCertList() const
{
    return FLDAPDictionariesCertLists->CertListByPath(LDAPPath());
}

// Goes by kind, not by session: with two sessions of one kind open, closing either clears the
// lists of that kind.
void TVcertWrapper::ClearLdapCertLists(TPkiType kind)
{
    for (int i = 0; i < FLDAPDictionariesCertLists->Count(); ++i) {
        TLDAPDictionaryCertList* list = FLDAPDictionariesCertLists->Items(i);
        if (list->LDAPDictionary()->PkiType() == kind)
            list->ClearCertList();
    }
}

void TVcertWrapper::Initialize(bool AddOneMoreContext)
{
    if (Initialized() && !AddOneMoreContext)
        return;
    VcertTrace(VcertTraceLevel, QStringLiteral("TVcertWrapper.Initialize: PkiType = %d"), {int(PkiType())});
    if (FUseServer)
        InitRemoteContext();
    else
        InitLocalContext();
    // The count is 1 only when the session just opened is the sole one; the lists of its kind are
    // then marked as not loaded. A further session makes it 2 and leaves the marks alone.
    if (ContextCount() == 1)
        for (int i = 0; i < FLDAPDictionariesCertLists->Count(); ++i) {
            TLDAPDictionaryCertList* list = FLDAPDictionariesCertLists->Items(i);
            if (list->LDAPDictionary()->PkiType() == PkiType())
                list->SetCertListLoaded(false);
        }
}

void TVcertWrapper::InitLocalContext()
{
    const TPkiType kind = PkiType();
    quint32 flags = 3;
    if (FUseLdapDicts) {
        // With no directory chosen, the first one of this kind is taken. It is stored in the
        // shared parameters, so LDAPPath() keeps answering it after this session is opened.
        if (LDAPPath().isEmpty() && FLDAPDictionariesCertLists->CountForPkiType(kind) > 0)
            SetLDAPPath(FLDAPDictionariesCertLists->CertListForPkiType(0, kind)->LDAPDictionary()->Name());
    } else {
        flags = 7;
    }
    // OR can add bits to the base of 3 (7 without LDAP directories) but cannot clear them. The
    // initial 2 changes nothing here: 3 | 2 is 3 and 7 | 2 is 7.
    flags |= FInitializationFlags;
    try {
        FApi->AddLocalCryptoProvider(kind, FPSEPath, FLocalStorePath, LDAPPath(), flags, LibraryFile());
    } catch (const ERovuriroError& e) {
        // Only the two "not found" codes lead to a look at the disk; for any other code the
        // message stays empty and the provider's text is used.
        QString message;
        if (e.ErrorCode() == VCERT_E_PSE_NOT_FOUND)
            message = MissingStoreMessage(FPSEPath, kPseStore, kPseFile);
        else if (e.ErrorCode() == VCERT_E_LOCAL_STORE_NOT_FOUND)
            message = MissingStoreMessage(FLocalStorePath, kLocalStore, kLocalFile);
        // Both there and still refused: the provider's own words say why.
        if (message.isEmpty())
            message = e.message();
        // The error carries code 0, not the provider's code, so a caller can tell the causes apart
        // only by the text.
        throw EVCertError(message, 0, true);
    }
}

void TVcertWrapper::InitRemoteContext()
{
    FApi->AddRemoteCryptoProvider(PkiType(), ServerString(), FInitializationFlags, 10, LibraryFile());
    try {
        // FindMyCert works on the default session, so the one just added has to be the default by
        // now. If it fails, the last session is removed, which relies on the container adding new
        // ones at the end.
        FindMyCert();
    } catch (...) {
        // A session without its own certificate is no session to work with.
        FApi->RemoveCryptoProvider(FApi->Count() - 1);
        throw;
    }
}

// Looks up the own certificate by alias or by subject, attaches it to the default session and,
// when a password is set, has the server authorize its key.
void TVcertWrapper::FindMyCert()
{
    // The destructor clears the password on every way out, exceptions included, and is armed
    // before the first call that can throw. Another server session therefore needs the password
    // set again.
    struct PasswordClearer {
        TCryptoServerParams& params;
        ~PasswordClearer() { params.ClearPassword(); }
    } clearer{*FCryptoParams};

    TRovuriroCryptoProvider& cp = DefaultProvider(QStringLiteral("FindMyCert"));
    const bool byAlias = FCryptoParams->SessionIdentType() == cssitAlias;
    const QString alias = FCryptoParams->Alias();
    TRovuriroCertificate* own = nullptr;
    if (byAlias) {
        VcertTrace(VcertTraceLevel, QStringLiteral("FindMyCert: Alias = %s"), {alias});
        own = cp.FindSessionCertificateByAlias(alias);
        if (own != nullptr)
            VcertTrace(VcertTraceLevel, QStringLiteral("FindMyCert: Alias = %s => Subject = %s"), {alias, own->Subject()});
    } else {
        VcertTrace(VcertTraceLevel, QStringLiteral("FindMyCert: Subject = %s"), {FCryptoParams->OwnSubject()});
        TRovuriroCertificates& certs = cp.SessionCertificates();
        // Stops at the first match, so of several certificates with the same subject the one with
        // the lowest index is taken.
        for (int i = 0; i < certs.Count() && own == nullptr; ++i)
            if (certs.CertAt(i)->Subject().compare(FCryptoParams->OwnSubject(), Qt::CaseInsensitive) == 0)
                own = certs.CertAt(i);
    }
    if (own == nullptr) {
        VcertTrace(VcertTraceLevel, QStringLiteral("FindMyCert: Alias = %s"), {alias});
        const QString which = byAlias ? QStringLiteral("Alias = «%1»").arg(alias)
                                      : QStringLiteral("Subject = «%1»").arg(FCryptoParams->OwnSubject());
        throw EVCertError(QStringLiteral("Не найден «собственный» сертификат. %1").arg(which));
    }
    TRovuriroCertificates& certs = cp.SessionCertificates();
    // own is a bare pointer, while the session needs shared ownership, so the certificate is
    // looked up again by index. One found by alias must therefore be in this collection too.
    FApi->SetDefaultSessionCertificate(certs.SharedAt(certs.IndexOf(own)));
    // An empty password skips the authorization and leaves the session open without it.
    if (!FCryptoParams->Password().isEmpty())
        Authorize(cp, own->CertId());
}

// Asks the server for encryption, decryption and signing in turn; the first refusal throws from
// CheckVCert, so the functions after it are not requested.
void TVcertWrapper::Authorize(TRovuriroCryptoProvider& cp, const TCertId& id)
{
    QByteArray password = UnicodeToAnsi(FCryptoParams->Password());
    // The block points into password's own buffer, so the array must not be resized or reassigned
    // before the last call. The fill on both ways out overwrites this same buffer.
    const TMemBlk block{quint32(password.size()), reinterpret_cast<uint8_t*>(password.data())};
    VcertTrace(1, QStringLiteral("FindMyCert: перед VCERT_Authorize(%s)"), {QString::fromLatin1(kFunctionNames[1])});
    try {
        for (quint32 function : {CRSRV_FUNC_ENCRYPT, CRSRV_FUNC_DECRYPT, CRSRV_FUNC_SIGN}) {
            const quint32 code = cp.Api().VCERT_Authorize(cp.Context(), &id, function, &block);
            VcertTrace(1, QStringLiteral("FindMyCert: VCERT_Authorize(%s) = %u"),
                       {QString::fromLatin1(kFunctionNames[function]), code});
            CheckVCert(code);
        }
    } catch (...) {
        password.fill('\0');
        throw;
    }
    password.fill('\0');
}

// Settles on a profile, returns early if its key is already open, and otherwise copies its
// settings into the wrapper and opens a local session.
QString TVcertWrapper::InitializeWithProfile(const QString& ProfileName, bool ChooseProfile)
{
    TCryptoProfiles& profiles = Profiles();
    TCryptoProfile* profile = nullptr;
    if (ChooseProfile) {
        QString name = ProfileName;
        // The name serves only to preselect an entry in the chooser, falling back to the last used
        // profile. When a single profile exists it is taken whatever name was given.
        if (name.isEmpty() && profiles.LastUsedProfile() != nullptr)
            name = profiles.LastUsedProfile()->Name();
        if (profiles.Count() == 0)
            throw EVCertError(QStringLiteral("Нет ни одного профиля") + kNoProfileHint);
        if (profiles.Count() == 1) {
            profile = profiles.Items(0);
        } else {
            QStringList names, hints;
            profiles.PopulateProfileList(names);
            profiles.PopulateProfileSettingsList(hints);
            // An unknown or empty name passes -1 as the preselected index. The answer is used as
            // an index into profiles, so names and hints must be in the order of Items().
            const int chosen = ChooseOneOf(names, QStringLiteral("Выберите криптографический профиль"),
                                           QStringLiteral("Имя профиля"), int(names.indexOf(name)), hints,
                                           TComboStyle::csDropDownList, false, false);
            // An index outside the list means that nothing was chosen; EAbort with an empty text
            // ends the operation.
            if (chosen < 0 || chosen >= profiles.Count())
                throw EAbort(QString());
            profile = profiles.Items(chosen);
        }
    } else {
        profile = profiles.ProfileByName(ProfileName);
    }
    // The profile's key is open already: initialising it again changes
    // nothing, and a second session of the same key would be refused.
    if (Initialized() && !FUseServer && ContextCount() == 1 && profile->PkiType() == PkiType()
        && profile->PSEPath() == FOpenedProfilePse)
        return profile->Name();
    // The settings are overwritten before the session opens, so after a failed opening they
    // already describe the new profile.
    SetPkiType(profile->PkiType());
    FUseServer = false;
    FPSEPath = profile->PSEPath();
    SetLocalStorePath(profile->LocalStorePath());
    // The argument must be true: with another session open Initialize would otherwise return at
    // once. Earlier sessions stay open.
    Initialize(true);
    // Recorded only once Initialize has returned; set earlier, a failed opening could make the
    // check above take this key for an open one.
    FOpenedProfilePse = profile->PSEPath();
    return profile->Name();
}

void TVcertWrapper::InitializeRemote(const TCryptoServerParams* ACSParams)
{
    if (Initialized())
        return;
    // Owns the default parameters while ACSParams points at them, so it has to live until CopyFrom
    // is done.
    std::unique_ptr<TCryptoServerParams> read;
    if (ACSParams == nullptr) {
        read = std::make_unique<TCryptoServerParams>();
        read->ReadDefaultParam();
        ACSParams = read.get();
    }
    VcertTrace(VcertTraceLevel, QStringLiteral("Источник настроек криптографии - %s"),
               {CSParamSourceText(ACSParams->CSParamSource())});
    // The session code reads only FCryptoParams, so the copy must come before Initialize; the
    // caller's object is not needed afterwards.
    FCryptoParams->CopyFrom(*ACSParams);
    SetUseServer(true);
    Initialize(false);
}

void TVcertWrapper::Done(int ContextNum)
{
    if (!Initialized())
        return;
    // The last check's signatures and the list of recipients not found are dropped whichever
    // session is closed, even if others stay open.
    DropLastResults();
    FNotFoundedEncryptCerts.clear();
    if (ContextNum == -1) {
        // Runs downwards so that a removal does not shift the sessions still to close: three go as
        // 2, 1, 0, whereas upwards index 2 would no longer exist after two removals.
        for (int i = ContextCount() - 1; i >= 0; --i)
            DoneContext(i);
    } else {
        DoneContext(ContextNum);
    }
}

void TVcertWrapper::DoneContext(int index)
{
    CheckIndex(index, 0, QStringLiteral("в функции TVcertWrapper.DoneContext"), ContextCount() - 1);
    // The kind has to be read while the session still exists, so the lists are cleared before the
    // removal.
    ClearLdapCertLists(FApi->GetCP(index)->PkiType());
    FApi->RemoveCryptoProvider(index);
}

// Asks the container instead of FActiveContextNum, which opening and closing a session here do not
// update.
int TVcertWrapper::ActiveContextNum() const { return FApi->IndexOf(FApi->Default()); }

void TVcertWrapper::SetActiveContextNum(int value)
{
    // Checked first, so a wrong number leaves the default session and the last check's results
    // untouched.
    CheckIndex(value, 0, QStringLiteral("в функции TVcertWrapper.SetActiveContextNum"), ContextCount() - 1);
    DropLastResults();
    FApi->SetDefaultCryptoProvider(value);
    FActiveContextNum = value;
}

// Both bounds are inclusive. With two sessions, index 2 is refused with the range [0..1]; with
// none, high is -1 and every index is refused.
void TVcertWrapper::CheckIndex(int index, int low, const QString& name, int high) const
{
    if (index < low || index > high)
        throw EVCertError(QStringLiteral("Попытка обращения к неправильному элементу массива %1[%2]. Размерность массива [%3..%4]")
                              .arg(name)
                              .arg(index)
                              .arg(low)
                              .arg(high));
}

TRovuriroCertificate* TVcertWrapper::SessionCertificate(int N) const { return FApi->GetCP(N)->SessionCertificate(); }

// Null both without a session and for a session without its own certificate; OwnSubject and
// OwnCertGost then answer an empty string.
TRovuriroCertificate* TVcertWrapper::MyCert() const
{
    return FApi->Default() != nullptr ? FApi->Default()->SessionCertificate() : nullptr;
}

QString TVcertWrapper::OwnSubject() const { return MyCert() != nullptr ? MyCert()->Subject() : QString(); }

QString TVcertWrapper::OwnCertGost() const { return MyCert() != nullptr ? MyCert()->Algorithm() : QString(); }

void TVcertWrapper::CheckVCert(quint32 ResultCode, const QString& FunctionName) const
{
    if (ResultCode == VCERT_OK) {
        // Success is noted as well, with an empty text, so that the noted result belongs to the
        // latest checked call and not to an earlier failure.
        NoteProviderResult(ResultCode, QString());
        return;
    }
    VcertTrace(VcertTraceLevel, QStringLiteral("После if ResultCode <> VCERT_OK"));
    VcertTrace(VcertTraceLevel, QStringLiteral("Перед  VCERT_GetErrorText(ResultCode = %d)"), {ResultCode});
    const TRovuriroCryptoProvider* cp = FApi->Default();
    // The text comes from the default session's library. Without a session the code itself is
    // shown in hexadecimal, padded to two digits: 10 gives 0x0A, 500 gives 0x1F4.
    const QString text = cp != nullptr ? cp->Api().VCERT_GetErrorText(ResultCode)
                                       : QStringLiteral("(не удалось получить значение по коду ошибки 0x") +
                                             QString::number(ResultCode, 16).toUpper().rightJustified(2, QLatin1Char('0')) +
                                             QStringLiteral(")");
    // Noted before the throw, so the code and text are on record even when a caller swallows the
    // exception. The noted text is the bare one, without the function's name.
    NoteProviderResult(ResultCode, text);
    const QString message = FunctionName.isEmpty()
                                ? text
                                : QStringLiteral("Ошибка при вызове функции ") + FunctionName + QStringLiteral("\r") +
                                      QStringLiteral("Системное сообщение об ошибке\r") + text;
    VcertTrace(VcertTraceLevel, QStringLiteral("Перед raise E"));
    // The exception keeps the provider's code beside the message, so callers can branch on it
    // without parsing text.
    throw EVCertError(message, ResultCode);
}

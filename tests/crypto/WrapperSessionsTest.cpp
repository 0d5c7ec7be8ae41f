// Crypto sessions of the wrapper: local ones from crypto profiles, one on the
// crypto servers, and the rules of their state.
#include "WrapperTestSupport.h"

#include "core/data/DataSet.h"
#include "core/text/MiscUtil.h"
#include "crypto/VcertWrapper.h"
#include "documents/ports/ChooseOneOf.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QString kProfiles = QStringLiteral("\\Software\\Rovuriro\\xpki\\Profiles\\");

// The EVCertError the call raises (empty message and code 0 when none).
struct VCertFailure {
    bool raised = false;
    QString message;
    quint32 code = 0;
    bool neverMind = false;
};

template <class F>
VCertFailure VCertErrorOf(F&& call)
{
    try {
        call();
    } catch (const EVCertError& e) {
        return VCertFailure{true, e.message(), e.ErrorCode(), e.NeverMind()};
    }
    return VCertFailure{};
}

using WrapperSessions = WrapperFixture;

struct StoreCase {
    const char* name;
    bool pseFolder, pseFile, storeFolder, storeFile;
    const char* expected; // %1: the folder or file named
};

class WrapperStoreMessages : public WrapperFixture, public ::testing::WithParamInterface<StoreCase>
{
};

TEST_P(WrapperStoreMessages, NameWhatIsMissingWithoutTheStorePrefix)
{
    const StoreCase& c = GetParam();
    const QString pse = dir.file(QStringLiteral("own.pse")), store = dir.file(QStringLiteral("local.pem"));
    pki.makePse(pse, {QStringLiteral("p2001")});
    pki.makeFullStore(store);
    const QString pseFolder = c.pseFolder ? dir.path() : dir.file(QStringLiteral("нет"));
    const QString storeFolder = c.storeFolder ? dir.path() : dir.file(QStringLiteral("нет"));
    const QString psePath = pseFolder + (c.pseFile ? QStringLiteral("/own.pse") : QStringLiteral("/other.pse"));
    const QString storePath = storeFolder + (c.storeFile ? QStringLiteral("/local.pem") : QStringLiteral("/other.pem"));
    SetRegistryValue(kProfiles, QStringLiteral("count"), 1);
    SetRegistryValue(kProfiles + QStringLiteral("0"), QStringLiteral("ProfileName"), QStringLiteral("p"));
    SetRegistryValue(kProfiles + QStringLiteral("0"), QStringLiteral("store_0"), QStringLiteral("PSE://signed/") + psePath);
    SetRegistryValue(kProfiles + QStringLiteral("0"), QStringLiteral("store_1"), QStringLiteral("File://") + storePath);

    TVcertWrapper wrapper;
    const VCertFailure failure = VCertErrorOf([&] { wrapper.InitializeWithProfile(QStringLiteral("p"), false); });
    const QString named = !c.pseFolder ? pseFolder : !c.pseFile ? psePath : !c.storeFolder ? storeFolder : storePath;
    EXPECT_EQ(failure.message, QString::fromUtf8(c.expected).arg(named));
    EXPECT_TRUE(failure.neverMind);
    EXPECT_EQ(failure.code, 0u);
    EXPECT_FALSE(wrapper.Initialized());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapperStoreMessages,
    ::testing::Values(
        StoreCase{"PersonalFolder", false, false, true, true,
                  "Папка \"%1\",\rуказанная в настройке пути к \"Персональному Справочнику Пользователя\" (ПСП),\r"
                  "не существует.\rПроверьте правильность настроек."},
        StoreCase{"PersonalFile", true, false, true, true,
                  "Файл с \"Персональным Справочником Пользователя\" (ПСП),\rуказанный в настройках (\"%1\"),\r"
                  "не найден.\rПроверьте правильность настроек."},
        StoreCase{"LocalFolder", true, true, false, false,
                  "Папка \"%1\",\rуказанная в настройке пути к \"Локальному Справочнику Пользователя\" (ЛСП),\r"
                  "не существует.\rПроверьте правильность настроек."},
        StoreCase{"LocalFile", true, true, true, false,
                  "Файл с \"Локальным Справочником Пользователя\" (ЛСП),\rуказанный в настройках (\"%1\"),\r"
                  "не найден.\rПроверьте правильность настроек."}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

TEST_F(WrapperSessions, StoreRefusedAlthoughItIsThereGivesTheProvidersWords)
{
    FakeProvider fake;
    fake.setResult("VCERT_InitializeEx", VCERT_E_PSE_NOT_FOUND);
    TVcertWrapper wrapper;
    wrapper.SetPkiType(pkiRovuriro);
    wrapper.SetProviderLibraryFile(QStringLiteral(FAKE_PROVIDER_PATH));
    wrapper.SetPSEPath(QStringLiteral("pse://signed/") + dir.write(QStringLiteral("own.pse"), "x"));
    wrapper.SetLocalStorePath(QStringLiteral("file://") + dir.write(QStringLiteral("local.pem"), "x"));
    const VCertFailure failure = VCertErrorOf([&] { wrapper.Initialize(); });
    EXPECT_EQ(failure.message, QStringLiteral("fake error E070002D"));
    EXPECT_TRUE(failure.neverMind);
}

TEST_F(WrapperSessions, ProfileChoice)
{
    TFakeChooseOneOf chooser(1);
    ScopedChooseOneOf installed(chooser);
    {
        TVcertWrapper wrapper;
        const VCertFailure none = VCertErrorOf([&] { wrapper.InitializeWithProfile(QString(), true); });
        EXPECT_TRUE(none.message.startsWith(QStringLiteral("Нет ни одного профиля\rКриптопрофиль записывается")));
        EXPECT_TRUE(none.message.contains(QStringLiteral("talvpki profile")));
    }
    AddProfile(QStringLiteral("rovuriro"), QStringLiteral("Основной"), {QStringLiteral("p2001")});
    {
        // One profile is taken without asking.
        TVcertWrapper wrapper;
        EXPECT_EQ(wrapper.InitializeWithProfile(QStringLiteral("Другой"), true), QStringLiteral("Основной"));
        EXPECT_EQ(chooser.Calls, 0);
        EXPECT_EQ(wrapper.ContextCount(), 1);
        EXPECT_EQ(wrapper.PkiType(), pkiRovuriro);
        EXPECT_EQ(wrapper.PSEPath(), QStringLiteral("pse://signed/") + dir.file(QStringLiteral("Основной.pse")));
        EXPECT_EQ(wrapper.OwnSubject(), SubjectOf(QStringLiteral("p2001")));
    }
    QDir().mkpath(dir.file(QStringLiteral("second")));
    AddProfile(QStringLiteral("rovuriro"), QStringLiteral("second/Второй"), {QStringLiteral("second")});
    {
        // Several: the user chooses; the last used one (the one added last) is preselected.
        TVcertWrapper wrapper;
        EXPECT_EQ(wrapper.InitializeWithProfile(QString(), true), QStringLiteral("second/Второй"));
        EXPECT_EQ(chooser.Calls, 1);
        EXPECT_EQ(chooser.LastVariants, QStringList({QStringLiteral("Основной"), QStringLiteral("second/Второй")}));
        EXPECT_EQ(chooser.LastHints, QStringList({dir.path() + QLatin1Char('/'), dir.file(QStringLiteral("second/"))}));
        EXPECT_EQ(chooser.LastCaption, QStringLiteral("Выберите криптографический профиль"));
        EXPECT_EQ(chooser.LastPrompt, QStringLiteral("Имя профиля"));
        EXPECT_EQ(chooser.LastItemIndex, 1);
        EXPECT_EQ(chooser.LastComboStyle, TComboStyle::csDropDownList);
        EXPECT_FALSE(chooser.LastAsListBox);
        EXPECT_EQ(wrapper.OwnSubject(), SubjectOf(QStringLiteral("second")));
        // A name given is preselected; cancelling aborts silently and opens nothing more.
        chooser.Answer = -1;
        EXPECT_THROW(wrapper.InitializeWithProfile(QStringLiteral("Основной"), true), EAbort);
        EXPECT_EQ(chooser.LastItemIndex, 0);
        EXPECT_EQ(wrapper.ContextCount(), 1);
    }
}

TEST_F(WrapperSessions, TwoSessionsAndTheIndexRules)
{
    AddProfile(QStringLiteral("rovuriro"), QStringLiteral("2001"), {QStringLiteral("p2001")});
    AddProfile(QStringLiteral("rovuriro"), QStringLiteral("2012"), {QStringLiteral("p2012")});
    TVcertWrapper wrapper;
    wrapper.InitializeWithProfile(QStringLiteral("2012"), false);
    wrapper.InitializeWithProfile(QStringLiteral("2001"), false);
    ASSERT_EQ(wrapper.ContextCount(), 2);
    // The "2001" session becomes the default.
    EXPECT_EQ(wrapper.ActiveContextNum(), 1);
    EXPECT_EQ(wrapper.OwnCertGost(), QStringLiteral("GOST R 34.10-2001"));
    wrapper.SetActiveContextNum(0);
    EXPECT_EQ(wrapper.OwnCertGost(), QStringLiteral("GOST R 34.10-2012"));
    EXPECT_EQ(wrapper.SessionCertificate(1)->Algorithm(), QStringLiteral("GOST R 34.10-2001"));

    EXPECT_EQ(VCertErrorOf([&] { wrapper.SetActiveContextNum(2); }).message,
              QStringLiteral("Попытка обращения к неправильному элементу массива в функции "
                             "TVcertWrapper.SetActiveContextNum[2]. Размерность массива [0..1]"));
    EXPECT_EQ(VCertErrorOf([&] { wrapper.Done(-2); }).message,
              QStringLiteral("Попытка обращения к неправильному элементу массива в функции "
                             "TVcertWrapper.DoneContext[-2]. Размерность массива [0..1]"));
    EXPECT_EQ(VCertErrorOf([&] { wrapper.SetAllowedPkitypes({pkiRovuriro}); }).message,
              QStringLiteral("Set TVcertWrapper.AllowedPkitypes prior to initialize TVcertWrapper!"));
    wrapper.Done(0);
    EXPECT_EQ(wrapper.ContextCount(), 1);
    EXPECT_EQ(wrapper.OwnCertGost(), QStringLiteral("GOST R 34.10-2001"));
    wrapper.Done();
    EXPECT_FALSE(wrapper.Initialized());
    wrapper.Done();
    wrapper.SetAllowedPkitypes({pkiRovuriro});
    EXPECT_EQ(wrapper.AllowedPkitypes(), TpkiTypes({pkiRovuriro}));
}

TEST(WrapperState, SettingsRules)
{
    SettingsSandbox sandbox;
    TVcertWrapper wrapper;
    EXPECT_EQ(wrapper.PkiType(), pkiLegacy);
    EXPECT_EQ(wrapper.InitializationFlags(), 2u);
    EXPECT_TRUE(wrapper.UseLdapDicts());
    EXPECT_FALSE(wrapper.UpdateCrlOnInit());
    EXPECT_FALSE(wrapper.UseCachedCerts());
    wrapper.SetUseServer(false);
    EXPECT_EQ(wrapper.InitializationFlags(), 2u);
    wrapper.SetUseServer(true);
    EXPECT_EQ(wrapper.InitializationFlags(), 0u);
    wrapper.SetLocalStorePath(QStringLiteral("file:///Keys/Local.pem"));
    wrapper.SetLocalStorePath(QStringLiteral("FILE:///keys/local.PEM"));
    EXPECT_EQ(wrapper.LocalStorePath(), QStringLiteral("file:///Keys/Local.pem"));
    wrapper.SetLocalStorePath(QStringLiteral("file:///keys/other.pem"));
    EXPECT_EQ(wrapper.LocalStorePath(), QStringLiteral("file:///keys/other.pem"));
}

TEST(WrapperCheckVCert, TextsWithAndWithoutASession)
{
    SettingsSandbox sandbox;
    TVcertWrapper wrapper;
    TraceRecorder trace;
    const VCertFailure bare = VCertErrorOf([&] { wrapper.CheckVCert(VCERT_E_CERT_NOT_FOUND); });
    EXPECT_EQ(bare.message, QStringLiteral("(не удалось получить значение по коду ошибки 0xE0700046)"));
    EXPECT_EQ(bare.code, quint32(VCERT_E_CERT_NOT_FOUND));
    EXPECT_EQ(trace.texts(), QStringList({QStringLiteral("После if ResultCode <> VCERT_OK"),
                                          QStringLiteral("Перед  VCERT_GetErrorText(ResultCode = 3765436486)"),
                                          QStringLiteral("Перед raise E")}));
    for (const TraceRecorder::Line& line : trace.lines()) {
        EXPECT_EQ(line.category, QStringLiteral("VCERT"));
        EXPECT_EQ(line.level, 5);
    }
    EXPECT_EQ(VCertErrorOf([&] { wrapper.CheckVCert(0xA, QStringLiteral("Функция")); }).message,
              QStringLiteral("Ошибка при вызове функции Функция\rСистемное сообщение об ошибке\r"
                             "(не удалось получить значение по коду ошибки 0x0A)"));
    EXPECT_FALSE(VCertErrorOf([&] { wrapper.CheckVCert(0); }).raised);

    FakeProvider fake;
    OpenFakeSession(wrapper);
    EXPECT_EQ(VCertErrorOf([&] { wrapper.CheckVCert(VCERT_E_CERT_NOT_FOUND, QStringLiteral("F")); }).message,
              QStringLiteral("Ошибка при вызове функции F\rСистемное сообщение об ошибке\rfake error E0700046"));
}

class WrapperCryptoServer : public WrapperFixture
{
protected:
    void SetUp() override
    {
        pki.makeServer(kServer, dir.file(QStringLiteral("server")), {QStringLiteral("p2001"), QStringLiteral("p2012")},
                       QStringLiteral("пароль"));
        params.SetServerAddress(QStringLiteral("10.9.9.9[1],") + kServer);
        params.SetCryptoAPIType(pkiRovuriro);
        params.SetPassword(QStringLiteral("пароль"));
    }

    const QString kServer = QStringLiteral("10.0.0.7[4400]");
    TCryptoServerParams params;
    TVcertWrapper wrapper;
};

TEST_F(WrapperCryptoServer, FindsItsOwnCertificateBySubjectAndIsAuthorised)
{
    params.SetOwnSubject(SubjectOf(QStringLiteral("p2012")).toUpper());
    TraceRecorder trace;
    wrapper.InitializeRemote(&params);
    ASSERT_TRUE(wrapper.Initialized());
    EXPECT_TRUE(wrapper.UseServer());
    EXPECT_EQ(wrapper.OwnSubject(), SubjectOf(QStringLiteral("p2012")));
    EXPECT_EQ(wrapper.CryptoParams().Password(), QString());
    EXPECT_TRUE(trace.texts().contains(QStringLiteral("Источник настроек криптографии - Вручную")));
    QStringList authorised;
    for (const TraceRecorder::Line& line : trace.lines())
        if (line.level == 1)
            authorised << line.text;
    EXPECT_EQ(authorised, QStringList({QStringLiteral("FindMyCert: перед VCERT_Authorize(CRSRV_FUNC_ENCRYPT)"),
                                       QStringLiteral("FindMyCert: VCERT_Authorize(CRSRV_FUNC_ENCRYPT) = 0"),
                                       QStringLiteral("FindMyCert: VCERT_Authorize(CRSRV_FUNC_DECRYPT) = 0"),
                                       QStringLiteral("FindMyCert: VCERT_Authorize(CRSRV_FUNC_SIGN) = 0")}));
    // Authorised for signing: the session signs.
    const QString data = dir.write(QStringLiteral("order.xml"), "<order/>");
    wrapper.SignFile(data);
    EXPECT_EQ(wrapper.CheckFileSign(data), 1);
    EXPECT_EQ(wrapper.LastVerifyResult(0)->Status(), 0u);
}

TEST_F(WrapperCryptoServer, FindsItsOwnCertificateByAlias)
{
    params.SetSessionIdentType(cssitAlias);
    params.SetAlias(QStringLiteral("p2012"));
    params.SetOwnSubject(QStringLiteral("CN=не тот"));
    wrapper.InitializeRemote(&params);
    EXPECT_EQ(wrapper.OwnCertGost(), QStringLiteral("GOST R 34.10-2012"));
}

TEST_F(WrapperCryptoServer, WithoutItsOwnCertificateNoSessionStays)
{
    params.SetOwnSubject(QStringLiteral("CN=Никто"));
    EXPECT_EQ(VCertErrorOf([&] { wrapper.InitializeRemote(&params); }).message,
              QStringLiteral("Не найден «собственный» сертификат. Subject = «CN=Никто»"));
    EXPECT_FALSE(wrapper.Initialized());
    EXPECT_EQ(wrapper.CryptoParams().Password(), QString());

    // Two certificates of one alias name no own certificate.
    const QString other = dir.file(QStringLiteral("server2"));
    QDir().mkpath(other);
    const QString pse = other + QStringLiteral("/personal.pse");
    for (const char* key : {"p2001", "p2012"})
        TestPki::runStoreProgram({QStringLiteral("pse"), pse, QStringLiteral("--cert"), pki.cert(QString::fromLatin1(key)),
                                  QStringLiteral("--key"), pki.key(QString::fromLatin1(key)), QStringLiteral("--alias"),
                                  QStringLiteral("общий")});
    pki.makeFullStore(other + QStringLiteral("/local.pem"));
    TestPki::runStoreProgram({QStringLiteral("server"), QStringLiteral("10.0.0.8[4400]"), QStringLiteral("--folder"), other,
                              QStringLiteral("--password"), QStringLiteral("пароль")});
    params.SetServerAddress(QStringLiteral("10.0.0.8[4400]"));
    params.SetSessionIdentType(cssitAlias);
    params.SetAlias(QStringLiteral("общий"));
    TraceRecorder trace;
    EXPECT_EQ(VCertErrorOf([&] { wrapper.InitializeRemote(&params); }).message,
              QStringLiteral("Не найден «собственный» сертификат. Alias = «общий»"));
    EXPECT_EQ(trace.texts().filter(QStringLiteral("FindMyCert: Alias = общий")).size(), 2);
    EXPECT_FALSE(wrapper.Initialized());
}

TEST_F(WrapperCryptoServer, PasswordIsClearedAlsoWhenAuthorisationFails)
{
    params.SetOwnSubject(SubjectOf(QStringLiteral("p2001")));
    params.SetPassword(QStringLiteral("не тот"));
    const VCertFailure failure = VCertErrorOf([&] { wrapper.InitializeRemote(&params); });
    EXPECT_EQ(failure.code, quint32(VCERT_E_WRONG_PASSWORD));
    EXPECT_EQ(wrapper.CryptoParams().Password(), QString());
    EXPECT_FALSE(wrapper.Initialized());
}

TEST_F(WrapperCryptoServer, SettingsAreReadFromTheStoreWhenNoneAreGiven)
{
    const QString key = DefaultCryptoServerParamsKey;
    SetRegistryValue(key, QStringLiteral("BRASK_CS_IP_AND_PORT"), kServer);
    SetRegistryValue(key, QStringLiteral("OWN_SUBJECT"), SubjectOf(QStringLiteral("p2001")));
    SetRegistryValue(key, QStringLiteral("CR_SRV_PASSWORD"), ShiftStr(QStringLiteral("пароль"), CryptoServerPasswordShift));
    SetRegistryValue(key, QStringLiteral("CRYPTO_API_TYPE"), 1);
    TraceRecorder trace;
    wrapper.InitializeRemote(nullptr);
    EXPECT_TRUE(trace.texts().contains(QStringLiteral("Источник настроек криптографии - Реестр: ") + key));
    EXPECT_EQ(wrapper.OwnCertGost(), QStringLiteral("GOST R 34.10-2001"));
    // An open session is kept.
    wrapper.InitializeRemote(&params);
    EXPECT_EQ(wrapper.ContextCount(), 1);
}

} // namespace

// The crypto facade's sessions: the two-session and one-owner rules, the
// settings read at each initialisation, the crypto server, the LDAP check and
// the checks before exchange.
#include "FacadeTestSupport.h"

#include "ErrorOf.h"
#include "core/data/DBLib.h"
#include "core/startup/Login.h"
#include "crypto/VcertWrapper.h"
#include "documents/ports/ChooseOneOf.h"

#include <QDir>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace {

// Each test writes key profiles, settings and database rows first and then calls Initialize, which
// reads them; what is compared afterwards are the open sessions, the message texts, the stored
// settings and the windows asked for. A second argument of true asks Initialize for one more
// session beside those already open. The profile choice is answered by index through a
// TFakeChooseOneOf, which is in force while its ScopedChooseOneOf lives. Later fixtures run tables
// of key orders, LDAP states and own key rows, and judge InitializeFull by the text of its
// exception.
const QString kTwoSessions = QStringLiteral(
    "Невозможно активировать СКП более двух криптосессий. Для обновления перечня криптосессий используйте пункт меню "
    "\"Крипто/Криптосессии\".");
const QString kOtherOwner = QStringLiteral(
    "Невозможно инициализировать СКП криптосессии владельца, отличного от владельца СКП уже запущенной криптосессии.");
// Expected in two places: as the warning shown after a cancelled profile choice, and as the text
// of the EAbort raised by operations called for the program.
const QString kNotInitialized = QStringLiteral("Криптобиблиотека не проинициализирована");

class CryptoFacadeSessions : public CryptoFacadeTest
{
protected:
    // Opens the first profile's session, then the second's as one more. The
    // provider holds one session per kind and algorithm: a second key of the
    // same algorithm comes through the older kind.
    void OpenTwo(const QStringList& first, const QStringList& second, const QString& firstKind = QStringLiteral("rovuriro"))
    {
        // The order of these two lines fixes the indexes the choosers below answer with: this
        // profile is 0, the one made by UseProfile is 1.
        AddCryptoProfile(keys, firstKind, QStringLiteral("first"), first);
        UseProfile(QStringLiteral("second"), second);
        TFakeChooseOneOf chooseFirst(0);
        {
            // The inner block takes the first fake out again before the second is installed, so
            // that each Initialize meets its own answer.
            ScopedChooseOneOf installed(chooseFirst);
            Facade().Initialize(true, false);
        }
        TFakeChooseOneOf chooseSecond(1);
        ScopedChooseOneOf installed(chooseSecond);
        Facade().Initialize(true, true);
    }
    TVcertWrapper& Wrapper() { return Facade().VcertWrapper(); }
};

TEST_F(CryptoFacadeSessions, TwoSessionsOpenLeaveAReloadAtTheTwoSessionsMessage)
{
    // The keys differ in algorithm, so the provider can hold both in the same kind and the limit
    // of two is really reached.
    OpenTwo({QStringLiteral("p2001")}, {QStringLiteral("p2012")});
    ASSERT_EQ(Wrapper().ContextCount(), 2);
    // The address is kept to tell a session left alone from one closed and opened anew: a reopened
    // session could have the same key and still be another object.
    const TRovuriroCryptoProvider* session0 = Wrapper().Api().GetCP(0);
    const int active = Wrapper().ActiveContextNum();
    TFakeChooseOneOf chooser(0);
    ScopedChooseOneOf installed(chooser);

    Facade().Initialize(true, true);

    EXPECT_EQ(Texts(TMessageKind::Info), QStringList{kTwoSessions});
    // No choice was offered, so the limit is applied before the user is asked for a profile.
    EXPECT_EQ(chooser.Calls, 0);
    EXPECT_EQ(Wrapper().ContextCount(), 2);
    EXPECT_EQ(Wrapper().Api().GetCP(0), session0);
    EXPECT_EQ(Wrapper().ActiveContextNum(), active);
}

const QString kLegacyReminder = QStringLiteral(
    "Напоминаем вам, что для обеспечения корректной работы ПО Талв с СКЗИ нового формата, необходимо выполнить "
    "обновление ПК «Справочник сертификатов» и КБ «Rovuriro CSP» до актуальных версий, выложенных на сайте ОАО "
    "«БРАСК»");

TEST_F(CryptoFacadeSessions, TheSameKeyAgainTakesTheOlderSessionsPlace)
{
    // The legacy kind lets the provider hold this key beside the same key of the newer kind for a
    // moment, so it is the facade that has to drop the older session.
    AddCryptoProfile(keys, QStringLiteral("legacy"), QStringLiteral("first"), {QStringLiteral("p2001")});
    UseProfile(QStringLiteral("again"), {QStringLiteral("p2001")});
    TFakeChooseOneOf chooseFirst(0);
    {
        ScopedChooseOneOf installed(chooseFirst);
        Facade().Initialize(true, false);
    }
    // Checked beforehand, because the change of kind further down is what proves that session 0
    // was replaced and not merely kept.
    ASSERT_EQ(Wrapper().Api().GetCP(0)->PkiType(), pkiLegacy);
    TFakeChooseOneOf chooseAgain(1);
    ScopedChooseOneOf installed(chooseAgain);

    Facade().Initialize(true, true);

    // One session of the newer kind means both halves happened: the newcomer was opened and the
    // older one closed.
    ASSERT_EQ(Wrapper().ContextCount(), 1);
    EXPECT_EQ(Wrapper().Api().GetCP(0)->PkiType(), pkiRovuriro);
    // The reminder of the older kind's first session, and nothing more.
    EXPECT_EQ(Texts(), QStringList{kLegacyReminder});
}

TEST_F(CryptoFacadeSessions, AnotherOwnersKeyIsClosedAgainWithItsMessage)
{
    // With the first key in the legacy kind the two sessions differ in kind, so the provider's
    // limit per kind and algorithm cannot be what closes the second; its owner is.
    OpenTwo({QStringLiteral("p2001")}, {QStringLiteral("second")}, QStringLiteral("legacy"));

    ASSERT_EQ(Wrapper().ContextCount(), 1);
    EXPECT_EQ(Wrapper().Api().GetCP(0)->PkiType(), pkiLegacy);
    // The refused key must not become the signing key: the current subject is still that of the
    // session opened first.
    EXPECT_EQ(Facade().CurrentSignID(), Subject(QStringLiteral("p2001")));
    EXPECT_EQ(Texts(TMessageKind::Info), (QStringList{kLegacyReminder, kOtherOwner}));
}

// One order of opening the same owner's two keys, with the index expected to be active. It follows
// the 2001 key: opened first it is session 0, opened second it is session 1.
struct AlgorithmOrder {
    const char* name;
    const char* first;
    const char* second;
    int active;
};

class CryptoFacadeAlgorithms : public CryptoFacadeSessions, public ::testing::WithParamInterface<AlgorithmOrder>
{
};

TEST_P(CryptoFacadeAlgorithms, TheOwnersSecondKeyStaysAndThe2001SessionIsActive)
{
    const AlgorithmOrder& c = GetParam();
    OpenTwo({QString::fromLatin1(c.first)}, {QString::fromLatin1(c.second)});

    ASSERT_EQ(Wrapper().ContextCount(), 2);
    EXPECT_EQ(Wrapper().ActiveContextNum(), c.active);
    // The index alone would not show which certificate is used, so the algorithm of the active one
    // is checked as well.
    EXPECT_TRUE(Wrapper().MyCert()->Algorithm().contains(QLatin1String("2001")));
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QLatin1Char('|')).toStdString();
}

// The name of each case becomes the end of the test's name, which is why it holds letters and
// digits without spaces.
INSTANTIATE_TEST_SUITE_P(BothOrders, CryptoFacadeAlgorithms,
                         ::testing::Values(AlgorithmOrder{"First2001", "p2001", "p2012", 0},
                                           AlgorithmOrder{"First2012", "p2012", "p2001", 1}),
                         [](const ::testing::TestParamInfo<AlgorithmOrder>& info) { return std::string(info.param.name); });

TEST_F(CryptoFacadeSessions, SettingsOfTheControlTableHoldForTheRunOnly)
{
    UseProfile(QStringLiteral("own"), {QStringLiteral("p2001")});
    // The mode is given in words here. Initialize turns it into umOnInit and keeps it as "1" in
    // crl_update, the form the other tests write directly.
    SetCrlMode(QStringLiteral("каждый раз"));

    Facade().Initialize(true, false);

    EXPECT_EQ(Facade().CrlUpdateMode(), umOnInit);
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("crl_update")), QStringLiteral("1"));
    // The value came from the control table, so it must not be written to the stored settings: a
    // later run has to read the table again.
    EXPECT_FALSE(ParamStore()->IsPersistent(QStringLiteral("crl_update")));
    // A control row missing is made with its default and description.
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("use_ldap")), QStringLiteral("yes"));
    EXPECT_FALSE(ParamStore()->IsPersistent(QStringLiteral("use_ldap")));
    // Value and description are joined into one text by the query, so a single comparison covers
    // both columns of the row that Initialize added.
    EXPECT_EQ(Column(QStringLiteral("select varvalue || ' ' || description from control where systemid = 'SYS' and "
                                    "varname = 'USE_LDAP_IN_CE'")),
              QStringLiteral("yes Исп.сетевые справочники при шифровании в закр.конв."));
    // The profile used is remembered by name, although no choice was offered with a single profile
    // present.
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("LastProfile")), QStringLiteral("own"));
}

TEST_F(CryptoFacadeSessions, CancelledProfileChoiceClosesEverySession)
{
    UseProfile(QStringLiteral("first"), {QStringLiteral("p2001")});
    UseProfile(QStringLiteral("second"), {QStringLiteral("p2012")});
    int attempts = 0;
    // Counts how often the callback runs, including for an attempt that ends without a session.
    Facade().SetOnInitialized([&](TCryptoManager&) { ++attempts; });
    TFakeChooseOneOf chooseFirst(0);
    {
        ScopedChooseOneOf installed(chooseFirst);
        Facade().Initialize(true, false);
    }
    ASSERT_TRUE(Facade().Initialized());
    // The index -1 is the fake's way of cancelling the choice.
    TFakeChooseOneOf cancel(-1);
    ScopedChooseOneOf installed(cancel);

    // One session is open at this point and the call asks for one more. Cancelling gives up the
    // open one too, so Initialized() is false afterwards, not merely unchanged.
    EXPECT_THROW(Facade().Initialize(true, true), EAbort);

    EXPECT_FALSE(Facade().Initialized());
    EXPECT_EQ(Texts(TMessageKind::Warning), QStringList{kNotInitialized});
    // One call for the initialisation that succeeded and one for the cancelled one: 1 + 1 = 2. The
    // callback is therefore no sign that a session exists.
    EXPECT_EQ(attempts, 2);
}

TEST_F(CryptoFacadeSessions, CryptoServerFailureWarnsAndLeavesNoSession)
{
    UseUnreachableCryptoServer();

    // A failed connection is reported by a warning and not by an exception, so a caller has to ask
    // Initialized() to learn the outcome.
    EXPECT_NO_THROW(Facade().Initialize(true, false));

    EXPECT_FALSE(Facade().Initialized());
    const QStringList warnings = Texts(TMessageKind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(
        QStringLiteral("Произошел сбой при подключении к криптосерверу\r\nСообщение об ошибке:\r\n")))
        << warnings[0].toStdString();
    EXPECT_GT(warnings[0].size(), 60);
    ASSERT_FALSE(progress.Events().empty());
    // The first event opens the progress window with the connection text, and the last one must
    // hide it again; otherwise it would stay on the screen after the failure.
    EXPECT_TRUE(progress.Events().front().shown);
    EXPECT_EQ(progress.Events().front().percent, 25);
    EXPECT_EQ(progress.Events().front().text, QStringLiteral("Соединяемся c криптосервером .."));
    EXPECT_FALSE(progress.Events().back().shown);
}

TEST_F(CryptoFacadeSessions, WithoutASessionWhatTheProgramAsksRaisesAndWhatTheUserAsksEnds)
{
    // No test step opens a session here. Each operation below tries to connect by itself, which is
    // what the count of warnings at the end relies on.
    UseUnreachableCryptoServer();
    const QString file = work.write(QStringLiteral("order.xml"), "<order/>");
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"SignFile", [&] { Facade().SignFile(file, false); }},
        {"EncryptFile", [&] { Facade().EncryptFile(file, false); }},
        {"DecryptFile", [&] { Facade().DecryptFile(file, false); }},
    };
    // Answers are prepared for the recipient and save windows, so that an operation which wrongly
    // went on would leave a recorded call or a file behind.
    windows.recipients = Subject(QStringLiteral("dep1"));
    windows.saveAnswer = work.file(QStringLiteral("plain.zip"));

    for (const auto& [name, call] : calls)
        EXPECT_EQ(ErrorOf<EAbort>(call), kNotInitialized) << name;

    // The source file is still the sole file in the folder: no signature, encrypted or decrypted
    // output was begun before the session was found missing.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), QStringList{QStringLiteral("order.xml")});
    EXPECT_EQ(windows.recipientCalls, 0);
    EXPECT_TRUE(windows.saveCalls.empty());
    // The user's command ends where the connection failed, without a window.
    EXPECT_NO_THROW(Facade().SignFile(file, true));
    EXPECT_TRUE(windows.openCalls.empty());
    // Every call tried the connection anew and warned once: three for the program and one for the
    // user make four. A failed attempt is not remembered.
    EXPECT_EQ(Texts(TMessageKind::Warning).size(), 4);
}

TEST_F(CryptoFacadeSessions, CryptoServerSessionLoadsNothingFromTheDatabase)
{
    const QString server = QStringLiteral("10.0.0.7[4400]");
    // The server gets the plain password, while the setting below holds it scrambled; the session
    // opens if Initialize turns the stored form back.
    pki.makeServer(server, keys.file(QStringLiteral("server")), {QStringLiteral("p2001")}, QStringLiteral("пароль"));
    ParamStore()->SetPBNB(QStringLiteral("KVB"), true);
    ParamStore()->SetPBNB(QStringLiteral("UseCryptoServKVB"), true);
    ParamStore()->SetPBNS(QStringLiteral("crsServerString"), server);
    ParamStore()->SetPBNS(QStringLiteral("crsOwnSubject"), Subject(QStringLiteral("p2001")));
    ParamStore()->SetPBNS(QStringLiteral("crsCrSrvPassword"), ScrambleStr(QStringLiteral("пароль")));
    ParamStore()->SetPBNI(QStringLiteral("crsPKIType"), pkiRovuriro);
    // A certificate the provider refuses would lose its row when loaded.
    AddCertificateRow(KVBPersonCode, Serial(QStringLiteral("expired")), Subject(QStringLiteral("expired")),
                      CertificateDer(QStringLiteral("expired")), QStringLiteral("now() - interval '1 day'"), true);
    SetCrlMode(QStringLiteral("0"));
    AddCrlRow(1, CrlDer(QStringLiteral("root2001")));

    Facade().Initialize(true, false);

    EXPECT_TRUE(Facade().Initialized());
    EXPECT_TRUE(Facade().VcertWrapper().UseServer());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QLatin1Char('|')).toStdString();
    // The row is still there, so the expired certificate was not offered to the provider. The log
    // is searched below for traces of loading certificates and revocation lists.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from certificates")).toInt(), 1);
    EXPECT_FALSE(LogText().contains(QStringLiteral("AddCertificate")));
    EXPECT_FALSE(LogText().contains(QStringLiteral("Количество СОС")));
}

// When the LDAP status window is asked: the directory configured, the
// revocation lists or the LDAP switch in use, and no answer from it.
struct LdapCase {
    const char* name;
    // Whether the directory is entered in the provider's registry store. The ldap_path setting is
    // filled in every case, so it is not enough by itself for the question to be asked.
    bool configured;
    const char* mode;
    const char* useLdap;
    // What the fake status window returns: IDOK goes on without the directory, IDCANCEL gives up
    // the initialisation. Cases that expect no window use IDCANCEL, so a window shown by mistake
    // would also make Initialize fail.
    int answer;
    bool asked;
    bool initialized;
};

class CryptoFacadeLdapCheck : public CryptoFacadeTest, public ::testing::WithParamInterface<LdapCase>
{
};

TEST_P(CryptoFacadeLdapCheck, AskedOnlyWhenTheUsedDirectoryDoesNotAnswer)
{
    const LdapCase& c = GetParam();
    // Port 1 of the local machine, where no directory is expected to listen, so the connection
    // fails without any outside host being involved.
    const QString directory = QStringLiteral("ldap://127.0.0.1:1/o=nobody");
    if (c.configured) {
        SetRegistryValue(QStringLiteral("\\Software\\Rovuriro\\xpki\\store"), QStringLiteral("count"), 0);
        SetRegistryValue(QStringLiteral("\\Software\\Rovuriro\\xpki\\store\\0"), QStringLiteral("name"), directory);
    }
    ParamStore()->SetPBNS(QStringLiteral("ldap_path"), directory);
    UseProfile(QStringLiteral("own"), {QStringLiteral("p2001")});
    SetCrlMode(QString::fromLatin1(c.mode));
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("USE_LDAP_IN_CE"), QString::fromLatin1(c.useLdap));
    windows.ldapAnswer = c.answer;

    if (c.initialized)
        EXPECT_NO_THROW(Facade().Initialize(true, false));
    else
        EXPECT_THROW(Facade().Initialize(true, false), EAbort);

    // When the window is asked it is asked once and gets the directory's address; otherwise the
    // list of calls is empty.
    EXPECT_EQ(windows.ldapCalls, c.asked ? QStringList{directory} : QStringList());
    EXPECT_EQ(Facade().Initialized(), c.initialized);
}

// The three configured cases separate the two reasons for using the directory. Mode "0" with "no"
// uses it for nothing, so nobody is asked; "0" with "yes" needs it for LDAP; "1" with "no" needs
// it for the revocation lists.
INSTANTIATE_TEST_SUITE_P(
    Cases, CryptoFacadeLdapCheck,
    ::testing::Values(LdapCase{"NotConfigured", false, "1", "yes", IDCANCEL, false, true},
                      LdapCase{"NeitherListsNorLdapInUse", true, "0", "no", IDCANCEL, false, true},
                      LdapCase{"LdapInUseAnsweredNo", true, "0", "yes", IDCANCEL, true, false},
                      LdapCase{"ListsInUseAnsweredYes", true, "1", "no", IDOK, true, true}),
    [](const ::testing::TestParamInfo<LdapCase>& info) { return std::string(info.param.name); });

// A plain TEST_F on a parameterised fixture: it runs once, and GetParam() must not be called in it
// because there is no parameter.
TEST_F(CryptoFacadeLdapCheck, NotAskedWhileTheDirectoryAnswers)
{
    ZELT_REQUIRE_LDAP_PEER(peer);
    // The directory entry is a real one that answers, in a subtree made for this test, so the
    // settings match the configured cases above and just the answer differs.
    const QString directory = peer->url(peer->makeSubtree(QStringLiteral("facade")));
    SetRegistryValue(QStringLiteral("\\Software\\Rovuriro\\xpki\\store"), QStringLiteral("count"), 0);
    SetRegistryValue(QStringLiteral("\\Software\\Rovuriro\\xpki\\store\\0"), QStringLiteral("name"), directory);
    ParamStore()->SetPBNS(QStringLiteral("ldap_path"), directory);
    UseProfile(QStringLiteral("own"), {QStringLiteral("p2001")});

    Facade().Initialize(true, false);

    EXPECT_TRUE(windows.ldapCalls.isEmpty());
    EXPECT_TRUE(Facade().Initialized());
}

class CryptoFacadeFull : public CryptoFacadeTest
{
protected:
    void SetUp() override
    {
        CryptoFacadeTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so without
        // this check the setup would go on with a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Names the participant whose sig_keys rows count as own keys; the tests add rows under
        // the same code.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("OWN000000001"));
        UseProfile(QStringLiteral("own"), {QStringLiteral("p2001")});
    }
    // The text of the ECryptoManagerException the call raises.
    template <class F>
    static QString FailureOf(F&& call)
    {
        return ErrorOf<ECryptoManagerException>(std::forward<F>(call));
    }
    // What ErrorOf gives for a call that raises nothing, so the tests can compare it with a
    // failure text.
    static QString None() { return QStringLiteral("(no error)"); }
};

TEST_F(CryptoFacadeFull, AWrongOwnKeyNamesTheCurrentAndTheAllowedKeys)
{
    // Neither row holds the subject of the open session, which makes the loaded key a wrong one.
    AddSigKey(QStringLiteral("OWN000000001"), QStringLiteral("CN=Другой 1"));
    AddSigKey(QStringLiteral("OWN000000001"), QStringLiteral("CN=Другой 2"));

    const QString failure = FailureOf([&] { Facade().InitializeFull(true); });

    // The expected list is read from the table, so it follows the order the rows come in.
    // Replacing commas is possible because these two names contain none: "CN=Другой 1,CN=Другой 2"
    // becomes two lines.
    const QString keysListed = Column(QStringLiteral("select key_id from sig_keys where person_code = 'OWN000000001'"))
                                   .replace(QLatin1Char(','), QStringLiteral("\r\n"));
    EXPECT_EQ(failure, QStringLiteral("В данный момент загружен неверный ключ ЭЦП (%1)\rдопустимыми ключами являются\r%2"
                                      "\r\rПопробуйте выгрузить и снова загрузить ключи ЭЦП.\rВыполнение криптофункций "
                                      "текущим ключом невозможно.")
                           .arg(Subject(QStringLiteral("p2001")), keysListed));
    // With false the same rows raise nothing: the argument decides whether a wrong key is an
    // error.
    EXPECT_EQ(FailureOf([&] { Facade().InitializeFull(false); }), None());
}

struct OwnKeyCase {
    const char* name;
    // Null means that no own row is added at all, while an empty text adds a row with the bare
    // subject.
    const char* suffix; // after the subject
    bool upper;
    bool accepted;
};

class CryptoFacadeOwnKeys : public CryptoFacadeFull, public ::testing::WithParamInterface<OwnKeyCase>
{
};

TEST_P(CryptoFacadeOwnKeys, AnOwnRowMustHoldTheSubjectAsItIsWritten)
{
    const OwnKeyCase& c = GetParam();
    const QString subject = Subject(QStringLiteral("p2001"));
    if (c.suffix != nullptr)
        AddSigKey(QStringLiteral("OWN000000001"),
                  (c.upper ? subject.toUpper() : subject) + QString::fromUtf8(c.suffix));

    const QString failure = FailureOf([&] { Facade().InitializeFull(true); });

    // Without own rows every key is accepted. A row of the subject followed by ", ключ 1" is
    // accepted too, so the subject need not be the whole row, but the subject in capitals is
    // refused.
    EXPECT_EQ(failure == None(), c.accepted) << failure.toStdString();
    // Whereas the own key is recognised whatever the case.
    EXPECT_TRUE(Facade().IsOwnKey(subject.toUpper()));
    // Ignoring case does not extend to spaces: one blank at the end makes it another key.
    EXPECT_FALSE(Facade().IsOwnKey(subject + QStringLiteral(" ")));
}

INSTANTIATE_TEST_SUITE_P(Cases, CryptoFacadeOwnKeys,
                         ::testing::Values(OwnKeyCase{"NoOwnRows", nullptr, false, true},
                                           OwnKeyCase{"SubjectWithTextAfterIt", ", ключ 1", false, true},
                                           OwnKeyCase{"SubjectInOtherCase", "", true, false}),
                         [](const ::testing::TestParamInfo<OwnKeyCase>& info) { return std::string(info.param.name); });

TEST_F(CryptoFacadeFull, ADepositoryKeyMissingFromTheStoreIsListed)
{
    // This key is in the store and the next one is not, so the message must name the second alone.
    AddSigKey(KVBPersonCode, Subject(QStringLiteral("dep1")));
    AddSigKey(KVBPersonCode, QStringLiteral("CN=Депозитарий, ключ 9"));

    const QString failure = FailureOf([&] { Facade().InitializeFull(true); });

    EXPECT_EQ(failure, QStringLiteral("В справочнике отсутствуют следующие ключи КВБ:\rCN=Депозитарий, ключ 9\r\rСледует "
                                      "либо добавить их в справочник,\rлибо скорректировать перечень ключей КВБ.\r"
                                      "Продолжение невозможно."));
    // Known as a depository key although InitializeFull has just raised, and in lower case too.
    EXPECT_TRUE(Facade().IsKVBKey(Subject(QStringLiteral("dep1")).toLower()));
    EXPECT_EQ(FailureOf([&] { Facade().InitializeFull(false); }), None());
}

// The same key that the store supplied in the test above is listed here, because without a session
// there is no store to find it in. InitializeFull goes on past the failed connection to this
// check.
TEST_F(CryptoFacadeFull, WithoutASessionEveryDepositoryKeyIsMissing)
{
    AddSigKey(KVBPersonCode, Subject(QStringLiteral("dep1")));
    UseUnreachableCryptoServer();

    const QString failure = FailureOf([&] { Facade().InitializeFull(true); });

    EXPECT_TRUE(failure.startsWith(QStringLiteral("В справочнике отсутствуют следующие ключи КВБ:\r") +
                                   Subject(QStringLiteral("dep1")) + QStringLiteral("\r\r")))
        << failure.toStdString();
}

TEST_F(CryptoFacadeSessions, EditParamsOpensTheCryptoPageAlone)
{
    windows.confirmProps = false;
    EXPECT_FALSE(Facade().EditParams());
    windows.confirmProps = true;
    EXPECT_TRUE(Facade().EditParams());
    // The arguments recorded are the same for both calls, so the user's answer changes the result
    // and not the page that is opened.
    EXPECT_EQ(windows.propsCalls, (QStringList{QStringLiteral("8 3 0"), QStringLiteral("8 3 0")}));
}

TEST_F(CryptoFacadeSessions, KeysAreChosenInTheCertificateWindowUnderItsCaption)
{
    windows.chosenKeys = QStringLiteral("CN=А\r\nCN=Б");
    QString own, custom, depository;

    // An empty caption is replaced by the facade's own, as the first recorded call shows, while a
    // given caption passes through unchanged. The two flags arrive in the order given: true, false
    // is recorded as "1 0".
    EXPECT_TRUE(Facade().SelectPersonKeys(QString(), own, true, false));
    EXPECT_TRUE(Facade().SelectPersonKeys(QStringLiteral("Ключи подписи"), custom, false, true));
    EXPECT_TRUE(Facade().SelectKVBKeys(depository));

    EXPECT_EQ(windows.certCalls, (QStringList{QStringLiteral("SelectCerts Укажите ВСЕ собственные ключи ЭЦП 1 0"),
                                              QStringLiteral("SelectCerts Ключи подписи 0 1"),
                                              QStringLiteral("SelectKVBCerts")}));
    EXPECT_EQ(own, windows.chosenKeys);
    EXPECT_EQ(depository, windows.chosenKeys);
    windows.confirmChoice = false;
    // A choice the user does not confirm is told by the result.
    EXPECT_FALSE(Facade().SelectKVBKeys(depository));
}

} // namespace

// The provider objects: the system's own errors, the container's rules, the
// certificate searches and lists, and the result codes they tolerate.
#include "CryptoTestSupport.h"

#include "crypto/RovuriroContainer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// These tests drive the provider objects over two back ends: a fake library whose result codes and
// statuses are set by hand and whose releases are counted, and real sessions opened on the test
// keys. Failures come back as values, since RovuriroErrorOf and RovuriroCodeOf run a lambda and
// hand over what it raised, with code 0 for success. The parameterised suites keep their cases in
// tables and put each row through one test body. In the tests on the fake, it is declared before
// the sessions and lists that use it, so it is destroyed after them.
struct OwnError {
    const char* name;
    quint32 code;
    const char* text;
    const char* source;
    // Runs the whole scenario, locals included, so a row's sessions are gone by the time the test
    // compares the error. The directory belongs to the test and outlives the call.
    std::function<void(const TempDir&)> raise;
};

// Each row does just enough to reach one error. The two rows with code 10 are told apart by text
// and source alone, so the test has to compare all three values.
const OwnError kOwnErrors[] = {
    {"CertificateWithoutIdentification", 1, "В сертификате не определен ни идентификатор ключа, ни издатель и серийный номер",
     "TRovuriroCertificate.Create",
     [](const TempDir&) {
         // Value initialisation leaves `fields` at 0, so the record claims neither a key
         // identifier nor an issuer with serial number.
         TCertificate record{};
         TRovuriroCertificate::CreateFromRecord(nullptr, &record);
     }},
    {"NoCryptoServerSession", 2, "Не выбрана сессия криптосервера", "TRovuriroCryptoProvider.SignFile",
     [](const TempDir& dir) {
         FakeProvider fake;
         auto cp = TRovuriroCryptoProvider::CreateRemote(pkiRovuriro, QStringLiteral("a[1]"), 0, 10,
                                                         QStringLiteral(FAKE_PROVIDER_PATH));
         // The session exists, but no session certificate has been set on it, so signing is
         // refused before the two files, which were never created, can matter.
         cp->SignFile(true, dir.file(QStringLiteral("a")), dir.file(QStringLiteral("b")), true, QString(), true, false);
     }},
    {"NoRecipients", 4, "Не заданы получатели зашифрованных данных", "TRovuriroCryptoProvider.PrepareEncrypt",
     [](const TempDir& dir) {
         FakeProvider fake;
         // An empty list, not a null pointer, is what has to be refused here.
         TRovuriroCertificates none;
         FakeProvider::openLocal()->EncryptFile(true, dir.file(QStringLiteral("a")), dir.file(QStringLiteral("b")), &none,
                                                false);
     }},
    {"TooManyCryptoServers", 5, "Число криптосерверов не может превышать 100", "TRovuriroCryptoProvider.CreateRemote",
     [](const TempDir&) {
         FakeProvider fake;
         QStringList servers;
         // Counts from 0 to 100, which gives 101 servers, one more than the limit allows.
         for (int i = 0; i < 101; ++i)
             servers << QStringLiteral("10.0.0.%1[1]").arg(i);
         TRovuriroCryptoProvider::CreateRemote(pkiRovuriro, servers, 0, 10, QStringLiteral(FAKE_PROVIDER_PATH));
     }},
    {"WrongSessionCertificate", 6, "Указан неверный сертификат сессии криптосервера",
     "TRovuriroCryptoProvider.SetSessionCertificate",
     [](const TempDir&) {
         FakeProvider fake;
         auto cp = TRovuriroCryptoProvider::CreateRemote(pkiRovuriro, QStringLiteral("a[1]"), 0, 10,
                                                         QStringLiteral(FAKE_PROVIDER_PATH));
         TCertificate record{};
         // Both flags are needed: they say which members of the record are filled in, and without
         // an identification the record would fail with code 1 in CreateFromRecord before
         // SetSessionCertificate was reached.
         record.fields = VCERT_FIELD_ISSUER | VCERT_FIELD_SERIAL;
         record.issuer = strdup("CN=CA");
         record.serialNumber = strdup("01");
         cp->SetSessionCertificate(TRovuriroCertificate::CreateFromRecord(nullptr, &record));
     }},
    {"OutputBlockTooSmall", 7,
     "Выходной блок памяти должен быть либо равен nil, либо указывать на выделенную программой область памяти размером "
     "больше входного блока",
     "TRovuriroCryptoProvider.VerifyMem",
     [](const TempDir&) {
         FakeProvider fake;
         // The output block of 10 bytes is not null and is smaller than the 100 bytes of input,
         // which breaks both alternatives the message allows. The size matters because the last
         // argument asks for the content to be written out; with false the block is input and may
         // be short.
         QByteArray signedData(100, 'x'), out(10, '\0');
         TMemBlk outBlk = Blk(out);
         std::unique_ptr<TRovuriroSignatures> signatures;
         FakeProvider::openLocal()->VerifyMem(signatures, Blk(signedData), &outBlk, true);
     }},
    {"ContainerIndexOutOfRange", 10, "Обращение к несуществующему профилю 4 контейнера, содержащего 2 профилей",
     "TRovuriroContainer.GetCP",
     [](const TempDir& dir) {
         // The two sessions must differ in algorithm, since a refused second one would also raise
         // code 10, only with another text. The message quotes the index as passed, 4, and the
         // real count, 2.
         TRovuriroContainer container;
         container.AddCryptoProvider(OpenLocal(dir, pkiRovuriro, {QStringLiteral("p2001")}));
         container.AddCryptoProvider(OpenLocal(dir, pkiRovuriro, {QStringLiteral("prsa")}));
         container.GetCP(4);
     }},
    {"EmptyContainer", 10, "Не загружено ни одного профиля Rovuriro", "TRovuriroContainer.Initialize",
     [](const TempDir&) { TRovuriroContainer().Initialize(); }},
};

// googletest finds this overload by argument-dependent lookup and prints the row's name in
// failures instead of a dump of its bytes.
void PrintTo(const OwnError& e, std::ostream* os) { *os << e.name; }

class SystemsOwnErrors : public ::testing::TestWithParam<OwnError>
{
};

TEST_P(SystemsOwnErrors, CarryTheirCodeTextAndSource)
{
    TempDir dir;
    const RaisedError e = RovuriroErrorOf([&] { GetParam().raise(dir); });
    EXPECT_EQ(e.code, GetParam().code);
    EXPECT_EQ(e.message, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(e.source, QString::fromUtf8(GetParam().source));
}

// The row name becomes the last part of the test name, so it must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Codes, SystemsOwnErrors, ::testing::ValuesIn(kOwnErrors),
                         [](const ::testing::TestParamInfo<OwnError>& info) { return std::string(info.param.name); });

class Container : public ::testing::Test
{
protected:
    TempDir dir;
};

TEST_F(Container, SecondSessionOfTheSameKindAndAlgorithmIsRefused)
{
    TRovuriroContainer container;
    container.AddCryptoProvider(OpenLocal(dir, pkiRovuriro, {QStringLiteral("p2001")}));
    // The key "second" has the same algorithm as "p2001", so kind and algorithm both match the
    // session already held. The quotes in the expected text are empty because the message gives an
    // empty profile name for this session.
    const RaisedError e = RovuriroErrorOf([&] { container.AddCryptoProvider(OpenLocal(dir, pkiRovuriro, {QStringLiteral("second")})); });
    EXPECT_EQ(e.code, 10u);
    EXPECT_EQ(e.message, QStringLiteral("Ошибка при загрузке профиля Rovuriro \"\": профиль с алгоритмом "
                                        "\"GOST R 34.10-2001\" уже загружен"));
    EXPECT_EQ(container.Count(), 1);
    // Another kind with the same algorithm is a session of its own.
    container.AddCryptoProvider(OpenLocal(dir, pkiLegacy, {QStringLiteral("second")}));
    EXPECT_EQ(container.Count(), 2);
}

TEST_F(Container, RefusedSessionIsClosed)
{
    FakeProvider fake;
    TRovuriroContainer container;
    container.AddCryptoProvider(FakeProvider::openLocal());
    EXPECT_EQ(RovuriroCodeOf([&] { container.AddCryptoProvider(FakeProvider::openLocal()); }), 10u);
    // The container owns a session from the moment it is passed in, even when it refuses it. One
    // closed context is the refused one; the accepted session is still open at this point.
    EXPECT_EQ(fake.closedContexts(), 1);
    EXPECT_EQ(container.Count(), 1);
}

TEST_F(Container, GostR3410_2001SessionBecomesTheDefault)
{
    TRovuriroContainer container;
    container.AddCryptoProvider(OpenLocal(dir, pkiRovuriro, {QStringLiteral("prsa")}));
    // The first session is the default whatever its algorithm. The 2012 session added next does
    // not displace it, but the 2001 session at index 2 does.
    EXPECT_EQ(container.Default(), container.GetCP(0));
    container.AddCryptoProvider(OpenLocal(dir, pkiRovuriro, {QStringLiteral("p2012")}));
    EXPECT_EQ(container.Default(), container.GetCP(0));
    container.AddCryptoProvider(OpenLocal(dir, pkiRovuriro, {QStringLiteral("p2001")}));
    EXPECT_EQ(container.Default(), container.GetCP(2));
    container.Initialize();
    // The context array is read after Initialize and follows the session order: three sessions
    // fill slots 0 to 2, and the slot behind them is null.
    EXPECT_EQ(container.Contexts()[2], container.GetCP(2)->Context());
    EXPECT_EQ(container.Contexts()[3], nullptr);

    // With the 2001 session gone, RSA is left at index 0 and the 2012 session at index 1. The
    // default moves to index 1, so it does not simply fall back to the first session.
    EXPECT_EQ(container.RemoveCryptoProvider(2), 2);
    EXPECT_EQ(container.Default(), container.GetCP(1));
}

TEST_F(Container, EncryptsForRecipientsAndDecryptsThroughItsSessions)
{
    TRovuriroContainer container;
    // The order matters for the results below: RSA takes slot 0 and the 2001 session slot 1, which
    // is also the default and so the one used to look up the recipients.
    container.AddCryptoProvider(OpenLocal(dir, pkiRovuriro, {QStringLiteral("prsa")}));
    container.AddCryptoProvider(OpenLocal(dir, pkiRovuriro, {QStringLiteral("p2001")}));
    container.Initialize();
    TRovuriroCertificates receivers;
    receivers.Add(PkiCertificate(*container.Default(), QStringLiteral("dep1")));
    receivers.Add(PkiCertificate(*container.Default(), QStringLiteral("p2001")));
    const QString data = dir.write(QStringLiteral("pkg.zip"), "package"), cry = dir.file(QStringLiteral("pkg.CRY")),
                  plain = dir.file(QStringLiteral("plain.zip"));
    // The return value is the number of the session that did the work, counted from 1, so 1 means
    // slot 0, the RSA session.
    EXPECT_EQ(container.EncryptFile(true, data, cry, &receivers), 1u);
    TRovuriroCertificatePtr sender;
    container.DecryptFile(cry, plain, &sender);
    EXPECT_EQ(ReadAll(plain), ReadAll(data));
    // ContextStatus counts from 0. Neither recipient can be opened by the RSA session in slot 0,
    // which leaves an error status there, while slot 1 holds the key for "p2001" and succeeds.
    EXPECT_NE(container.ContextStatus(0), 0u);
    EXPECT_EQ(container.ContextStatus(1), 0u);
    ASSERT_NE(sender, nullptr);
    // The first session encrypted, naming its own certificate as sender.
    EXPECT_EQ(sender->Algorithm(), QStringLiteral("RSA"));
}

struct ContainerResult {
    const char* name;
    quint32 result;
    // An initializer_list does not own its elements. The copies googletest makes of a row stay
    // valid because the table, and with it the backing arrays, has static storage; a row built
    // inside a function would dangle.
    std::initializer_list<uint32_t> statuses;
    quint32 raised; // 0: success
};

// The rule behind the rows: a result from 1 to 4 is a session number and means success, 0 means no
// session managed it and the first nonzero status is raised, and a larger value is itself the
// error. With result 0 and statuses {0, 0xE0700013} the leading 0 is skipped and 0xE0700013 is
// raised; 5 is the first value taken as a code.
const ContainerResult kContainerResults[] = {
    {"FirstSession", 1, {}, 0},
    {"FourthSession", 4, {0xE0700011, 0xE0700011, 0xE0700011}, 0},
    {"NoneWithFirstStatus", 0, {0xE0700011, 0xE0700013}, 0xE0700011},
    {"NoneWithALaterStatus", 0, {0, 0xE0700013}, 0xE0700013},
    {"ResultCodeAboveFour", 0xE0700014, {}, 0xE0700014},
    {"FiveIsACode", 5, {}, 5},
};

void PrintTo(const ContainerResult& c, std::ostream* os) { *os << c.name; }

class ContainerResults : public ::testing::TestWithParam<ContainerResult>
{
protected:
    void SetUp() override
    {
        // Results are set by the name of the library's entry point, and both entries get the same
        // one, so a single table covers encrypting and decrypting.
        fake.setResult("VCERT_ContainerEncryptFile", GetParam().result);
        fake.setResult("VCERT_ContainerDecryptFile", GetParam().result);
        fake.setStatuses(GetParam().statuses);
        container.AddCryptoProvider(FakeProvider::openLocal());
        container.Initialize();
        std::unique_ptr<TRovuriroCertificates> own;
        // Empty filters match whatever the fake offers. The third flag makes an empty result
        // raise, so set-up stops here rather than reading index 0 of an empty list.
        container.Default()->FindAllCertificates(own, {}, {}, false, false, true, false);
        // The list shares ownership of the certificate, which therefore survives `own` at the end
        // of this function.
        receivers.Add(own->SharedAt(0));
    }

    // Members are destroyed in reverse order, so the fake must stay first to outlive the
    // container's session and the certificate held in the list.
    FakeProvider fake;
    TRovuriroContainer container;
    TRovuriroCertificates receivers;
};

TEST_P(ContainerResults, EncryptAndDecryptFollowTheResultRule)
{
    // The container holds one session, yet the row with result 4 counts as success: the number is
    // judged by its range and not against Count.
    EXPECT_EQ(RovuriroCodeOf([&] { container.EncryptFile(true, QStringLiteral("in"), QStringLiteral("out"), &receivers); }),
              GetParam().raised);
    EXPECT_EQ(RovuriroCodeOf([&] { container.DecryptFile(QStringLiteral("in"), QStringLiteral("out")); }),
              GetParam().raised);
}

INSTANTIATE_TEST_SUITE_P(Results, ContainerResults, ::testing::ValuesIn(kContainerResults),
                         [](const ::testing::TestParamInfo<ContainerResult>& info) { return std::string(info.param.name); });

TEST(CertificateSearch, BySubjectDropsAnEndedPrivateKeyByKeyIdKeepsIt)
{
    TempDir dir;
    const TestPki& pki = TestPki::instance();
    // The private key of "expiredkey" has ended, and its certificate is put into the store so that
    // only the search rule can keep it out of a result.
    const QString store = pki.makeStore(dir.file(QStringLiteral("local.pem")),
                                        {QStringLiteral("root2001"), QStringLiteral("expiredkey")}, {QStringLiteral("root2001")});
    auto cp = OpenLocal(dir, pkiRovuriro, {QStringLiteral("p2001")}, store);
    const TRovuriroCertificatePtr expired = PkiCertificate(*cp, QStringLiteral("expiredkey"));
    std::unique_ptr<TRovuriroCertificates> found;
    // With the third flag false, finding nothing is an answer: the call returns 0 and still leaves
    // a list to ask for its count.
    EXPECT_EQ(cp->FindAllCertificates(found, {FIELD_SUBJECT}, {expired->Subject()}, false, false, false, false), 0);
    EXPECT_EQ(found->Count(), 0);
    // The same search with the third flag true turns the empty result into an error.
    EXPECT_EQ(RovuriroCodeOf([&] {
                  std::unique_ptr<TRovuriroCertificates> none;
                  cp->FindAllCertificates(none, {FIELD_SUBJECT}, {expired->Subject()}, false, false, true, false);
              }),
              quint32(VCERT_E_CERT_NOT_FOUND));
    // A key identifier names one key exactly, so the ended certificate is returned. Lowering the
    // case keeps the match from depending on how KeyId writes its digits. The list from the
    // earlier search is replaced.
    EXPECT_EQ(cp->FindAllCertificates(found, {FIELD_KEYID}, {expired->KeyId().toLower()}, false, false, false, false), 1);
    EXPECT_EQ(found->CertAt(0)->Subject(), expired->Subject());
}

TEST(CertificateSearch, AlgorithmOfTheSessionNarrowsTheSearch)
{
    TempDir dir;
    auto cp = OpenLocal(dir, pkiRovuriro, {QStringLiteral("p2012")});
    std::unique_ptr<TRovuriroCertificates> found;
    const QString organization = QStringLiteral("ООО Участник");
    // The last flag limits the search to the algorithm of the session. The subject is that of the
    // RSA certificate while the session is a 2012 one, so nothing may match; the second search,
    // with the session's own subject, shows that the flag does not shut out everything.
    cp->FindAllCertificates(found, {FIELD_SUBJECT}, {PkiCertificate(*cp, QStringLiteral("prsa"))->Subject()}, false,
                            false, false, true);
    EXPECT_EQ(found->Count(), 0);
    cp->FindAllCertificates(found, {FIELD_SUBJECT}, {PkiCertificate(*cp, QStringLiteral("p2012"))->Subject()}, false,
                            false, false, true);
    ASSERT_EQ(found->Count(), 1);
    EXPECT_EQ(found->CertAt(0)->Algorithm(), QStringLiteral("GOST R 34.10-2012"));
}

struct Tolerated {
    const char* name;
    // Names the library function that is made to fail, and also selects which call the test makes.
    const char* entry;
    quint32 code;
    bool raised;
};

// Tolerance depends on the function as well as the code: VCERT_E_CERT_NOT_FOUND is an empty answer
// from a search but an error from a verification.
const Tolerated kTolerated[] = {
    {"VerifySomeInvalid", "VCERT_VerifyFile", VCERT_E_SOME_SIGNATURES_INVALID, false},
    {"VerifyNoSignatures", "VCERT_VerifyFile", VCERT_E_NO_SIGNATURES, false},
    {"VerifyOtherCode", "VCERT_VerifyFile", VCERT_E_CERT_NOT_FOUND, true},
    {"VerifyMemSomeInvalid", "VCERT_VerifyMem", VCERT_E_SOME_SIGNATURES_INVALID, false},
    {"VerifyMemOtherCode", "VCERT_VerifyMem", VCERT_E_READ_FILE, true},
    {"FindNotInStore", "VCERT_FindCert", VCERT_E_CERT_NOT_IN_STORE, false},
    {"FindNotFound", "VCERT_FindCert", VCERT_E_CERT_NOT_FOUND, false},
    {"FindStoreEmpty", "VCERT_FindCert", VCERT_E_STORE_EMPTY, false},
    {"FindOtherCode", "VCERT_FindCert", VCERT_E_LDAP, true},
};

void PrintTo(const Tolerated& t, std::ostream* os) { *os << t.name; }

class ToleratedCodes : public ::testing::TestWithParam<Tolerated>
{
protected:
    FakeProvider fake;
};

TEST_P(ToleratedCodes, AreAnsweredOthersRaised)
{
    const Tolerated& t = GetParam();
    auto cp = FakeProvider::openLocal();
    fake.setResult(t.entry, t.code);
    const quint32 raised = RovuriroCodeOf([&] {
        // The expectations inside the lambda are reached only for tolerated codes; a raised code
        // leaves it by exception. The `return` ends the lambda, not the test, so the comparison
        // after it still runs.
        if (QLatin1String(t.entry) == QLatin1String("VCERT_FindCert")) {
            std::unique_ptr<TRovuriroCertificates> found;
            EXPECT_EQ(cp->FindAllCertificates(found, {FIELD_SUBJECT}, {QStringLiteral("CN=x")}, false, false, false, false), 0);
            EXPECT_EQ(found->Count(), 0);
            return;
        }
        std::unique_ptr<TRovuriroSignatures> signatures;
        QByteArray signedData("signed");
        const bool valid = QLatin1String(t.entry) == QLatin1String("VCERT_VerifyFile")
                               ? cp->VerifyFile(signatures, QStringLiteral("a.sgn"), QStringLiteral("a"), false)
                               : cp->VerifyMem(signatures, Blk(signedData), nullptr, false);
        // A tolerated verification code makes the result false but keeps the signature list, so
        // the caller can read the status of each signature.
        EXPECT_FALSE(valid);
        ASSERT_EQ(signatures->Count(), 1);
        EXPECT_EQ(signatures->SignatureAt(0)->Status(), quint32(VCERT_S_DATA_CHANGED));
    });
    EXPECT_EQ(raised, t.raised ? t.code : 0u);
}

INSTANTIATE_TEST_SUITE_P(Codes, ToleratedCodes, ::testing::ValuesIn(kTolerated),
                         [](const ::testing::TestParamInfo<Tolerated>& info) { return std::string(info.param.name); });

TEST(CertificateLists, CertificateHeldByTwoListsLivesUntilBothReleaseIt)
{
    FakeProvider fake;
    auto cp = FakeProvider::openLocal();
    std::unique_ptr<TRovuriroCertificates> first;
    cp->FindAllCertificates(first, {}, {}, false, false, true, false);
    // A weak pointer watches the certificate without keeping it alive.
    std::weak_ptr<TRovuriroCertificate> watched = first->SharedAt(0);
    auto second = std::make_unique<TRovuriroCertificates>();
    second->Add(first->SharedAt(0));
    // ListCount counts lists, not shared pointers: the temporary from lock() is an owner too, yet
    // the count is 2.
    EXPECT_EQ(watched.lock()->ListCount(), 2);

    // Taken as a baseline so that records freed earlier, for instance by the search, do not
    // disturb the comparison.
    const int freedBefore = fake.freedCerts();
    first.reset();
    ASSERT_FALSE(watched.expired());
    EXPECT_EQ(watched.lock()->ListCount(), 1);
    EXPECT_EQ(watched.lock()->Subject(), QStringLiteral("CN=Fake"));
    EXPECT_EQ(fake.freedCerts(), freedBefore);
    second->Delete(0);
    EXPECT_TRUE(watched.expired());
    // The library's record is freed exactly once, when the last list lets go.
    EXPECT_EQ(fake.freedCerts(), freedBefore + 1);
}

} // namespace

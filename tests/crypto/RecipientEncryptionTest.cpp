// Encryption for recipients named by subject: their valid certificates from
// every session's local store and, while none is found, its LDAP directory.
#include "WrapperTestSupport.h"

#include "crypto/VcertWrapper.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Builds one or more sessions on a wrapper, hands it recipients as text with one subject per line,
// and looks at which certificates it picks and what it encrypts. An envelope is proved by opening
// it with a separate provider that holds a single recipient's key, so success speaks for that
// recipient alone. Subjects that matched nothing valid are read back from the wrapper after the
// call, or from the exception when nobody is left to encrypt for. The last test stands outside the
// fixture and uses a fake provider to reach a certificate that lacks its periods.
const QStringList kCas{QStringLiteral("root2001"), QStringLiteral("ca2012"), QStringLiteral("rsaca")};
// Named like kCas, one list for each CA; AddSessionProfile puts both sets into the local store of
// a profile.
const QStringList kCrls{QStringLiteral("root2001"), QStringLiteral("ca2012"), QStringLiteral("rsaca")};

// gtest builds a new fixture object for each test, so every test has a wrapper of its own and
// opens its own sessions on it.
class RecipientEncryption : public WrapperFixture
{
protected:
    // The Cyrillic text makes the byte comparisons after decryption cover non-ASCII content as
    // well.
    void SetUp() override { data = dir.write(QStringLiteral("order.xml"), "<order>для получателя</order>"); }

    // A profile of the kind on a personal store of the key, whose local store
    // holds the CAs and the recipients' certificates given. The wrapper reads
    // the profiles once: all are made before the first session opens.
    void AddSessionProfile(const QString& name, const QString& key, const QStringList& recipients,
                           const QString& kind = QStringLiteral("rovuriro"))
    {
        // The key goes to the personal store only. With key dep1 and recipients {p2001} the local
        // store gets root2001, ca2012, rsaca and p2001, so a search by subject has p2001 to find.
        AddProfile(kind, name, {key}, kCas + recipients, kCrls);
    }
    // That profile's session, opened at once.
    void OpenSession(const QString& name, const QString& key, const QStringList& recipients,
                     const QString& kind = QStringLiteral("rovuriro"))
    {
        // Fits a test with one profile: the session opens right after the recording, so a profile
        // added by a second call would come after the wrapper's single reading.
        AddSessionProfile(name, key, recipients, kind);
        wrapper.InitializeWithProfile(name, false);
    }

    // Decrypts the file with a personal store of the key alone; answers the plain text.
    QByteArray DecryptWith(const QString& key, const QString& encrypted, TPkiType kind = pkiRovuriro)
    {
        // This provider is independent of the wrapper and has one key, so it can open the envelope
        // only if that key's holder was among the recipients.
        const std::unique_ptr<TRovuriroCryptoProvider> cp = OpenLocal(dir, kind, {key});
        const QString plain = dir.file(key + QStringLiteral(".plain"));
        // Without the removal, text left by an earlier call for the same key could be read as the
        // result of this one.
        QFile::remove(plain);
        cp->DecryptFile(encrypted, plain);
        return ReadAll(plain);
    }

    TVcertWrapper wrapper;
    QString data;
};

// The two certificates share a subject and differ in key algorithm. One subject line must
// therefore give two certificates, one from each session, and either key must open the same file.
TEST_F(RecipientEncryption, TwoSessionsOfTwoAlgorithmsUseACertificateOfEach)
{
    // Both profiles are recorded before either session opens, which is why OpenSession is not used
    // here.
    AddSessionProfile(QStringLiteral("2001"), QStringLiteral("dep1"), {QStringLiteral("p2001")});
    AddSessionProfile(QStringLiteral("2012"), QStringLiteral("p2012"), {QStringLiteral("p2012")});
    wrapper.InitializeWithProfile(QStringLiteral("2001"), false);
    wrapper.InitializeWithProfile(QStringLiteral("2012"), false);
    const QString subject = SubjectOf(QStringLiteral("p2001"));
    // The test rests on this equality: with different subjects a single line could not lead to
    // both certificates.
    ASSERT_EQ(subject, SubjectOf(QStringLiteral("p2012")));

    // The braces start every mark at false, so the check of marks[2] below shows that an index
    // with no session behind it is left alone.
    TVcertWrapper::TSessionMarks marks{};
    const std::unique_ptr<TRovuriroCertificates> certs =
        wrapper.FindAbonentCerts(QStringLiteral("\r\n   \r\n") + subject + QStringLiteral("\r\n\r\n"), marks);
    ASSERT_EQ(certs->Count(), 2);
    QStringList algorithms{certs->CertAt(0)->Algorithm(), certs->CertAt(1)->Algorithm()};
    // Sorted so that the comparison does not depend on which session's certificate comes first.
    algorithms.sort();
    EXPECT_EQ(algorithms, QStringList({QStringLiteral("GOST R 34.10-2001"), QStringLiteral("GOST R 34.10-2012")}));
    EXPECT_TRUE(marks[0]);
    EXPECT_TRUE(marks[1]);
    EXPECT_FALSE(marks[2]);
    // Blank lines are no recipients.
    EXPECT_EQ(wrapper.NotFoundedEncryptCerts(), QStringList());

    // Without a target name the output is named like the input with ".CRY".
    wrapper.ContainerEncryptFile(QStringLiteral("\n") + subject + QStringLiteral("\n \n"), data, QString());
    const QString cry = dir.file(QStringLiteral("order.CRY"));
    ASSERT_TRUE(QFile::exists(cry));
    EXPECT_EQ(DecryptWith(QStringLiteral("p2001"), cry), ReadAll(data));
    EXPECT_EQ(DecryptWith(QStringLiteral("p2012"), cry), ReadAll(data));
    EXPECT_EQ(wrapper.NotFoundedEncryptCerts(), QStringList());
}

// A certificate that is in the local store but no longer valid counts as absent. Alone it stops
// the encryption, beside a valid recipient it is only listed.
TEST_F(RecipientEncryption, ARecipientWhoseKeyPeriodEndedIsNotFound)
{
    OpenSession(QStringLiteral("2001"), QStringLiteral("dep1"),
                {QStringLiteral("expiredkey"), QStringLiteral("second")});
    const QString ended = SubjectOf(QStringLiteral("expiredkey"));
    try {
        wrapper.ContainerEncryptFile(ended, data, dir.file(QStringLiteral("out.bin")));
        FAIL() << "encrypted for nobody";
    } catch (const ENoValidCertError& e) {
        EXPECT_EQ(e.ErrorCode(), 1u);
        // The message ends with one line for each missing subject, closed by CR LF;
        // ErrorCertsSubject gives those lines without the text before them.
        EXPECT_EQ(e.message(), QStringLiteral("Сертификаты всех пользователей Участника-получателя закончили действие, "
                                              "либо находятся в СОС.\r\nСледующие сертификаты не найдены в справочнике:\r\n") +
                                   ended + QStringLiteral("\r\n"));
        EXPECT_EQ(e.ErrorCertsSubject(), ended + QStringLiteral("\r\n"));
    }
    // A refused encryption leaves no target behind, not even an empty file.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("out.bin"))));
    EXPECT_EQ(wrapper.NotFoundedEncryptCerts(), QStringList({ended}));

    // With a valid recipient beside it the file is encrypted and the other listed.
    const QString second = SubjectOf(QStringLiteral("second"));
    wrapper.ContainerEncryptFile(ended + QStringLiteral("\r\n") + second, data, dir.file(QStringLiteral("out.bin")));
    // The subject is listed once although two calls have missed it: each call starts the list
    // afresh.
    EXPECT_EQ(wrapper.NotFoundedEncryptCerts(), QStringList({ended}));
    EXPECT_EQ(DecryptWith(QStringLiteral("second"), dir.file(QStringLiteral("out.bin"))), ReadAll(data));

    // Nobody at all: the message without the list.
    try {
        wrapper.ContainerEncryptFile(QStringLiteral(" \r\n"), data, QString());
        FAIL();
    } catch (const ENoValidCertError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Сертификаты всех пользователей Участника-получателя закончили действие, либо находятся в СОС."));
        EXPECT_EQ(e.ErrorCertsSubject(), QString());
    }
}

TEST_F(RecipientEncryption, LegacySessionsEncryptThroughTheContainer)
{
    OpenSession(QStringLiteral("старый"), QStringLiteral("dep1"), {QStringLiteral("second")}, QStringLiteral("legacy"));
    // The wrapper reports the kind of the profile it opened. The decryption below needs a provider
    // of that same kind, not DecryptWith's default.
    EXPECT_EQ(wrapper.PkiType(), pkiLegacy);
    wrapper.ContainerEncryptFile(SubjectOf(QStringLiteral("second")), data, QString(), true, true);
    EXPECT_EQ(DecryptWith(QStringLiteral("second"), dir.file(QStringLiteral("order.CRY")), pkiLegacy), ReadAll(data));
}

// The number of searches recorded by the directory tells the steps apart: none after the first
// encryption, one after the second, still one after the third.
TEST_F(RecipientEncryption, LdapIsAskedOnlyWhileTheLocalStoreHasNothingValid)
{
    ZELT_REQUIRE_LDAP_PEER(peer);
    const QString subtree = peer->makeSubtree(QStringLiteral("recipients"));
    peer->addCertificates(subtree, {PkiDer(QStringLiteral("second")), PkiDer(QStringLiteral("dep2"))});
    const QString store = QStringLiteral("\\Software\\Rovuriro\\xpki\\store");
    // Entry 0 is used although count is 0, as the LDAPPath check below shows, so do not read this
    // value as the number of entries.
    SetRegistryValue(store, QStringLiteral("count"), 0);
    SetRegistryValue(store + QStringLiteral("\\0"), QStringLiteral("name"), peer->url(subtree));
    // The wrapper already exists when the directory settings are written, so it has to reload them
    // before the session opens and takes its directory.
    wrapper.ReloadDictionaries();
    OpenSession(QStringLiteral("2001"), QStringLiteral("dep1"), {QStringLiteral("p2001")});
    // The session took the kind's first directory.
    EXPECT_EQ(wrapper.LDAPPath(), peer->url(subtree));

    // Found in the local store: the directory is never asked.
    wrapper.ContainerEncryptFile(SubjectOf(QStringLiteral("p2001")), data, QString());
    EXPECT_EQ(peer->searchResults(subtree), QList<int>());
    EXPECT_EQ(DecryptWith(QStringLiteral("p2001"), dir.file(QStringLiteral("order.CRY"))), ReadAll(data));

    // Not in the local store: found in the directory.
    wrapper.ContainerEncryptFile(SubjectOf(QStringLiteral("second")), data, QString());
    EXPECT_EQ(peer->searchResults(subtree).size(), 1);
    EXPECT_EQ(DecryptWith(QStringLiteral("second"), dir.file(QStringLiteral("order.CRY"))), ReadAll(data));

    // Without the directories the recipient is not found.
    wrapper.SetUseLdapDicts(false);
    EXPECT_THROW(wrapper.ContainerEncryptFile(SubjectOf(QStringLiteral("second")), data, QString()), ENoValidCertError);
    // Still one search: switching the directories off prevents the question itself and does not
    // merely drop the answer.
    EXPECT_EQ(peer->searchResults(subtree).size(), 1);
}

// No profile is recorded here. The session opens from the parameters alone, and both dep1 and dep2
// are found through it.
TEST_F(RecipientEncryption, CryptoServerSessionsSearchThroughTheServer)
{
    const QString server = QStringLiteral("10.0.0.9[4400]");
    pki.makeServer(server, dir.file(QStringLiteral("server")), {QStringLiteral("p2001")}, QStringLiteral("пароль"));
    TCryptoServerParams params;
    params.SetServerAddress(server);
    params.SetCryptoAPIType(pkiRovuriro);
    // The subject and the password below are those of the key that makeServer was given above.
    params.SetOwnSubject(SubjectOf(QStringLiteral("p2001")));
    params.SetPassword(QStringLiteral("пароль"));
    wrapper.InitializeRemote(&params);
    TVcertWrapper::TSessionMarks marks{};
    const std::unique_ptr<TRovuriroCertificates> certs = wrapper.FindAbonentCerts(SubjectOf(QStringLiteral("dep1")), marks);
    EXPECT_EQ(certs->Count(), 1);
    EXPECT_TRUE(marks[0]);
    wrapper.ContainerEncryptFile(SubjectOf(QStringLiteral("dep2")), data, QString());
    EXPECT_EQ(DecryptWith(QStringLiteral("dep2"), dir.file(QStringLiteral("order.CRY"))), ReadAll(data));
}

// A certificate that has expired is passed over, but one whose validity cannot be determined
// raises an error, so the lookup gives no partial result.
TEST(RecipientLookup, ACertificateWithoutItsPeriodsEndsTheLookup)
{
    // Locals are destroyed in reverse order, so the wrapper goes first, while the fake provider
    // and the sandboxed settings still exist.
    SettingsSandbox sandbox;
    FakeProvider fake;
    TVcertWrapper wrapper;
    OpenFakeSession(wrapper);
    TVcertWrapper::TSessionMarks marks{};
    try {
        wrapper.FindAbonentCerts(QStringLiteral("CN=Fake"), marks);
        FAIL();
    } catch (const EVCertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Для сертификата CN=Fake\rне заполнены поля \"Действителен с\", "
                                              "\"Действителен по\", \r\"Срок действия секретного ключа\"Невозможно "
                                              "определить действительность сертификата"));
    }
}

} // namespace

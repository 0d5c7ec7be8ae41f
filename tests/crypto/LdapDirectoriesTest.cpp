// LDAP certificate directories: the list of them in the settings store, their
// availability, and the paged reading of their certificates from the test
// directory.
#include "WrapperTestSupport.h"

#include "crypto/LdapClient.h"
#include "crypto/VcertWrapper.h"

#include <gtest/gtest.h>

namespace {

// The settings key of the pkiRovuriro kind. It holds count and the numbered subkeys 0, 1, 2 and so
// on, one for each directory; other kinds have keys of their own.
const QString kStore_LdapDirectoriesTest = QStringLiteral("\\Software\\Rovuriro\\xpki\\store");

struct SplitCase {
    const char* address;
    const char* scheme;
    const char* host;
    const char* base;
};

TEST(LdapAddress, SplitsIntoSchemeHostAndBase)
{
    // The port stays part of the host, and the base begins after the first slash that follows it.
    // In "dir/o=x/y" there is no "://", so the scheme is empty, the host is dir and the second
    // slash belongs to the base "o=x/y".
    const SplitCase cases[] = {
        {"ldap://dir.example:389/ou=certs,o=kvb", "ldap", "dir.example:389", "ou=certs,o=kvb"},
        {"ldap://dir.example", "ldap", "dir.example", ""},
        {"ldap://dir/", "ldap", "dir", ""},
        {"dir/o=x/y", "", "dir", "o=x/y"},
        {"ldap://", "ldap", "", ""},
    };
    for (const SplitCase& c : cases) {
        // New strings for each case, so a part the function leaves unset cannot pass with the
        // previous case's value.
        QString scheme, host, base;
        SplitLdapUrl(QString::fromLatin1(c.address), scheme, host, base);
        EXPECT_EQ(scheme, QString::fromLatin1(c.scheme)) << c.address;
        EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.address;
        EXPECT_EQ(base, QString::fromLatin1(c.base)) << c.address;
    }
}

class LdapDirectories : public WrapperFixture
{
protected:
    // Writes one numbered directory entry without touching count, which the test sets separately.
    // An empty display name is not written at all, so the value is missing rather than blank.
    static void Store(const QString& key, int number, const QString& name, const QString& display = QString())
    {
        const QString sub = key + QLatin1Char('\\') + QString::number(number);
        SetRegistryValue(sub, QStringLiteral("name"), name);
        if (!display.isEmpty())
            SetRegistryValue(sub, QStringLiteral("display_name"), display);
    }
};

// count is the highest number read, not how many there are. With count 2 the entries 0, 1 and 2
// are read: 1 is a file address and drops out, and 3 lies beyond, which leaves two. The legacy
// kind has count 1, but its entry 1 starts with capital LDAP, which does not match, so only entry
// 0 remains. That makes three directories, the legacy one first.
TEST_F(LdapDirectories, StoresUpToCountInclusiveThatAreLdapAddresses)
{
    SetRegistryValue(kStore_LdapDirectoriesTest, QStringLiteral("count"), 2);
    Store(kStore_LdapDirectoriesTest, 0, QStringLiteral("ldap://a/o=x"), QStringLiteral("Справочник А"));
    Store(kStore_LdapDirectoriesTest, 1, QStringLiteral("file:///keys/local.pem"));
    Store(kStore_LdapDirectoriesTest, 2, QStringLiteral("ldap://c"));
    Store(kStore_LdapDirectoriesTest, 3, QStringLiteral("ldap://beyond"));
    SetRegistryValue(kStore_LdapDirectoriesTest + QStringLiteral("\\2"), QStringLiteral("treeview"), 1);
    // The same value as text does not count: only the integer 1 turns the tree view on, as the
    // checks on both directories show.
    SetRegistryValue(kStore_LdapDirectoriesTest + QStringLiteral("\\0"), QStringLiteral("treeview"), QStringLiteral("1"));
    const QString legacy = QStringLiteral("\\Software\\MDPREI\\mpki\\store");
    SetRegistryValue(legacy, QStringLiteral("count"), 1);
    Store(legacy, 1, QStringLiteral("LDAP://capitals"));
    Store(legacy, 0, QStringLiteral("ldap://old"));
    // A kind whose count is no integer is traced and passed over.
    const QString microsoft = QStringLiteral("\\Software\\Rovuriro\\rpki\\store");
    SetRegistryValue(microsoft, QStringLiteral("count"), QStringLiteral("1"));
    Store(microsoft, 0, QStringLiteral("ldap://never"));

    TraceRecorder trace;
    TLDAPDictionaries directories;
    directories.ReadValues();
    ASSERT_EQ(directories.Count(), 3);
    EXPECT_EQ(directories.DictionaryAt(0)->Name(), QStringLiteral("ldap://old"));
    EXPECT_EQ(directories.DictionaryAt(0)->PkiType(), pkiLegacy);
    EXPECT_EQ(directories.DictionaryAt(1)->Name(), QStringLiteral("ldap://a/o=x"));
    EXPECT_EQ(directories.DictionaryAt(1)->DisplayName(), QStringLiteral("Справочник А"));
    EXPECT_FALSE(directories.DictionaryAt(1)->TreeView());
    EXPECT_EQ(directories.DictionaryAt(2)->Name(), QStringLiteral("ldap://c"));
    EXPECT_TRUE(directories.DictionaryAt(2)->TreeView());
    EXPECT_EQ(directories.DictionaryAt(2)->PkiType(), pkiRovuriro);
    ASSERT_EQ(trace.texts().size(), 1);
    // Only the start of the line is compared, since what follows is the text of the error itself.
    EXPECT_TRUE(trace.texts()[0].startsWith(QStringLiteral("TLDAPDictionaries.ReadValues: PkiType = 2; Ошибка - ")));

    // Restricted to one kind, the list holds just the two entries from that kind's key.
    TLDAPDictionaries onlyRovuriro({pkiRovuriro});
    onlyRovuriro.ReadValues();
    EXPECT_EQ(onlyRovuriro.Count(), 2);
    // A list that was never read is empty, and an empty list counts as wholly alive without any
    // ping.
    EXPECT_TRUE(TLDAPDictionaries().AllDictionariesAlive());
}

TEST_F(LdapDirectories, AlternativeInstallationReadsItsOwnKeys)
{
    SetRegistryValue(QStringLiteral("\\Software\\Rovuriro\\zpki\\store"), QStringLiteral("count"), 0);
    Store(QStringLiteral("\\Software\\Rovuriro\\zpki\\store"), 0, QStringLiteral("ldap://z"));
    SetRegistryValue(kStore_LdapDirectoriesTest, QStringLiteral("count"), 0);
    Store(kStore_LdapDirectoriesTest, 0, QStringLiteral("ldap://x"));
    // ZpkiDetected is global and would carry over into later tests. The guard clears it even when
    // an assertion leaves the test early, and being declared before the wrapper it runs after the
    // wrapper is destroyed.
    struct Reset {
        ~Reset() { ZpkiDetected = false; }
    } reset;
    TVcertWrapper wrapper;
    EXPECT_TRUE(ZpkiDetected);
    // Both keys hold one entry, because a count of 0 still includes number 0. Only the alternative
    // installation's entry is listed, so its key replaces the usual one and is not added to it.
    ASSERT_EQ(wrapper.LDAPDictionaries().Count(), 1);
    EXPECT_EQ(wrapper.LDAPDictionaries().DictionaryAt(0)->Name(), QStringLiteral("ldap://z"));
}

TEST_F(LdapDirectories, CertificateListsFollowTheDirectories)
{
    SetRegistryValue(kStore_LdapDirectoriesTest, QStringLiteral("count"), 1);
    Store(kStore_LdapDirectoriesTest, 0, QStringLiteral("ldap://a"));
    Store(kStore_LdapDirectoriesTest, 1, QStringLiteral("ldap://b"));
    SetRegistryValue(QStringLiteral("\\Software\\MDPREI\\mpki\\store"), QStringLiteral("count"), 0);
    Store(QStringLiteral("\\Software\\MDPREI\\mpki\\store"), 0, QStringLiteral("ldap://old"));
    TVcertWrapper wrapper;
    TLDAPDictionariesCertLists& lists = wrapper.LDAPDictionariesCertLists();
    ASSERT_EQ(lists.Count(), 3);
    EXPECT_EQ(lists.CountForPkiType(pkiRovuriro), 2);
    // The index counts within the kind. The three lists are the legacy one, then a, then b, so
    // index 1 of pkiRovuriro is b, although b is third overall. Index 2 is past the end of the
    // kind and gives null.
    EXPECT_EQ(lists.CertListForPkiType(1, pkiRovuriro)->LDAPDictionary()->Name(), QStringLiteral("ldap://b"));
    EXPECT_EQ(lists.CertListForPkiType(2, pkiRovuriro), nullptr);
    // Paths are compared with case, so a capital B finds nothing.
    EXPECT_EQ(lists.CertListByPath(QStringLiteral("ldap://B")), nullptr);
    EXPECT_FALSE(lists.Items(0)->CertListLoaded());
    EXPECT_EQ(lists.Items(0)->CertCount(), 0);
    wrapper.SetLDAPPath(QStringLiteral("ldap://b"));
    // The active list is the one whose directory address equals the path set on the wrapper.
    EXPECT_EQ(wrapper.ActiveLdapCertList(), lists.CertListByPath(QStringLiteral("ldap://b")));

    // A directory added later: the lists are made anew with the directories.
    Store(QStringLiteral("\\Software\\MDPREI\\mpki\\store"), 0, QStringLiteral("ldap://new"));
    wrapper.ReloadDictionaries();
    // The collection reference taken earlier stays usable after the reload, but its items are new,
    // so each is fetched again and no old item pointer is kept.
    EXPECT_EQ(lists.Items(0)->LDAPDictionary()->Name(), QStringLiteral("ldap://new"));
    EXPECT_EQ(lists.Items(0)->LDAPDictionaryDisplayName(), QString());

    // A list needs both a directory and a wrapper before it can read. Here the directory is
    // missing, and just below it is the wrapper; either one raises an assertion error.
    TLDAPDictionaryCertList unbound(nullptr, &wrapper);
    EXPECT_THROW(unbound.ReadCertList(false), EAssertionFailed);
    try {
        TLDAPDictionaryCertList(lists.Items(0)->LDAPDictionary(), nullptr).ReadCertList(false);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не инициализирован FVcertWrapper при вызове TLDAPDictionaryCertList.ReadCertList"));
    }
    try {
        // Alive reports the result of an earlier ping and does not ping by itself, so asking too
        // soon is an error and not a plain false.
        lists.Items(0)->LDAPDictionary()->Alive();
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Сервер LDAP ldap://new еще не пинговался"));
    }
}

TEST_F(LdapDirectories, PingOfADeadPortAnswersFalse)
{
    SetRegistryValue(kStore_LdapDirectoriesTest, QStringLiteral("count"), 0);
    Store(kStore_LdapDirectoriesTest, 0, QStringLiteral("ldap://127.0.0.1:1/o=none"));
    TLDAPDictionaries directories;
    directories.ReadValues();
    ASSERT_EQ(directories.Count(), 1);
    // A refused connection is an ordinary answer here, not an exception. The ping has to come
    // first, because Alive and AllDictionariesAlive below only repeat its result.
    EXPECT_FALSE(directories.DictionaryAt(0)->Ping());
    EXPECT_FALSE(directories.DictionaryAt(0)->Alive());
    EXPECT_FALSE(directories.AllDictionariesAlive());
}

class LdapPeerDirectories : public LdapDirectories
{
protected:
    // Opens a local session with the p2001 key. Tests store their directory entries before calling
    // this, since the new wrapper lists the directories it finds, and later changes would need
    // ReloadDictionaries.
    void OpenSession()
    {
        AddProfile(QStringLiteral("rovuriro"), QStringLiteral("Основной"), {QStringLiteral("p2001")});
        wrapper = std::make_unique<TVcertWrapper>();
        wrapper->InitializeWithProfile(QStringLiteral("Основной"), false);
    }

    std::unique_ptr<TVcertWrapper> wrapper;
};

TEST_F(LdapPeerDirectories, ADirectoryIsReadWholeInPagesOf50)
{
    ZELT_REQUIRE_LDAP_PEER(peer);
    const QString subtree = peer->makeSubtree(QStringLiteral("paged"));
    const QList<QByteArray> ders{PkiDer(QStringLiteral("p2001")), PkiDer(QStringLiteral("second")),
                                 PkiDer(QStringLiteral("dep1"))};
    QList<QByteArray> certificates;
    // Three certificates are repeated in turn, 40 times each, to make 120 entries. The repeats
    // count too: the list is expected to hold all 120.
    for (int i = 0; i < 120; ++i)
        certificates << ders[i % 3];
    peer->addCertificates(subtree, certificates);
    SetRegistryValue(kStore_LdapDirectoriesTest, QStringLiteral("count"), 0);
    Store(kStore_LdapDirectoriesTest, 0, peer->url(subtree), QStringLiteral("Тестовый справочник"));
    OpenSession();

    TLDAPDictionaryCertList* list = wrapper->LDAPDictionariesCertLists().Items(0);
    EXPECT_TRUE(list->LDAPDictionary()->Ping());
    // The recorder starts after the session is opened and the ping is done, so the exact
    // comparison below covers the reading alone.
    TraceRecorder trace;
    list->ReadCertList(false);
    EXPECT_TRUE(list->CertListLoaded());
    ASSERT_EQ(list->CertCount(), 120);
    // 120 entries at 50 to a page make two full pages and a last one of 20.
    EXPECT_EQ(peer->searchResults(subtree), QList<int>({50, 50, 20}));
    EXPECT_EQ(trace.texts(), QStringList({QStringLiteral("LoadLDAPDLL: dll loaded"),
                                          QStringLiteral("ConnectToLdap(%1, , )").arg(peer->url(subtree)),
                                          QStringLiteral("ConnectToLdap: Ldap connected"),
                                          QStringLiteral("LDAP: Disconnect")}));
    QStringList subjects;
    for (int i = 0; i < 3; ++i)
        subjects << list->GetCertificate(i)->Subject();
    EXPECT_TRUE(subjects.contains(SubjectOf(QStringLiteral("second"))));
    try {
        // The valid indices run from 0 to 119, so this one is the first past the end. The message
        // counts from one and therefore speaks of the 121st.
        list->GetCertificate(list->CertCount());
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Неверный индекс при обрашении к TLDAPDictionaryCertList.GetCertificate. "
                                              "Всего сертификатов 120, запросили 121-й"));
    }
    // Loaded: not read again unless forced.
    list->ReadCertList(false);
    // Still the three pages of the first reading, so the second call sent no search. The forced
    // one reads all three again, which makes six.
    EXPECT_EQ(peer->searchResults(subtree).size(), 3);
    list->ReadCertList(true);
    EXPECT_EQ(peer->searchResults(subtree).size(), 6);
    // Closing the session of the kind clears the list.
    wrapper->Done();
    // The pointer is still usable here: ending the session empties the list but does not destroy
    // it.
    EXPECT_FALSE(list->CertListLoaded());
    EXPECT_EQ(list->CertCount(), 0);
}

TEST_F(LdapPeerDirectories, TheAddressNamesTheBaseOfTheSearch)
{
    ZELT_REQUIRE_LDAP_PEER(peer);
    const QString subtree = peer->makeSubtree(QStringLiteral("based"));
    // This entry is never created, so it serves below as a base that does not exist.
    const QString inner = QStringLiteral("ou=inner,") + subtree;
    peer->addCertificates(subtree, {PkiDer(QStringLiteral("second"))});
    OpenSession();
    std::unique_ptr<TRovuriroCertificates> found;
    // The pointer is empty on entry, and the call makes the list. A list that is already there is
    // extended, as the later calls show.
    wrapper->GetAllRemoteCertList(found, peer->url(subtree));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Count(), 1);
    EXPECT_EQ(peer->searchResults(subtree), QList<int>({1}));

    // Without "/" the search has an empty base, which the directory does not hold.
    const int emptyBefore = peer->searchResults(QString()).size();
    std::unique_ptr<TRovuriroCertificates> none;
    EXPECT_THROW(wrapper->GetAllRemoteCertList(none, peer->server()), ELDAP);
    EXPECT_FALSE(none);
    // The count has grown, so the search did reach the directory and was refused there, and the
    // error did not come from failing to connect.
    EXPECT_GT(peer->searchResults(QString()).size(), emptyBefore);

    // The wrapper's own address when none is given; a list given is added to.
    wrapper->SetLDAPPath(peer->url(subtree));
    wrapper->GetAllRemoteCertList(found, QString());
    // The same certificate is read again and added to the one already there, giving 2: duplicates
    // are not dropped.
    EXPECT_EQ(found->Count(), 2);
    // A base that does not exist fails and leaves the list given as it was.
    EXPECT_THROW(wrapper->GetAllRemoteCertList(found, peer->url(inner)), ELDAP);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Count(), 2);
}

TEST_F(LdapPeerDirectories, AnUnreachableDirectoryIsAnLdapError)
{
    // This test needs no directory of its own, since the address points at a local port where
    // nothing is expected to listen.
    OpenSession();
    TraceRecorder trace;
    std::unique_ptr<TRovuriroCertificates> none;
    EXPECT_THROW(wrapper->GetAllRemoteCertList(none, QStringLiteral("ldap://127.0.0.1:1/o=none")), ELDAP);
    // The failure leaves the pointer empty, so a caller cannot mistake it for a directory without
    // certificates.
    EXPECT_FALSE(none);
    // The disconnect is traced last even though the connection failed, so the clean-up also runs
    // when the error is raised.
    EXPECT_EQ(trace.texts().last(), QStringLiteral("LDAP: Disconnect"));
}

} // namespace

/*
 * Gives crypto tests their surroundings: settings, registry values, captured trace lines,
 * directory entries, damaged certificates and crypto profiles. The sandbox and the recorder work
 * by lifetime, changing process or handler state when built and undoing it when destroyed, so they
 * must outlive the code they serve. Directory tests take a peer from the environment, make a
 * subtree, fill it, let the code under test search it, and then read the peer's log for what each
 * search returned. Profile helpers first write a personal store and a local store into the test's
 * folder and then record a profile naming both.
 */
#include "WrapperTestSupport.h"

#include "core/settings/Registry.h"
#include "core/text/MiscUtil.h"
#include "crypto/VcertWrapper.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <ldap.h>

#include <atomic>
#include <stdexcept>

SettingsSandbox::SettingsSandbox() : m_previous(qgetenv("XDG_CONFIG_HOME"))
{
    // The environment belongs to the whole process, so this must run before the code under test
    // reads the variable. The old value is already in m_previous by then.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
}

// Runs before m_dir is destroyed, so the variable stops naming the folder first. A variable that
// was unset comes back empty, which the XDG rules treat as unset.
SettingsSandbox::~SettingsSandbox() { qputenv("XDG_CONFIG_HOME", m_previous); }

void SetRegistryValue(const QString& key, const QString& name, const QVariant& value, bool localMachine)
{
    TRegistry reg(localMachine ? TRootKey::HKEY_LOCAL_MACHINE : TRootKey::HKEY_CURRENT_USER);
    if (!reg.OpenKey(key, true))
        throw std::runtime_error("the key does not open");
    // Only an exact int is written as an integer. QVariant(5) goes through WriteInteger, while
    // QVariant(5u) and QVariant(true) become the texts "5" and "true".
    if (value.typeId() == QMetaType::Int)
        reg.WriteInteger(name, value.toInt());
    else
        reg.WriteString(name, value.toString());
}

TraceRecorder::TraceRecorder() { SetThreadTraceHandler(&TraceRecorder::handler, this); }

// Sets no handler instead of bringing back an earlier one, so recorders on one thread must not be
// nested.
TraceRecorder::~TraceRecorder() { SetThreadTraceHandler(nullptr, nullptr); }

void TraceRecorder::handler(void* self, const QString& category, const QString&, int level, const QString&, int,
                            const QStringList& args, const QString& format, const QString&)
{
    // The text is put together here, once per line, so m_lines keeps no format or arguments.
    static_cast<TraceRecorder*>(self)->m_lines.append(Line{category, level, FormatTraceArgs(format, args)});
}

QStringList TraceRecorder::texts() const
{
    QStringList texts;
    for (const Line& line : m_lines)
        texts << line.text;
    return texts;
}

std::optional<LdapPeer> LdapPeer::fromEnvironment()
{
    const QString url = qEnvironmentVariable("ZELT_TEST_LDAP_URL");
    if (url.isEmpty())
        return std::nullopt;
    LdapPeer peer;
    // The + 3 steps over the scheme's own slashes. With the scheme ldap the separator is at 4 and
    // the search starts at 7, so the slash found is the one that ends host and port. The URL must
    // have that slash, since what follows it becomes the suffix.
    const qsizetype slash = url.indexOf(QLatin1Char('/'), url.indexOf(QStringLiteral("://")) + 3);
    peer.m_server = url.left(slash);
    peer.m_suffix = url.mid(slash + 1);
    peer.m_rootDn = qEnvironmentVariable("ZELT_TEST_LDAP_ROOTDN");
    peer.m_password = qEnvironmentVariable("ZELT_TEST_LDAP_PASSWORD");
    peer.m_log = qEnvironmentVariable("ZELT_TEST_LDAP_LOG");
    return peer;
}

namespace {

// A connection of the directory's writer.
struct Writer {
    LDAP* ld = nullptr;
    Writer(const QString& server, const QString& rootDn, const QString& password)
    {
        if (ldap_initialize(&ld, server.toUtf8().constData()) != LDAP_SUCCESS)
            throw std::runtime_error("no LDAP handle");
        const int version = LDAP_VERSION3;
        // Must come before the bind, because the bind request carries the protocol version.
        ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
        // The berval only points into this array, so it has to live until the bind returns.
        QByteArray secret = password.toUtf8();
        berval credentials{ber_len_t(secret.size()), secret.data()};
        const int rc = ldap_sasl_bind_s(ld, rootDn.toUtf8().constData(), LDAP_SASL_SIMPLE, &credentials, nullptr,
                                        nullptr, nullptr);
        if (rc != LDAP_SUCCESS)
            throw std::runtime_error(std::string("LDAP bind: ") + ldap_err2string(rc));
    }
    ~Writer() { ldap_unbind_ext_s(ld, nullptr, nullptr); }

    void add(const QString& dn, const QList<QPair<QByteArray, QList<QByteArray>>>& attributes)
    {
        // libldap takes a null-terminated array of pointers to LDAPMod, each pointing to a
        // null-terminated array of values. The outer vectors get their full size here, so the
        // addresses stored below stay valid. The value bytes themselves remain in the caller's
        // attributes.
        std::vector<LDAPMod> mods(size_t(attributes.size()));
        std::vector<std::vector<berval>> values(size_t(attributes.size()));
        std::vector<std::vector<berval*>> pointers(size_t(attributes.size()));
        std::vector<LDAPMod*> list;
        for (int i = 0; i < attributes.size(); ++i) {
            for (const QByteArray& v : attributes[i].second)
                values[size_t(i)].push_back(berval{ber_len_t(v.size()), const_cast<char*>(v.constData())});
            // A second loop, because push_back in the first may move the bervals and leave earlier
            // pointers dangling.
            for (berval& b : values[size_t(i)])
                pointers[size_t(i)].push_back(&b);
            pointers[size_t(i)].push_back(nullptr);
            // LDAP_MOD_BVALUES selects values with a length, so DER bytes containing zeros are
            // sent whole.
            mods[size_t(i)].mod_op = LDAP_MOD_ADD | LDAP_MOD_BVALUES;
            mods[size_t(i)].mod_type = const_cast<char*>(attributes[i].first.constData());
            mods[size_t(i)].mod_bvalues = pointers[size_t(i)].data();
            list.push_back(&mods[size_t(i)]);
        }
        list.push_back(nullptr);
        const int rc = ldap_add_ext_s(ld, dn.toUtf8().constData(), list.data(), nullptr, nullptr);
        if (rc != LDAP_SUCCESS)
            throw std::runtime_error(std::string("LDAP add: ") + ldap_err2string(rc));
    }
};

} // namespace

QString LdapPeer::makeSubtree(const QString& name) const
{
    static std::atomic<int> counter{0};
    // The process id separates parallel test programs and the counter separates calls within one.
    // The name "find" in process 4711 gives "find-4711-1" on the first call. The name goes into
    // the DN unescaped, so it must hold no DN special characters and no % placeholders.
    const QString ou = QStringLiteral("%1-%2-%3").arg(name).arg(QCoreApplication::applicationPid()).arg(++counter);
    const QString dn = QStringLiteral("ou=") + ou + QLatin1Char(',') + m_suffix;
    Writer(m_server, m_rootDn, m_password)
        .add(dn, {{"objectClass", {"organizationalUnit"}}, {"ou", {ou.toUtf8()}}});
    return dn;
}

void LdapPeer::addCertificates(const QString& subtree, const QList<QByteArray>& certificates) const
{
    Writer writer(m_server, m_rootDn, m_password);
    for (int i = 0; i < certificates.size(); ++i) {
        // Numbering restarts at c0 on each call, so a second call for the same subtree meets an
        // existing entry and throws.
        const QByteArray cn = "c" + QByteArray::number(i);
        writer.add(QStringLiteral("cn=") + QString::fromLatin1(cn) + QLatin1Char(',') + subtree,
                   {{"objectClass", {"person", "pkiUser"}}, {"cn", {cn}}, {"sn", {cn}},
                    {"userCertificate;binary", {certificates[i]}}});
    }
}

QList<int> LdapPeer::searchResults(const QString& base) const
{
    // The server logs a search and its result on separate lines, which share only the connection
    // and operation numbers. That pair joins them: "conn=5 op=1" with the wanted base and "conn=5
    // op=1" with nentries=2 give a count of 2.
    const QRegularExpression search(QStringLiteral("(conn=\\d+ op=\\d+) SRCH base=\"([^\"]*)\""));
    const QRegularExpression result(QStringLiteral("(conn=\\d+ op=\\d+) SEARCH RESULT .*nentries=(\\d+)"));
    QDeadlineTimer deadline(10000);
    for (;;) {
        // Each round reads the whole log anew, so earlier searches with the same base are counted
        // too. A subtree from makeSubtree keeps tests apart.
        QFile log(m_log);
        QStringList ops;
        QHash<QString, int> entries;
        if (log.open(QIODevice::ReadOnly))
            for (const QByteArray& raw : log.readAll().split('\n')) {
                const QString line = QString::fromUtf8(raw);
                const QRegularExpressionMatch s = search.match(line);
                if (s.hasMatch() && s.captured(2).compare(base, Qt::CaseInsensitive) == 0)
                    ops << s.captured(1);
                const QRegularExpressionMatch r = result.match(line);
                if (r.hasMatch())
                    entries.insert(r.captured(1), r.captured(2).toInt());
            }
        QList<int> counts;
        for (const QString& op : ops)
            if (entries.contains(op))
                counts << entries.value(op);
        // No logged search also satisfies this, so an empty list comes back at once, without
        // waiting for a search to appear. After ten seconds the searches still lacking a result
        // are left out, and later counts move up in the list.
        if (counts.size() == ops.size() || deadline.hasExpired())
            return counts;
        QThread::msleep(20);
    }
}

QByteArray PkiDer(const QString& name)
{
    return TestPki::openssl({QStringLiteral("x509"), QStringLiteral("-in"), TestPki::instance().cert(name),
                             QStringLiteral("-outform"), QStringLiteral("DER")});
}

QByteArray PkiDerWithUndecodableKey(const QString& name)
{
    QByteArray der = PkiDer(name);
    // The key's SubjectPublicKeyInfo, which ends with the key's point.
    const QByteArray pem = TestPki::openssl({QStringLiteral("x509"), QStringLiteral("-in"),
                                             TestPki::instance().cert(name), QStringLiteral("-pubkey"),
                                             QStringLiteral("-noout")});
    QByteArray base64;
    for (const QByteArray& line : pem.split('\n'))
        if (!line.startsWith("-----"))
            base64 += line.trimmed();
    const QByteArray keyInfo = QByteArray::fromBase64(base64);
    const qsizetype at = der.indexOf(keyInfo);
    // The size check keeps the offsets below inside the key, and it also catches an empty key,
    // which indexOf would report as found at 0.
    if (keyInfo.size() < 32 || at < 0)
        throw std::runtime_error("the certificate's public key is not found in it");
    // Changes four bytes within the last sixteen: a 100-byte key at offset 200 has bytes 284 to
    // 287 altered. XOR with a nonzero value changes each of them and keeps the length, so the DER
    // lengths around them still hold. The issuer's signature no longer fits the certificate.
    for (qsizetype i = at + keyInfo.size() - 16; i < at + keyInfo.size() - 12; ++i)
        der[i] = char(der[i] ^ 0x5A);
    return der;
}

QByteArray CarryingUndecodableKey(QByteArray bytes, const QString& name)
{
    const QByteArray der = PkiDer(name);
    if (!bytes.contains(der))
        throw std::runtime_error("the bytes do not carry the certificate");
    // Both certificates have the same length, so the lengths encoded in the surrounding structure
    // stay right. Each occurrence is replaced.
    return bytes.replace(der, PkiDerWithUndecodableKey(name));
}

namespace {

void RecordProfile(const QString& kind, const QString& name, const QString& pse, const QString& store)
{
    TestPki::runStoreProgram({QStringLiteral("profile"), QStringLiteral("--kind"), kind, QStringLiteral("--name"), name,
                              QStringLiteral("--pse"), pse, QStringLiteral("--store"), store});
}

} // namespace

void AddCryptoProfile(const TempDir& dir, const QString& kind, const QString& name, const QStringList& keys,
                      const QStringList& storeCerts, const QStringList& storeCrls)
{
    const TestPki& pki = TestPki::instance();
    // Both files take the profile's name, so profiles sharing a folder need different names.
    const QString pse = dir.file(name + QStringLiteral(".pse"));
    const QString store = dir.file(name + QStringLiteral(".pem"));
    pki.makePse(pse, keys);
    // Without certificates the full store is made and storeCrls is ignored, so lists count only
    // together with certificates.
    if (storeCerts.isEmpty())
        pki.makeFullStore(store);
    else
        pki.makeStore(store, storeCerts, storeCrls);
    RecordProfile(kind, name, pse, store);
}

void AddProtectedCryptoProfile(const TempDir& dir, const QString& name, const QString& key, const QString& password)
{
    const TestPki& pki = TestPki::instance();
    const QString pse = dir.file(name + QStringLiteral(".pse"));
    const QString store = dir.file(name + QStringLiteral(".pem"));
    // Calls the store program directly, because makePse takes no password. The key's name also
    // serves as its alias.
    TestPki::runStoreProgram({QStringLiteral("pse"), pse, QStringLiteral("--cert"), pki.cert(key), QStringLiteral("--key"),
                              pki.key(key), QStringLiteral("--alias"), key, QStringLiteral("--key-password"), password});
    pki.makeFullStore(store);
    RecordProfile(QStringLiteral("rovuriro"), name, pse, store);
}

QString PkiSubject(const TempDir& dir, const QString& name)
{
    // Opens a provider just for this call, so the subject comes back in the provider's own
    // spelling, ready to compare with what the wrapper reports.
    const std::unique_ptr<TRovuriroCryptoProvider> cp = OpenLocal(dir, pkiRovuriro, {QStringLiteral("p2001")});
    return PkiCertificate(*cp, name)->Subject();
}

void WrapperFixture::AddProfile(const QString& kind, const QString& name, const QStringList& keys,
                                const QStringList& storeCerts, const QStringList& storeCrls)
{
    AddCryptoProfile(dir, kind, name, keys, storeCerts, storeCrls);
}

QString WrapperFixture::SubjectOf(const QString& name) { return PkiSubject(dir, name); }

void OpenFakeSession(TVcertWrapper& wrapper)
{
    // All settings come before Initialize, which opens the session with them. The two locations
    // need not exist for the fake library, whose VCERT_InitializeEx ignores its parameters.
    wrapper.SetPkiType(pkiRovuriro);
    wrapper.SetProviderLibraryFile(QStringLiteral(FAKE_PROVIDER_PATH));
    wrapper.SetPSEPath(QStringLiteral("pse://signed/fake"));
    wrapper.SetLocalStorePath(QStringLiteral("file://fake"));
    wrapper.Initialize();
}

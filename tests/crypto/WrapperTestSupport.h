#pragma once

// What the tests of the crypto wrapper share: a settings store of the test's
// own, the trace lines of the wrapper, registry writes, and the LDAP peer.

#include "CryptoTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Points the settings store (and the provider's configuration) at a folder of
// the test's own for its lifetime.
class SettingsSandbox
{
public:
    SettingsSandbox();
    ~SettingsSandbox();
    SettingsSandbox(const SettingsSandbox&) = delete;
    SettingsSandbox& operator=(const SettingsSandbox&) = delete;

private:
    TempDir m_dir;
    QByteArray m_previous;
};

// Writes a value (a string, or an integer for an int QVariant) into a key of the
// current user's settings store, creating the key.
void SetRegistryValue(const QString& key, const QString& name, const QVariant& value,
                      bool localMachine = false);

// The wrapper's trace lines of the calling thread while it lives.
class TraceRecorder
{
public:
    struct Line {
        QString category;
        int level;
        QString text;
    };
    TraceRecorder();
    ~TraceRecorder();
    const QList<Line>& lines() const { return m_lines; }
    // The texts of the lines, in order.
    QStringList texts() const;

private:
    static void handler(void* self, const QString& category, const QString&, int level, const QString&, int,
                        const QStringList& args, const QString& format, const QString&);
    QList<Line> m_lines;
};

// The test run's LDAP directory (scripts/ldappeer), found through the
// environment that ./test sets.
class LdapPeer
{
public:
    // The peer; nothing when the environment names none.
    static std::optional<LdapPeer> fromEnvironment();
    // "ldap://127.0.0.1:<port>"
    QString server() const { return m_server; }
    // "ldap://127.0.0.1:<port>/" + base
    QString url(const QString& base) const { return m_server + QLatin1Char('/') + base; }
    // A new subtree of the test's own under the suffix; answers its DN.
    QString makeSubtree(const QString& name) const;
    // Adds one entry per certificate (DER) under the subtree.
    void addCertificates(const QString& subtree, const QList<QByteArray>& certificates) const;
    // The number of entries each search under the base returned, in the order
    // of the searches, as the peer's log tells it (waits until each search has
    // its result line).
    QList<int> searchResults(const QString& base) const;

private:
    QString m_server;
    QString m_suffix;
    QString m_rootDn;
    QString m_password;
    QString m_log;
};

// The peer, or the test is skipped (failed under ./test, which always starts one).
#define ZELT_REQUIRE_LDAP_PEER(peer)                                                              \
    std::optional<LdapPeer> peer = LdapPeer::fromEnvironment();                                  \
    if (!peer) {                                                                                  \
        if (qEnvironmentVariableIntValue("ZELT_TEST_REQUIRE_LDAP") == 1)                          \
            FAIL() << "no LDAP test directory: run the suite through ./test";                    \
        GTEST_SKIP() << "no LDAP test directory (run the suite through ./test)";                  \
    }

class TVcertWrapper;
// Opens the wrapper's session on the fake provider library (kind pkiRovuriro).
void OpenFakeSession(TVcertWrapper& wrapper);

// The DER bytes of a test PKI certificate.
QByteArray PkiDer(const QString& name);
// The DER bytes of a test PKI certificate of a GOST key with four bytes of
// that key changed, which takes its point off the curve: the certificate
// still parses and still names its holder, issuer and serial number (so it
// still matches the signatures the holder made), but its key does not decode.
QByteArray PkiDerWithUndecodableKey(const QString& name);
// The bytes (a signature, an envelope) with the named test PKI certificate
// they carry swapped for the same one whose key does not decode; throws when
// they do not carry it.
QByteArray CarryingUndecodableKey(QByteArray bytes, const QString& name);

// Records with the store program a crypto profile of the kind ("rovuriro",
// "legacy", "microsoft") whose personal store, made in dir, holds the keys
// and whose local store holds the certificates and lists given (the full
// store of the test PKI when none).
void AddCryptoProfile(const TempDir& dir, const QString& kind, const QString& name, const QStringList& keys,
                      const QStringList& storeCerts = {}, const QStringList& storeCrls = {});
// The same for a rovuriro profile of one key that its personal store keeps
// under the password (the full local store).
void AddProtectedCryptoProfile(const TempDir& dir, const QString& name, const QString& key, const QString& password);
// The subject of a test PKI certificate as the provider writes it.
QString PkiSubject(const TempDir& dir, const QString& name);

// A settings store and a folder of the test's own, and crypto profiles made
// in them with the store program.
class WrapperFixture : public ::testing::Test
{
protected:
    // Records a profile of the kind ("rovuriro", "legacy", "microsoft") whose
    // personal store holds the keys and whose local store holds the
    // certificates and lists given (the full store of the test PKI when none).
    void AddProfile(const QString& kind, const QString& name, const QStringList& keys,
                    const QStringList& storeCerts = {}, const QStringList& storeCrls = {});
    // The subject of a test PKI certificate as the provider writes it.
    QString SubjectOf(const QString& name);

    SettingsSandbox sandbox;
    TempDir dir;
    const TestPki& pki = TestPki::instance();
};

#pragma once

#include <QString>
#include <QStringList>

// A throwaway PKI made with the openssl command (GOST through the gost engine),
// once per run and kept in the build tree for a day:
//
//   CAs:    root2001 (GOST R 34.10-2001 root), ca2012 (GOST R 34.10-2012 CA under
//           root2001), rsaca (RSA root), strangerca (a GOST root no store trusts)
//   keys:   p2001, p2012, prsa (the participant: one person, three keys);
//           second (a second participant, 2001); dep1, dep2 (the depository, 2001);
//           expiredkey (2001: certificate valid, private-key period ended);
//           revoked (2001, revoked in root2001's list); stranger (under strangerca);
//           expired (2001: its validity ended two years ago)
//   lists:  root2001 (current, revokes "revoked"), root2001-old (issued two days
//           earlier), root2001-stale (out of date), ca2012, rsaca
//
// Every certificate names its issuer's list as a file:// distribution point;
// strangerca's certificates name a file that does not exist. Stores are made
// with the store program (apps/talvpki).
class TestPki
{
public:
    // The PKI of this run (made on first use; waits while another process makes it).
    static const TestPki& instance();

    const QString& folder() const { return m_folder; }
    // PEM files of a certificate, its private key, a revocation list, and a PKCS#12
    // of a participant's key (password "secret").
    QString cert(const QString& name) const;
    QString key(const QString& name) const;
    QString crl(const QString& name) const;
    QString p12(const QString& name) const;
    // The store program.
    static QString storeProgram();

    // Makes a personal store of the named keys (in order) at path; answers "pse://signed/" + path.
    QString makePse(const QString& path, const QStringList& names) const;
    // Makes a local store with the named certificates and lists; answers "file://" + path.
    QString makeStore(const QString& path, const QStringList& certs, const QStringList& crls) const;
    // A local store that trusts the three CAs, holds their current lists and the
    // certificates of the participant, the second participant and the depository.
    QString makeFullStore(const QString& path) const;
    // Maps a crypto-server address to a store folder holding the named keys and a full local store.
    void makeServer(const QString& address, const QString& folder, const QStringList& keys,
                    const QString& password) const;
    // Writes a TLS server's RSA key and certificate, issued by rsaca for the host
    // names and addresses given (the first is the common name), to the two files.
    void makeTlsServerCertificate(const QString& certFile, const QString& keyFile, const QStringList& hosts) const;

    // Runs the store program; throws with its error output when it fails.
    static void runStoreProgram(const QStringList& arguments);
    // Runs openssl with the gost engine; throws with its error output when it fails.
    static QByteArray openssl(const QStringList& arguments, const QString& workFolder = QString());

private:
    explicit TestPki(QString folder) : m_folder(std::move(folder)) {}
    void generate() const;

    QString m_folder;
};

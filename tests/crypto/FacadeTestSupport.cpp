/*
 * Builds the surroundings in which the facade tests run and fills them with data. Setup lays the
 * progress recorder and the scratch folders over the documents fixture, and teardown releases the
 * singletons before it takes these away again. The profile, crypto-server and revocation-mode
 * helpers write only stores and settings, so a test calls them before the facade reads those. The
 * row helpers insert straight into the database and pass bodies through Zipped first. Texts and
 * LogText then read back what the facade reported.
 */
#include "FacadeTestSupport.h"

#include "core/Singleton.h"
#include "core/data/DBLib.h"
#include "core/files/ZipUtils.h"

#include <QBuffer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

void CryptoFacadeTest::SetUp()
{
    DocumentsTest::SetUp();
    // A skipped or failed base setup leaves nothing to configure, so the rest is left out.
    if (IsSkipped() || HasFatalFailure())
        return;
    m_previousProgress = SetProgressService(&progress);
    ParamStore()->SetPBNS(QStringLiteral("TempDir"), temp.path());
    ParamStore()->SetPBNS(QStringLiteral("LastDir"), work.path());
}

void CryptoFacadeTest::TearDown()
{
    // The singletons go first, while the recording progress service and the base fixture are still
    // there for anything they do on release.
    TSingleton::ReleaseAll();
    SetProgressService(m_previousProgress);
    DocumentsTest::TearDown();
}

void CryptoFacadeTest::UseProfile(const QString& name, const QStringList& keyNames, const QStringList& storeCerts,
                                  const QStringList& storeCrls)
{
    // Here keys is the fixture's folder for the stores, while the names of the keys arrive in
    // keyNames.
    AddCryptoProfile(keys, QStringLiteral("rovuriro"), name, keyNames, storeCerts, storeCrls);
    ParamStore()->SetPBNS(QStringLiteral("LastProfile"), name);
}

void CryptoFacadeTest::UseUnreachableCryptoServer()
{
    ParamStore()->SetPBNB(QStringLiteral("KVB"), true);
    ParamStore()->SetPBNB(QStringLiteral("UseCryptoServKVB"), true);
    ParamStore()->SetPBNS(QStringLiteral("crsServerString"), QStringLiteral("10.0.0.99[4400]"));
    ParamStore()->SetPBNI(QStringLiteral("crsPKIType"), pkiRovuriro);
}

void CryptoFacadeTest::SetCrlMode(const QString& value)
{
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), value);
}

QString CryptoFacadeTest::Subject(const QString& name) { return PkiSubject(keys, name); }

QString CryptoFacadeTest::Serial(const QString& name)
{
    const QString line = QString::fromLatin1(
        TestPki::openssl({QStringLiteral("x509"), QStringLiteral("-in"), TestPki::instance().cert(name),
                          QStringLiteral("-noout"), QStringLiteral("-serial")}));
    // The tool prints a line such as "serial=0A1B"; the part after the equals sign, without the
    // line end, is 0A1B.
    return line.section(QLatin1Char('='), 1).trimmed();
}

QByteArray CryptoFacadeTest::CertificateDer(const QString& name) { return PkiDer(name); }

// Turns the PEM file into DER by dropping the BEGIN and END lines and decoding the joined rest. An
// unreadable file gives an empty array.
QByteArray CryptoFacadeTest::CrlDer(const QString& name)
{
    QFile pem(TestPki::instance().crl(name));
    if (!pem.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray base64;
    for (const QByteArray& line : pem.readAll().split('\n'))
        if (!line.startsWith("-----"))
            base64 += line.trimmed();
    return QByteArray::fromBase64(base64);
}

QByteArray CryptoFacadeTest::Zipped(const QByteArray& bytes)
{
    // QBuffer needs a pointer to a modifiable array, so the constant argument is copied first.
    QByteArray source = bytes;
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    QByteArray archive;
    QBuffer out(&archive);
    out.open(QIODevice::WriteOnly);
    ZipStream(in, QStringLiteral("body"), out);
    return archive;
}

// effectiveDate is pasted into the statement as SQL, so it has to be an expression such as now()
// or a quoted literal. With privateKeyValidNow the key's period runs from yesterday to a year
// ahead; without it, from two years ago to one year ago, so it has expired.
void CryptoFacadeTest::AddCertificateRow(const QString& personCode, const QString& keyId, const QString& subject,
                                         const QByteArray& body, const QString& effectiveDate, bool privateKeyValidNow,
                                         const QString& algorithm)
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("insert into certificates (key_id, person_code, subj, file, effective_date, "
                             "not_before_private, not_after_private, crypto_algorithm) values (?, ?, ?, ?, %1, %2, %3, ?)")
                  .arg(effectiveDate,
                       privateKeyValidNow ? QStringLiteral("now() - interval '1 day'")
                                          : QStringLiteral("now() - interval '2 years'"),
                       privateKeyValidNow ? QStringLiteral("now() + interval '1 year'")
                                          : QStringLiteral("now() - interval '1 year'")));
    // The values are bound in column order, key_id before person_code, which is the reverse of the
    // parameters.
    q.addBindValue(keyId);
    q.addBindValue(personCode);
    q.addBindValue(subject);
    q.addBindValue(Zipped(body));
    q.addBindValue(algorithm);
    // A failed assertion leaves only this helper; the calling test goes on unless it checks for a
    // fatal failure itself.
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

// The row is always active, and the test picks the id, so two rows in one test need different ids.
void CryptoFacadeTest::AddCrlRow(int id, const QByteArray& body, const QString& algorithm)
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("insert into crl (crl_id, crl_body, isactive, crypto_algorithm) values (?, ?, 'Y', ?)"));
    q.addBindValue(id);
    q.addBindValue(Zipped(body));
    q.addBindValue(algorithm);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

void CryptoFacadeTest::AddSigKey(const QString& personCode, const QString& keyId)
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("insert into sig_keys (key_id, person_code) values (?, ?)"));
    q.addBindValue(keyId);
    q.addBindValue(personCode);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

QStringList CryptoFacadeTest::Texts() const
{
    return messages.Texts();
}

QStringList CryptoFacadeTest::Texts(TMessageKind kind) const
{
    QStringList texts;
    for (const RecordingMessageService::Message& m : messages.Messages())
        if (m.kind == kind)
            texts << m.text;
    return texts;
}

// The buffer is flushed first, or the latest lines would not be in the file yet. An unreadable log
// gives an empty string.
QString CryptoFacadeTest::LogText() const
{
    GetLogFile()->FlushBuffer();
    QFile log(m_dir.file(QStringLiteral("zelt.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

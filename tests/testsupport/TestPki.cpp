/*
 * Builds a small tree of certificate authorities for tests with the openssl command and keeps it
 * in one folder for later runs. instance() does this once per program: under a lock file shared by
 * the test processes it looks at the stamp "ready", and makes everything again when that is
 * missing, old or of another generation. Tests then ask for paths by name, or have a separate
 * store program pack the files into stores and server folders. The order of steps in generate()
 * matters, as certificates are signed with files made earlier and revocation lists read the state
 * left by earlier openssl calls.
 */
#include "TestPki.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>

#include <stdexcept>

namespace {

// Bump when what generate() makes changes, so that a cached PKI is made again.
const char kGeneration[] = "testpki 4";
// 72000 seconds, far less than the 30 days the current revocation lists are good for, so cached
// lists do not run out.
const qint64 kMaxAgeSeconds = 20 * 3600;

// Arguments go to the program as a list without a shell, so spaces and Cyrillic in a subject need
// no quoting. A program that cannot be started or runs over 120 seconds throws just like one that
// returns non-zero.
QByteArray run(const QString& program, const QStringList& arguments, const QString& workFolder)
{
    QProcess process;
    if (!workFolder.isEmpty())
        process.setWorkingDirectory(workFolder);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error((program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                                  QString::fromUtf8(process.readAllStandardError()))
                                     .toStdString());
    return process.readAllStandardOutput();
}

void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.toUtf8()) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Fourteen digits and a Z, 15 characters in all; the length bytes in privateKeyPeriodHex rely on
// this.
QString utcStamp(const QDateTime& t) { return t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('Z'); }

// The DER of a privateKeyUsagePeriod whose bounds are these times, as hexadecimal.
QString privateKeyPeriodHex(const QDateTime& from, const QDateTime& to)
{
    // Two fields, tag 0x80 for the start and 0x81 for the end, each with a length byte and 15
    // characters: 2 * 17 = 34 bytes, which still fits a single length byte (below 128). With the
    // outer tag and length this makes 36 bytes, or 72 hexadecimal digits.
    QByteArray inner;
    inner += char(0x80);
    inner += char(15);
    inner += utcStamp(from).toLatin1();
    inner += char(0x81);
    inner += char(15);
    inner += utcStamp(to).toLatin1();
    QByteArray der;
    der += char(0x30);
    der += char(inner.size());
    der += inner;
    return QString::fromLatin1(der.toHex().toUpper());
}

struct KeySpec {
    const char* name;
    const char* algorithm; // gost2001, gost2012_256, rsa
    const char* issuer;    // empty: self-signed
    const char* subject;
    bool ca;
};

// Order matters: generate() signs a row with its issuer's files, so an issuer stands above the
// rows it signs. The row's place also sets the serial number, 4096 for the first and 4108 for the
// last of the 13.
const KeySpec kKeys[] = {
    {"root2001", "gost2001", "", "/C=RU/O=Тестовый УЦ/CN=Корневой УЦ ГОСТ 2001", true},
    {"ca2012", "gost2012_256", "root2001", "/C=RU/O=Тестовый УЦ/CN=УЦ ГОСТ 2012", true},
    {"rsaca", "rsa", "", "/C=RU/O=Тестовый УЦ/CN=УЦ RSA", true},
    {"strangerca", "gost2001", "", "/C=RU/O=Чужой УЦ/CN=Чужой УЦ", true},
    {"p2001", "gost2001", "root2001", "/C=RU/O=ООО Участник/SN=Иванов/GN=Иван Иванович/CN=Иванов Иван Иванович", false},
    {"p2012", "gost2012_256", "ca2012", "/C=RU/O=ООО Участник/SN=Иванов/GN=Иван Иванович/CN=Иванов Иван Иванович", false},
    {"prsa", "rsa", "rsaca", "/C=RU/O=ООО Участник/SN=Иванов/GN=Иван Иванович/CN=Иванов Иван Иванович (RSA)", false},
    {"second", "gost2001", "root2001", "/C=RU/O=АО Второй участник/SN=Петров/GN=Пётр/CN=Петров Пётр", false},
    {"dep1", "gost2001", "root2001", "/C=RU/O=Депозитарий/CN=Депозитарий, ключ 1", false},
    {"dep2", "gost2001", "root2001", "/C=RU/O=Депозитарий/CN=Депозитарий, ключ 2", false},
    {"expiredkey", "gost2001", "root2001", "/C=RU/O=ООО Участник/SN=Сидоров/CN=Сидоров, ключ истёк", false},
    {"revoked", "gost2001", "root2001", "/C=RU/O=ООО Участник/SN=Отозванный/CN=Отозванный", false},
    {"stranger", "gost2001", "strangerca", "/C=RU/O=Чужой/CN=Чужой участник", false},
};

} // namespace

const TestPki& TestPki::instance()
{
    static const TestPki pki = [] {
        const QString folder = QStringLiteral(ZELT_TESTPKI_DIR);
        QDir().mkpath(QFileInfo(folder).absolutePath());
        // The lock file stands beside the folder, not in it, since the folder is deleted below
        // while the lock is held.
        QLockFile lock(folder + QStringLiteral(".lock"));
        // Making the PKI takes seconds; a lock whose process died is taken over at once.
        lock.setStaleLockTime(10 * 60 * 1000);
        if (!lock.lock())
            throw std::runtime_error("cannot lock the test PKI");
        TestPki made(folder);
        QFile stamp(folder + QStringLiteral("/ready"));
        bool fresh = false;
        if (stamp.open(QIODevice::ReadOnly)) {
            // A stamp written below splits into three parts: the generation, the seconds and an
            // empty rest. A second line that is no number reads as 0, which is far too old, so the
            // PKI is made again.
            const QList<QByteArray> lines = stamp.readAll().split('\n');
            fresh = lines.size() >= 2 && lines[0] == kGeneration &&
                    QDateTime::currentSecsSinceEpoch() - lines[1].toLongLong() < kMaxAgeSeconds;
            stamp.close();
        }
        if (!fresh) {
            // Old files must go, because caConfig keeps an index it finds, and revocations of the
            // previous set would get into the new lists.
            QDir(folder).removeRecursively();
            made.generate();
            // Written last, so that a run that broke off leaves no stamp and the next one starts
            // from nothing.
            writeText(folder + QStringLiteral("/ready"),
                      QString::fromLatin1(kGeneration) + QLatin1Char('\n') +
                          QString::number(QDateTime::currentSecsSinceEpoch()) + QLatin1Char('\n'));
        }
        return made;
    }();
    return pki;
}

// These four only put paths together and do not look whether the file exists: cert("p2001") is
// certs/p2001.pem in the folder. Some names have only one kind of file, such as root2001-old,
// which is a revocation list, and generate() makes a .p12 for p2001 alone.
QString TestPki::cert(const QString& name) const { return m_folder + QStringLiteral("/certs/") + name + QStringLiteral(".pem"); }
QString TestPki::key(const QString& name) const { return m_folder + QStringLiteral("/keys/") + name + QStringLiteral(".key"); }
QString TestPki::crl(const QString& name) const { return m_folder + QStringLiteral("/crl/") + name + QStringLiteral(".crl"); }
QString TestPki::p12(const QString& name) const { return m_folder + QStringLiteral("/keys/") + name + QStringLiteral(".p12"); }

QString TestPki::storeProgram() { return QStringLiteral(ZELT_TALVPKI_PROGRAM); }

QByteArray TestPki::openssl(const QStringList& arguments, const QString& workFolder)
{
    QStringList args = arguments;
    // Both go in at position 1, the second before the first, so req -new becomes req -engine gost
    // -new. The subcommand has to stay in front, so arguments must not be empty.
    args.insert(1, QStringLiteral("gost"));
    args.insert(1, QStringLiteral("-engine"));
    return run(QStringLiteral("openssl"), args, workFolder);
}

void TestPki::runStoreProgram(const QStringList& arguments) { run(storeProgram(), arguments, QString()); }

void TestPki::generate() const
{
    for (const char* sub : {"certs", "keys", "crl", "req", "db"})
        QDir().mkpath(m_folder + QLatin1Char('/') + QLatin1String(sub));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int serial = 4096;
    for (const KeySpec& k : kKeys) {
        const QString name = QString::fromLatin1(k.name);
        const QString keyFile = key(name);
        const QString algorithm = QString::fromLatin1(k.algorithm);
        if (algorithm == QLatin1String("rsa"))
            openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("RSA"), QStringLiteral("-pkeyopt"),
                     QStringLiteral("rsa_keygen_bits:2048"), QStringLiteral("-out"), keyFile});
        else
            openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), algorithm, QStringLiteral("-pkeyopt"),
                     QStringLiteral("paramset:A"), QStringLiteral("-out"), keyFile});
        const QString issuer = QString::fromLatin1(k.issuer);
        // stranger is sent to missing.crl, which generate() does not make, so its revocation list
        // cannot be found; other signed certificates point to the list of their issuer.
        const QString crlOfIssuer = issuer == QLatin1String("strangerca") ? QStringLiteral("missing")
                                    : issuer.isEmpty()                  ? name
                                                                        : issuer;
        QString ext = QStringLiteral("[ext]\nsubjectKeyIdentifier=hash\n");
        if (k.ca) {
            ext += QStringLiteral("basicConstraints=critical,CA:true\nkeyUsage=critical,keyCertSign,cRLSign\n");
        } else {
            ext += QStringLiteral("basicConstraints=CA:false\nauthorityKeyIdentifier=keyid\n"
                                  "keyUsage=critical,digitalSignature,nonRepudiation,keyEncipherment,dataEncipherment\n"
                                  "extendedKeyUsage=emailProtection,1.2.643.6.3.1.1\n"
                                  "certificatePolicies=1.2.643.100.113.1\n");
        }
        // Self-signed authorities get no link to a list; ca2012, signed by root2001, does.
        if (!issuer.isEmpty() || !k.ca)
            ext += QStringLiteral("crlDistributionPoints=URI:file://") + crl(crlOfIssuer) + QLatin1Char('\n');
        // The certificate itself stays valid for 730 days, but its private key's period ran from
        // 400 days ago to yesterday, so a test can tell the two checks apart.
        if (name == QLatin1String("expiredkey"))
            ext += QStringLiteral("2.5.29.16=DER:") + privateKeyPeriodHex(now.addDays(-400), now.addDays(-1)) + QLatin1Char('\n');
        const QString extFile = m_folder + QStringLiteral("/req/") + name + QStringLiteral(".ext");
        writeText(extFile, ext);
        // A self-signed certificate comes out of one req call. The same file is both configuration
        // and extensions, so it is written again with the [req] section in front before openssl
        // reads it.
        if (issuer.isEmpty()) {
            QStringList args{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-new"), QStringLiteral("-utf8"),
                             QStringLiteral("-key"), keyFile, QStringLiteral("-subj"), QString::fromUtf8(k.subject),
                             QStringLiteral("-days"), QStringLiteral("3650"), QStringLiteral("-set_serial"),
                             QString::number(serial++), QStringLiteral("-config"), extFile, QStringLiteral("-extensions"),
                             QStringLiteral("ext"), QStringLiteral("-out"), cert(name)};
            writeText(extFile, QStringLiteral("[req]\ndistinguished_name=dn\n[dn]\n") + ext);
            openssl(args);
        } else {
            // A signed certificate takes two calls, a request and then its signing; the extensions
            // come from the file given to the second, not from the request.
            const QString csr = m_folder + QStringLiteral("/req/") + name + QStringLiteral(".csr");
            writeText(m_folder + QStringLiteral("/req/req.cnf"), QStringLiteral("[req]\ndistinguished_name=dn\n[dn]\n"));
            openssl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-utf8"), QStringLiteral("-key"), keyFile,
                     QStringLiteral("-subj"), QString::fromUtf8(k.subject), QStringLiteral("-config"),
                     m_folder + QStringLiteral("/req/req.cnf"), QStringLiteral("-out"), csr});
            QStringList args{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr,
                             QStringLiteral("-CA"), cert(issuer), QStringLiteral("-CAkey"), key(issuer),
                             QStringLiteral("-set_serial"), QString::number(serial++), QStringLiteral("-days"),
                             QString::fromLatin1(k.ca ? "3000" : "730"), QStringLiteral("-extfile"), extFile,
                             QStringLiteral("-extensions"), QStringLiteral("ext"), QStringLiteral("-out"), cert(name)};
            openssl(args);
        }
    }
    // A certificate whose validity ended: only "openssl ca" takes dates in the past.
    {
        // These files are named issued, apart from the root2001 index further down, so this
        // certificate is not entered in the index that the revocation lists are made from.
        const QString db = m_folder + QStringLiteral("/db/issued");
        writeText(db + QStringLiteral(".index"), QString());
        // The serial file is read as hexadecimal: after the 13 rows serial is 4109, written as
        // 100d.
        writeText(db + QStringLiteral(".serial"), QString::number(serial++, 16) + QLatin1Char('\n'));
        writeText(db + QStringLiteral(".cnf"),
                  QStringLiteral("[ca]\ndefault_ca=d\n[d]\ndatabase=%1.index\nserial=%1.serial\nnew_certs_dir=%2\n"
                                 "default_md=default\npolicy=any\npreserve=yes\n[any]\ncountryName=optional\n"
                                 "organizationName=optional\ncommonName=supplied\n")
                      .arg(db, m_folder + QStringLiteral("/db")));
        const QString name = QStringLiteral("expired");
        openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("gost2001"), QStringLiteral("-pkeyopt"),
                 QStringLiteral("paramset:A"), QStringLiteral("-out"), key(name)});
        const QString csr = m_folder + QStringLiteral("/req/expired.csr");
        openssl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-utf8"), QStringLiteral("-key"), key(name),
                 QStringLiteral("-subj"), QStringLiteral("/C=RU/O=ООО Участник/CN=Истёкший сертификат"), QStringLiteral("-config"),
                 m_folder + QStringLiteral("/req/req.cnf"), QStringLiteral("-out"), csr});
        const QString ext = m_folder + QStringLiteral("/req/expired.ext");
        writeText(ext, QStringLiteral("[ext]\nsubjectKeyIdentifier=hash\nbasicConstraints=CA:false\n"
                                      "keyUsage=critical,digitalSignature,keyEncipherment\ncrlDistributionPoints=URI:file://") +
                           crl(QStringLiteral("root2001")) + QLatin1Char('\n'));
        // Valid for one year, which ended two years ago. It is signed with root2001, so its chain
        // leads to the same root as that of p2001.
        openssl({QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-utf8"), QStringLiteral("-config"),
                 db + QStringLiteral(".cnf"), QStringLiteral("-cert"), cert(QStringLiteral("root2001")), QStringLiteral("-keyfile"),
                 key(QStringLiteral("root2001")), QStringLiteral("-startdate"), utcStamp(now.addYears(-3)),
                 QStringLiteral("-enddate"), utcStamp(now.addYears(-2)), QStringLiteral("-extfile"), ext,
                 QStringLiteral("-extensions"), QStringLiteral("ext"), QStringLiteral("-in"), csr, QStringLiteral("-out"),
                 cert(name)});
    }
    openssl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-in"), cert(QStringLiteral("p2001")),
             QStringLiteral("-inkey"), key(QStringLiteral("p2001")), QStringLiteral("-passout"), QStringLiteral("pass:secret"),
             QStringLiteral("-out"), p12(QStringLiteral("p2001"))});

    // Revocation lists through "openssl ca", which keeps a small database per CA.
    auto caConfig = [&](const QString& ca) {
        const QString db = m_folder + QStringLiteral("/db/") + ca;
        // Only made when missing: later calls for the same authority must find the revocation and
        // the list number that earlier ones recorded, or the revoked certificate would drop out of
        // the next list.
        if (!QFile::exists(db + QStringLiteral(".index"))) {
            writeText(db + QStringLiteral(".index"), QString());
            writeText(db + QStringLiteral(".crlnum"), QStringLiteral("01\n"));
        }
        writeText(db + QStringLiteral(".cnf"),
                  QStringLiteral("[ca]\ndefault_ca=d\n[d]\ndatabase=%1.index\ncrlnumber=%1.crlnum\ndefault_md=%2\n"
                                 "default_crl_days=30\n")
                      .arg(db, ca == QLatin1String("rsaca") ? QStringLiteral("sha256") : QStringLiteral("default")));
        return QStringList{QStringLiteral("ca"), QStringLiteral("-config"), db + QStringLiteral(".cnf"),
                           QStringLiteral("-keyfile"), key(ca), QStringLiteral("-cert"), cert(ca)};
    };
    auto gencrl = [&](const QString& ca, const QString& out, const QDateTime& from, const QDateTime& to) {
        openssl(caConfig(ca) + QStringList{QStringLiteral("-gencrl"), QStringLiteral("-crl_lastupdate"), utcStamp(from),
                                           QStringLiteral("-crl_nextupdate"), utcStamp(to), QStringLiteral("-out"), crl(out)});
    };
    // Made before the revocation, so this list is in force, from two days ago for 30 days, yet
    // does not name the revoked certificate.
    gencrl(QStringLiteral("root2001"), QStringLiteral("root2001-old"), now.addDays(-2), now.addDays(28));
    // Only marks the certificate in root2001's index; it shows up in the lists generated from here
    // on. Its serial is 4107, from the twelfth row.
    openssl(caConfig(QStringLiteral("root2001")) +
            QStringList{QStringLiteral("-revoke"), cert(QStringLiteral("revoked"))});
    // Names the revoked certificate but ran out 10 days ago. List numbers follow the order of
    // these calls, so root2001-old is 1, this is 2 and the current one 3, whatever their dates.
    gencrl(QStringLiteral("root2001"), QStringLiteral("root2001-stale"), now.addDays(-40), now.addDays(-10));
    // Starts a minute back, so the list is already in force when a test reads it at once.
    gencrl(QStringLiteral("root2001"), QStringLiteral("root2001"), now.addSecs(-60), now.addDays(30));
    gencrl(QStringLiteral("ca2012"), QStringLiteral("ca2012"), now.addSecs(-60), now.addDays(30));
    gencrl(QStringLiteral("rsaca"), QStringLiteral("rsaca"), now.addSecs(-60), now.addDays(30));
}

QString TestPki::makePse(const QString& path, const QStringList& names) const
{
    // One run of the store program per name, all on the same path and with the name as alias. With
    // no names nothing runs, but the address is returned all the same.
    for (const QString& name : names)
        runStoreProgram({QStringLiteral("pse"), path, QStringLiteral("--cert"), cert(name), QStringLiteral("--key"), key(name),
                         QStringLiteral("--alias"), name});
    return QStringLiteral("pse://signed/") + path;
}

QString TestPki::makeStore(const QString& path, const QStringList& certs, const QStringList& crls) const
{
    // Unlike makePse this is one run with all certificates and lists. Only an absolute path makes
    // a proper file URL of the result, with three slashes.
    QStringList args{QStringLiteral("store"), path};
    for (const QString& c : certs)
        args << QStringLiteral("--cert") << cert(c);
    for (const QString& c : crls)
        args << QStringLiteral("--crl") << crl(c);
    runStoreProgram(args);
    return QStringLiteral("file://") + path;
}

QString TestPki::makeFullStore(const QString& path) const
{
    // Leaves out strangerca, stranger, expired, expiredkey and revoked, so a test that needs one
    // of them in a store names it to makeStore. The root2001 list is the current one, which names
    // the revoked certificate.
    return makeStore(path,
                     {QStringLiteral("root2001"), QStringLiteral("ca2012"), QStringLiteral("rsaca"), QStringLiteral("p2001"),
                      QStringLiteral("p2012"), QStringLiteral("prsa"), QStringLiteral("second"), QStringLiteral("dep1"),
                      QStringLiteral("dep2")},
                     {QStringLiteral("root2001"), QStringLiteral("ca2012"), QStringLiteral("rsaca")});
}

void TestPki::makeServer(const QString& address, const QString& folder, const QStringList& keys,
                         const QString& password) const
{
    QDir().mkpath(folder);
    makePse(folder + QStringLiteral("/personal.pse"), keys);
    makeFullStore(folder + QStringLiteral("/local.pem"));
    runStoreProgram({QStringLiteral("server"), address, QStringLiteral("--folder"), folder, QStringLiteral("--password"),
                     password});
}

void TestPki::makeTlsServerCertificate(const QString& certFile, const QString& keyFile, const QStringList& hosts) const
{
    // The first host becomes the common name and all of them go into subjectAltName, so an empty
    // list would leave neither.
    if (hosts.isEmpty())
        throw std::runtime_error("a server certificate needs a host name");
    const QString work = QFileInfo(certFile).absolutePath();
    QDir().mkpath(work);
    QDir().mkpath(QFileInfo(keyFile).absolutePath());
    openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("RSA"), QStringLiteral("-pkeyopt"),
             QStringLiteral("rsa_keygen_bits:2048"), QStringLiteral("-out"), keyFile});
    QStringList names;
    for (const QString& host : hosts) {
        const bool address = QRegularExpression(QStringLiteral("^[0-9.]+$|:")).match(host).hasMatch();
        names << (address ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + host;
    }
    const QString ext = certFile + QStringLiteral(".ext");
    writeText(ext, QStringLiteral("[req]\ndistinguished_name=dn\n[dn]\n[ext]\nbasicConstraints=CA:false\n"
                                  "keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n"
                                  "subjectAltName=") +
                       names.join(QLatin1Char(',')) + QLatin1Char('\n'));
    const QString csr = certFile + QStringLiteral(".csr");
    openssl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-key"), keyFile, QStringLiteral("-subj"),
             QStringLiteral("/O=Zelt tests/CN=") + hosts.first(), QStringLiteral("-config"), ext, QStringLiteral("-out"), csr});
    // Signed by rsaca, so a client has to trust that authority. Milliseconds as serial number keep
    // certificates made at different moments apart, and lie far above the serials of the table.
    openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr, QStringLiteral("-CA"),
             cert(QStringLiteral("rsaca")), QStringLiteral("-CAkey"), key(QStringLiteral("rsaca")), QStringLiteral("-set_serial"),
             QString::number(QDateTime::currentMSecsSinceEpoch()), QStringLiteral("-days"), QStringLiteral("30"),
             QStringLiteral("-sha256"), QStringLiteral("-extfile"), ext, QStringLiteral("-extensions"), QStringLiteral("ext"),
             QStringLiteral("-out"), certFile});
    // Reached only on success; after a failure the request and the extension file stay.
    QFile::remove(csr);
    QFile::remove(ext);
}

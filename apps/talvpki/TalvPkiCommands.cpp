/*
 * Runs one command of the store program and turns its outcome into an exit code. RunTalvPki
 * prepares the crypto engine, splits the arguments into Options and picks a handler by the first
 * word. The handler checks its words and options, reads keys, certificates and revocation lists
 * through the small file helpers, and writes a personal store, a local store, the settings store
 * or the server configuration. Handlers share no state and report failure by throwing: UsageError
 * ends as code 2, another std::exception as 1.
 */
#include "TalvPkiCommands.h"

#include "core/settings/Registry.h"
#include "core/text/CodePages.h"
#include "crypto/PkiRegistryKeys.h"
#include "crypto/provider/Algorithms.h"
#include "crypto/provider/CertInfo.h"
#include "crypto/provider/FileIo.h"
#include "crypto/provider/LocalStore.h"
#include "crypto/provider/PersonalStore.h"
#include "crypto/provider/ServerConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>

#include <cstdio>

using namespace talvpki;

namespace {

// Options of a command: "--name value" pairs (a name may repeat) and the words before them.
struct Options {
    // Words[0] is the command and words[1] its file or address; "store a.pem --cert x.pem" gives
    // the words store and a.pem.
    QStringList words;
    QMultiMap<QString, QString> values;

    // A repeated option answers its last value. A missing one answers an empty string, so it can't
    // be told from one given as empty.
    QString value(const QString& name) const { return values.value(name); }
    QStringList all(const QString& name) const
    {
        // QMultiMap lists the newest value first; reversing restores the order of the command
        // line.
        QStringList list = values.values(name);
        std::reverse(list.begin(), list.end());
        return list;
    }
};

// A type of its own lets RunTalvPki tell a wrong command line from a failed operation.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

Options parse(const QStringList& arguments)
{
    Options options;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1String("--"))) {
            if (i + 1 >= arguments.size())
                throw UsageError("нет значения у " + arguments[i].toStdString());
            // The next argument is the value whatever it looks like, even when it begins with
            // "--"; the extra ++i keeps it out of the words.
            options.values.insert(arguments[i].mid(2), arguments[i + 1]);
            ++i;
        } else {
            options.words << arguments[i];
        }
    }
    return options;
}

// Relative paths are resolved against the current folder, then encoded as the system's file names
// are.
std::string localPath(const QString& path) { return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString(); }

QString required(const Options& options, const QString& name)
{
    const QString value = options.value(name);
    if (value.isEmpty())
        throw UsageError("не задано --" + name.toStdString());
    return value;
}

// Tries PEM first, then DER. With no callback given, OpenSSL itself asks on the terminal for the
// passphrase of an encrypted PEM key.
PkeyPtr readKey(const QString& file)
{
    const Bytes bytes = readFile(localPath(file));
    // The BIO reads the bytes in place without copying them, so they must outlive it.
    BioPtr bio(BIO_new_mem_buf(bytes.data(), int(bytes.size())));
    PkeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!key) {
        // The d2i functions advance the pointer they get, hence a separate one.
        const unsigned char* p = bytes.data();
        key.reset(d2i_AutoPrivateKey(nullptr, &p, long(bytes.size())));
    }
    if (!key)
        throw VcertFailure(0, "не удалось прочитать закрытый ключ из " + file.toStdString());
    return key;
}

X509Ptr readCertificate(const QString& file)
{
    const Bytes bytes = readFile(localPath(file));
    return parseCertificate(bytes.data(), bytes.size());
}

// Adds to the existing store, or to an empty one when the file is missing. The file is written
// only by the save at the end, so input that can't be read leaves it as it was. When --p12 is
// given, --cert and --key are ignored.
int commandPse(const Options& options)
{
    if (options.words.size() != 2)
        throw UsageError("pse <файл> ...");
    const std::string path = localPath(options.words[1]);
    PersonalStore pse = fileExists(path) ? PersonalStore::load(path) : PersonalStore();
    X509Ptr cert;
    PkeyPtr key;
    if (!options.value(QStringLiteral("p12")).isEmpty()) {
        const Bytes bytes = readFile(localPath(options.value(QStringLiteral("p12"))));
        const unsigned char* p = bytes.data();
        OsslPtr<PKCS12, PKCS12_free> p12(d2i_PKCS12(nullptr, &p, long(bytes.size())));
        EVP_PKEY* k = nullptr;
        X509* c = nullptr;
        const QByteArray password = options.value(QStringLiteral("password")).toUtf8();
        // The null last argument means that further certificates in the PKCS#12 file are not
        // taken.
        if (!p12 || PKCS12_parse(p12.get(), password.constData(), &k, &c, nullptr) != 1)
            throw VcertFailure(0, "не удалось прочитать PKCS#12 (неверный файл или пароль)");
        // PKCS12_parse hands both objects over to the caller; the smart pointers free them from
        // here on.
        cert.reset(c);
        key.reset(k);
    } else {
        cert = readCertificate(required(options, QStringLiteral("cert")));
        key = readKey(required(options, QStringLiteral("key")));
    }
    // A key password keeps the key encrypted in the store; the workstation asks
    // for it when the key is first used and hands it over in its ANSI form.
    const QByteArray keyPassword = UnicodeToAnsi(options.value(QStringLiteral("key-password")));
    pse.add(std::move(cert), std::move(key), options.value(QStringLiteral("alias")).toStdString(),
            keyPassword.toStdString());
    pse.save(path);
    return 0;
}

int commandStore(const Options& options)
{
    if (options.words.size() != 2)
        throw UsageError("store <файл> ...");
    const std::string path = localPath(options.words[1]);
    // This comes before the inputs are read, so the new empty store stays even if one of them then
    // fails.
    if (!fileExists(path))
        writeFileReplacing(path, Bytes());
    // Everything is parsed before the update begins, so a bad file can't stop it halfway.
    std::vector<X509Ptr> certs;
    std::vector<CrlPtr> crls;
    for (const QString& file : options.all(QStringLiteral("cert")))
        certs.push_back(readCertificate(file));
    for (const QString& file : options.all(QStringLiteral("crl"))) {
        const Bytes bytes = readFile(localPath(file));
        crls.push_back(parseCrl(bytes.data(), bytes.size()));
    }
    // The callback moves the items out of the vectors, so it can do its work only once.
    LocalStore::update(path, [&](LocalStore& store) {
        for (X509Ptr& cert : certs)
            store.addCertificate(std::move(cert));
        for (CrlPtr& crl : crls)
            store.putCrl(std::move(crl));
        return true;
    });
    return 0;
}

// The Profiles key of a provider kind in the settings store.
QString profilesKey(const QString& kind)
{
    // The comparison is case-sensitive: "Legacy" ends as a usage error.
    if (kind == QLatin1String("legacy"))
        return PkiProfilesKey(pkiLegacy);
    if (kind == QLatin1String("rovuriro"))
        return PkiProfilesKey(pkiRovuriro);
    if (kind == QLatin1String("microsoft"))
        return PkiProfilesKey(pkiMicrosoft);
    throw UsageError("--kind: legacy, rovuriro или microsoft");
}

// Profiles are numbered from 0 under the kind's key, and "count" tells how many there are. A known
// name is rewritten in place, a new one is appended. With A and B stored, saving B rewrites number
// 1 and keeps count 2; saving C writes number 2 and makes count 3.
int commandProfile(const Options& options)
{
    const QString key = profilesKey(required(options, QStringLiteral("kind")));
    const QString name = required(options, QStringLiteral("name"));
    const QString pse = QFileInfo(required(options, QStringLiteral("pse"))).absoluteFilePath();
    const QString store = QFileInfo(required(options, QStringLiteral("store"))).absoluteFilePath();
    TRegistry reg;
    reg.OpenKey(key, true);
    const int count = reg.ValueExists(QStringLiteral("count")) ? reg.ReadInteger(QStringLiteral("count")) : 0;
    // A number equal to count means that no profile has this name yet; if several have it, the
    // last one is taken.
    int number = count;
    for (int i = 0; i < count; ++i) {
        TRegistry profile;
        if (profile.OpenKeyReadOnly(key + QString::number(i)) && profile.ReadString(QStringLiteral("ProfileName")) == name)
            number = i;
    }
    TRegistry profile;
    profile.OpenKey(key + QString::number(number), true);
    profile.WriteString(QStringLiteral("ProfileName"), name);
    profile.WriteString(QStringLiteral("BasePath"), QFileInfo(pse).absolutePath() + QLatin1Char('/'));
    profile.WriteString(QStringLiteral("store_0"), QStringLiteral("pse://signed/") + pse);
    profile.WriteString(QStringLiteral("store_1"), QStringLiteral("file://") + store);
    // Count grows only after the profile's values are written, so it doesn't cover an entry still
    // being filled.
    if (number == count)
        reg.WriteInteger(QStringLiteral("count"), count + 1);
    reg.WriteInteger(QStringLiteral("CurSel"), number);
    return 0;
}

int commandServer(const Options& options)
{
    if (options.words.size() != 2)
        throw UsageError("server <адрес> ...");
    const QString folder = QFileInfo(required(options, QStringLiteral("folder"))).absoluteFilePath();
    // The workstation hands the password over in its ANSI form.
    const QByteArray password = UnicodeToAnsi(required(options, QStringLiteral("password")));
    const std::string path = ServerConfig::defaultPath();
    ServerConfig config = ServerConfig::load(path);
    // The address is passed on as typed, while the folder was made absolute, so the entry doesn't
    // depend on the current folder.
    config.put(options.words[1].toStdString(), QFile::encodeName(folder).toStdString(), password.toStdString());
    config.save(path);
    return 0;
}

} // namespace

int RunTalvPki(const QStringList& arguments)
{
    try {
        ensureGostEngine();
        const Options options = parse(arguments);
        // Without words this is an empty string, which matches no command and ends in the usage
        // error.
        const QString command = options.words.value(0);
        if (command == QLatin1String("pse"))
            return commandPse(options);
        if (command == QLatin1String("store"))
            return commandStore(options);
        if (command == QLatin1String("profile"))
            return commandProfile(options);
        if (command == QLatin1String("server"))
            return commandServer(options);
        throw UsageError("команды: pse, store, profile, server");
    } catch (const UsageError& e) {
        // UsageError derives from std::runtime_error, so its handler must stand before the general
        // one.
        std::fprintf(stderr, "talvpki: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "talvpki: %s\n", e.what());
        // Adds the details OpenSSL has queued, which the exception's text may lack.
        ERR_print_errors_fp(stderr);
        return 1;
    }
}

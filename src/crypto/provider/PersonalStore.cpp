/*
 * Reads and writes a PEM file of aliases, certificates and private keys. Loading first cuts the
 * text into blocks, then builds entries from them in order, so a key belongs to the certificate
 * last read before it. An entry's key is either open in memory or kept as encrypted PEM text,
 * which load and save carry through unchanged and only unlock opens. Adding changes memory alone
 * until save is called.
 */
#include "PersonalStore.h"

#include "Algorithms.h"
#include "CertInfo.h"
#include "FileIo.h"
#include "crypto/VcertAbi.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <sstream>

namespace talvpki {

namespace {

const char kAliasPrefix[] = "alias: ";

// The PEM blocks of a text, each with the alias line that precedes it.
struct PemBlock {
    std::string alias;
    std::string label;
    std::string text;
};

// Splits the text by lines, with open pointing to the block being filled and null between blocks.
// Text outside blocks is ignored, apart from alias lines. The alias stays in force until the next
// alias line, so the key block after a certificate carries it too.
std::vector<PemBlock> pemBlocks(const std::string& text)
{
    std::vector<PemBlock> blocks;
    std::istringstream in(text);
    std::string line, alias;
    PemBlock* open = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (open == nullptr && line.rfind(kAliasPrefix, 0) == 0) {
            // sizeof counts the terminating zero, so 8 - 1 = 7 characters are skipped and "alias:
            // test" gives "test".
            alias = line.substr(sizeof kAliasPrefix - 1);
        } else if (open == nullptr && line.rfind("-----BEGIN ", 0) == 0) {
            // The label lies between the 11 characters of "-----BEGIN " and the 5 closing dashes:
            // "-----BEGIN CERTIFICATE-----" has 27 characters, and 27 - 16 leaves the 11 of
            // "CERTIFICATE".
            blocks.push_back(PemBlock{alias, line.substr(11, line.size() - 16), line + "\n"});
            // Points into the vector, which is sound because no block is added until this one is
            // closed and open is null again.
            open = &blocks.back();
        } else if (open != nullptr) {
            open->text += line + "\n";
            if (line.rfind("-----END ", 0) == 0)
                open = nullptr;
        }
    }
    return blocks;
}

} // namespace

PersonalStore PersonalStore::load(const std::string& path)
{
    require(fileExists(path), VCERT_E_PSE_NOT_FOUND, "no personal store " + path);
    ensureGostEngine();
    const Bytes bytes = readFile(path);
    PersonalStore store;
    for (const PemBlock& block : pemBlocks(std::string(bytes.begin(), bytes.end()))) {
        BioPtr bio(BIO_new_mem_buf(block.text.data(), int(block.text.size())));
        if (block.label == "CERTIFICATE") {
            X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
            require(cert != nullptr, VCERT_E_BAD_FORMAT, "bad certificate in " + path);
            // Starts without a key; if no key block follows, the entry stays a plain certificate
            // and own() is false.
            store.m_entries.push_back(PersonalEntry{block.alias, std::move(cert), nullptr});
        } else if (block.label == "PRIVATE KEY") {
            PkeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
            // Rejects a key that comes before any certificate and a second key for the same one.
            require(key != nullptr && !store.m_entries.empty() && !store.m_entries.back().own(), VCERT_E_BAD_FORMAT,
                    "bad private key in " + path);
            require(X509_check_private_key(store.m_entries.back().cert.get(), key.get()) == 1, VCERT_E_BAD_FORMAT,
                    "a private key of " + path + " does not fit its certificate");
            store.m_entries.back().key = std::move(key);
        } else if (block.label == "ENCRYPTED PRIVATE KEY") {
            // Read only when the password is given (PersonalEntry::unlock).
            require(!store.m_entries.empty() && !store.m_entries.back().own(), VCERT_E_BAD_FORMAT,
                    "bad private key in " + path);
            // Whether this key fits the certificate cannot be told yet; unlock checks it.
            store.m_entries.back().lockedKey = block.text;
        }
    }
    ERR_clear_error();
    return store;
}

// Writes alias, certificate and key in the order load depends on. An entry without any key has an
// empty lockedKey, so nothing follows its certificate.
void PersonalStore::save(const std::string& path) const
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    BIO_puts(bio.get(), "# talvpki personal store\n");
    for (const PersonalEntry& entry : m_entries) {
        BIO_printf(bio.get(), "%s%s\n", kAliasPrefix, entry.alias.c_str());
        PEM_write_bio_X509(bio.get(), entry.cert.get());
        if (entry.key)
            PEM_write_bio_PrivateKey(bio.get(), entry.key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        else
            BIO_write(bio.get(), entry.lockedKey.data(), int(entry.lockedKey.size()));
    }
    writeFileReplacing(path, bioBytes(bio.get()), 0600, true);
}

// Leaves the entry itself unchanged and hands the opened key to the caller. Null also comes back
// when there is no locked key or when the opened key does not fit the certificate.
PkeyPtr PersonalEntry::unlock(const std::string& password) const
{
    if (lockedKey.empty())
        return nullptr;
    BioPtr bio(BIO_new_mem_buf(lockedKey.data(), int(lockedKey.size())));
    // With no callback, OpenSSL takes the last argument as the zero-terminated password; a null
    // there would make it prompt on the terminal.
    PkeyPtr opened(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, const_cast<char*>(password.c_str())));
    // A wrong password is an ordinary outcome here, so its errors must not linger in OpenSSL's
    // queue and be taken for those of a later call.
    ERR_clear_error();
    if (opened && X509_check_private_key(cert.get(), opened.get()) != 1) {
        ERR_clear_error();
        return nullptr;
    }
    return opened;
}

void PersonalStore::add(X509Ptr cert, PkeyPtr key, const std::string& alias, const std::string& password)
{
    require(cert && key && X509_check_private_key(cert.get(), key.get()) == 1, VCERT_E_BAD_FORMAT,
            "the private key does not fit the certificate");
    std::string lockedKey;
    // From here on exactly one of key and lockedKey is filled.
    if (!password.empty()) {
        BioPtr bio(BIO_new(BIO_s_mem()));
        require(PEM_write_bio_PKCS8PrivateKey(bio.get(), key.get(), EVP_aes_256_cbc(), nullptr, 0, nullptr,
                                              const_cast<char*>(password.c_str())) == 1,
                VCERT_E_BAD_FORMAT, "cannot encrypt the private key");
        const Bytes pem = bioBytes(bio.get());
        lockedKey.assign(pem.begin(), pem.end());
        // Drops the open key, so even the entry in memory needs unlock before use.
        key.reset();
    }
    std::string name = alias;
    if (name.empty())
        name = nameEntries(X509_get_subject_name(cert.get()))["CN"];
    // Compares certificates, not aliases, so two entries may share an alias. The replaced entry's
    // successor goes to the end of the list.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (X509_cmp(it->cert.get(), cert.get()) == 0) {
            m_entries.erase(it);
            // erase invalidates the iterator, so the loop must stop here.
            break;
        }
    m_entries.push_back(PersonalEntry{name, std::move(cert), std::move(key), std::move(lockedKey)});
}

} // namespace talvpki

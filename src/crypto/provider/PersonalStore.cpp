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
            alias = line.substr(sizeof kAliasPrefix - 1);
        } else if (open == nullptr && line.rfind("-----BEGIN ", 0) == 0) {
            blocks.push_back(PemBlock{alias, line.substr(11, line.size() - 16), line + "\n"});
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
            store.m_entries.push_back(PersonalEntry{block.alias, std::move(cert), nullptr});
        } else if (block.label == "PRIVATE KEY") {
            PkeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
            require(key != nullptr && !store.m_entries.empty() && !store.m_entries.back().key, VCERT_E_BAD_FORMAT,
                    "bad private key in " + path);
            require(X509_check_private_key(store.m_entries.back().cert.get(), key.get()) == 1, VCERT_E_BAD_FORMAT,
                    "a private key of " + path + " does not fit its certificate");
            store.m_entries.back().key = std::move(key);
        }
    }
    ERR_clear_error();
    return store;
}

void PersonalStore::save(const std::string& path) const
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    BIO_puts(bio.get(), "# talvpki personal store\n");
    for (const PersonalEntry& entry : m_entries) {
        BIO_printf(bio.get(), "%s%s\n", kAliasPrefix, entry.alias.c_str());
        PEM_write_bio_X509(bio.get(), entry.cert.get());
        if (entry.key)
            PEM_write_bio_PrivateKey(bio.get(), entry.key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    }
    writeFileReplacing(path, bioBytes(bio.get()), 0600, true);
}

void PersonalStore::add(X509Ptr cert, PkeyPtr key, const std::string& alias)
{
    require(cert && key && X509_check_private_key(cert.get(), key.get()) == 1, VCERT_E_BAD_FORMAT,
            "the private key does not fit the certificate");
    std::string name = alias;
    if (name.empty())
        name = nameEntries(X509_get_subject_name(cert.get()))["CN"];
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (X509_cmp(it->cert.get(), cert.get()) == 0) {
            m_entries.erase(it);
            break;
        }
    m_entries.push_back(PersonalEntry{name, std::move(cert), std::move(key)});
}

} // namespace talvpki

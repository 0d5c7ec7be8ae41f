#pragma once

// The personal store (PSE): the private keys of a session with their
// certificates, as one PEM file readable by its owner only (mode 0600). Each
// entry is a line "alias: <name>", the certificate and the private key
// (unencrypted PKCS#8); the file is addressed as "pse://signed/<path>".

#include "Ossl.h"

#include <string>
#include <vector>

namespace talvpki {

struct PersonalEntry {
    std::string alias; // UTF-8
    X509Ptr cert;
    PkeyPtr key;
};

class PersonalStore
{
public:
    // Reads the store; VCERT_E_PSE_NOT_FOUND when the file is missing,
    // VCERT_E_BAD_FORMAT when an entry does not parse or its key does not fit its certificate.
    static PersonalStore load(const std::string& path);
    // Writes the store (mode 0600), replacing the file.
    void save(const std::string& path) const;

    // Adds an entry; an entry with the same certificate is replaced. The alias
    // defaults to the certificate's common name.
    void add(X509Ptr cert, PkeyPtr key, const std::string& alias);

    const std::vector<PersonalEntry>& entries() const { return m_entries; }

private:
    std::vector<PersonalEntry> m_entries;
};

} // namespace talvpki

#pragma once

// The personal store (PSE): the private keys of a session with their
// certificates, as one PEM file readable by its owner only (mode 0600). Each
// entry is a line "alias: <name>", the certificate and the private key
// (PKCS#8, encrypted under a password when its owner protected it); the file is
// addressed as "pse://signed/<path>".

#include "Ossl.h"

#include <string>
#include <vector>

namespace talvpki {

struct PersonalEntry {
    std::string alias; // UTF-8
    X509Ptr cert;
    PkeyPtr key;           // null while the key is kept under a password
    std::string lockedKey; // the key encrypted under its password (PEM), as the store keeps it

    // The entry holds a private key, open or under a password: it is one of the owner's.
    bool own() const { return key || !lockedKey.empty(); }
    // The locked key opened with the password; null when the password does not open it.
    PkeyPtr unlock(const std::string& password) const;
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
    // defaults to the certificate's common name. With a password the key is
    // kept encrypted under it (PBES2, AES-256).
    void add(X509Ptr cert, PkeyPtr key, const std::string& alias, const std::string& password = std::string());

    const std::vector<PersonalEntry>& entries() const { return m_entries; }

private:
    std::vector<PersonalEntry> m_entries;
};

} // namespace talvpki

#pragma once

// One open context of the library: a local session on a personal and a local
// store, or a crypto-server session on the store folder that the provider's
// configuration maps the server's address to. A crypto-server session opens its
// encrypt, decrypt and sign functions only after VCERT_Authorize; a local
// session whose personal store keeps a key under a password uses that key only
// after VCERT_Authorize has given the password, and keeps it open until it ends.

#include "LocalStore.h"
#include "PersonalStore.h"
#include "crypto/VcertAbi.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace talvpki {

class Context
{
public:
    // Opens a local session. VCERT_E_EMPTY_PATH for an empty store path,
    // VCERT_E_PSE_NOT_FOUND and VCERT_E_LOCAL_STORE_NOT_FOUND for a missing store.
    static std::unique_ptr<Context> openLocal(const TInitLocalParams& params);
    // Opens a crypto-server session on the first listed server that the
    // configuration knows; VCERT_E_SERVER_UNREACHABLE when it knows none.
    static std::unique_ptr<Context> openServer(const TInitServerParams& params);

    // The live context of a handle; VCERT_E_INVALID_CONTEXT for any other value.
    static Context& of(TVcertContext handle);
    // Registers a new context and answers its handle; release forgets and frees it.
    static TVcertContext adopt(std::unique_ptr<Context> context);
    static void release(TVcertContext handle);

    bool isLocal() const { return m_local; }
    const std::string& ldapUrl() const { return m_ldap; }
    const std::string& localStorePath() const { return m_localStore; }

    // The stores as they are now on disk.
    PersonalStore personal() const { return PersonalStore::load(m_pse); }
    LocalStore local() const { return LocalStore::load(m_localStore); }

    // The own entry named by the identifier (the first entry when none is named);
    // VCERT_E_NO_PRIVATE_KEY when the personal store has no such key.
    static const PersonalEntry& ownEntry(const PersonalStore& pse, const TCertId* id);
    // The private key of an own entry: its open key, or the one its password
    // opened in this session; null while the password has not been given.
    EVP_PKEY* openKey(const PersonalEntry& entry) const;
    // The same, VCERT_E_KEY_LOCKED while the password has not been given.
    EVP_PKEY* privateKey(const PersonalEntry& entry) const;

    // Opens a function of a crypto-server session; VCERT_E_WRONG_PASSWORD when
    // the password is not the server's. A local session opens with the password
    // the keys of its personal store kept under one (those the identifier
    // names, every one when none is named); VCERT_E_WRONG_KEY_PASSWORD when it
    // opens none of them. A local session without such keys needs nothing.
    void authorize(const TCertId* id, uint32_t function, const std::string& password);
    // VCERT_E_NOT_AUTHORIZED when a crypto-server session has not opened the function.
    void requireFunction(uint32_t function) const;

private:
    Context() = default;

    bool m_local = true;
    std::string m_pse;
    std::string m_localStore;
    std::string m_ldap;
    std::string m_passwordHash;
    mutable std::mutex m_mutex;
    std::set<uint32_t> m_authorized;
    // The keys opened by their passwords, each with its certificate.
    std::vector<std::pair<X509Ptr, PkeyPtr>> m_opened;
};

} // namespace talvpki

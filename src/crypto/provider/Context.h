#pragma once

// One open context of the library: a local session on a personal and a local
// store, or a crypto-server session on the store folder that the provider's
// configuration maps the server's address to. A crypto-server session opens its
// encrypt, decrypt and sign functions only after VCERT_Authorize.

#include "LocalStore.h"
#include "PersonalStore.h"
#include "crypto/VcertAbi.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>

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

    // Opens a function of a crypto-server session; VCERT_E_WRONG_PASSWORD when
    // the password is not the server's. A local session needs no authorisation.
    void authorize(uint32_t function, const std::string& password);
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
};

} // namespace talvpki

/*
 * Opens sessions and keeps the set of live ones, so that a handle is looked up by value before it
 * is used as a pointer. Opening builds a Context; adopt then enters it in the set, of finds it
 * there, and release takes it out and deletes it. Opened keys and authorized functions stay in the
 * Context under its own mutex, while authorize reads the personal store afresh. A key kept under a
 * password is therefore found by openKey only after authorize has stored it.
 */
#include "Context.h"

#include "CertSearch.h"
#include "Codec.h"
#include "FileIo.h"
#include "ServerConfig.h"

#include <algorithm>

namespace talvpki {

namespace {

// Guards the set of handles; the state inside a session is guarded by that session's m_mutex.
std::mutex g_contextsMutex;
std::set<Context*> g_contexts;

std::string text_Context(const char* s) { return s != nullptr ? s : ""; }

// The path after a prefix compared without regard to case ("pse://signed/", "file://"); a path without it stays.
std::string strip(const std::string& path, const std::string& prefix)
{
    if (path.size() >= prefix.size() &&
        std::equal(prefix.begin(), prefix.end(), path.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
        return path.substr(prefix.size());
    return path;
}

} // namespace

std::unique_ptr<Context> Context::openLocal(const TInitLocalParams& params)
{
    require(params.size == sizeof(TInitLocalParams), VCERT_E_INVALID_PARAMETER);
    std::unique_ptr<Context> ctx(new Context);
    // The record's texts are ANSI, the file system's names UTF-8.
    ctx->m_pse = strip(strip(ansiToUtf8(text_Context(params.pse)), "pse://signed/"), "pse://");
    ctx->m_localStore = strip(ansiToUtf8(text_Context(params.localStore)), "file://");
    require(!ctx->m_pse.empty() && !ctx->m_localStore.empty(), VCERT_E_EMPTY_PATH);
    require(fileExists(ctx->m_pse), VCERT_E_PSE_NOT_FOUND, "no personal store " + ctx->m_pse);
    require(fileExists(ctx->m_localStore), VCERT_E_LOCAL_STORE_NOT_FOUND, "no local store " + ctx->m_localStore);
    // With this bit set the directory address stays empty, whatever the record holds.
    if (!(params.flags & 4))
        ctx->m_ldap = ansiToUtf8(text_Context(params.ldap));
    // The loaded store is dropped at once; the call is here so that a failure to load it ends the
    // opening and not a later operation.
    ctx->personal();
    return ctx;
}

std::unique_ptr<Context> Context::openServer(const TInitServerParams& params)
{
    // A null list passes when the count is 0; the loop is then skipped and the call ends as
    // unreachable.
    require(params.size == sizeof(TInitServerParams) && (params.serverCount == 0 || params.servers != nullptr),
            VCERT_E_INVALID_PARAMETER);
    const ServerConfig config = ServerConfig::load(ServerConfig::defaultPath());
    for (uint32_t i = 0; i < params.serverCount; ++i) {
        // No connection is made: a server counts as found when the configuration has an entry for
        // its address without the protocol prefix.
        const ServerMapping* mapping = config.find(strip(text_Context(params.servers[i]), "ncacn_ip_tcp:"));
        if (mapping == nullptr)
            continue;
        std::unique_ptr<Context> ctx(new Context);
        ctx->m_local = false;
        ctx->m_pse = mapping->personalStore();
        ctx->m_localStore = mapping->localStore();
        ctx->m_passwordHash = mapping->passwordHash;
        // A missing store of the first known server ends the call; the servers after it in the
        // list are not tried.
        require(fileExists(ctx->m_pse), VCERT_E_PSE_NOT_FOUND, "no personal store " + ctx->m_pse);
        require(fileExists(ctx->m_localStore), VCERT_E_LOCAL_STORE_NOT_FOUND, "no local store " + ctx->m_localStore);
        return ctx;
    }
    throw VcertFailure(VCERT_E_SERVER_UNREACHABLE, "no crypto server answers");
}

Context& Context::of(TVcertContext handle)
{
    std::lock_guard lock(g_contextsMutex);
    auto* ctx = static_cast<Context*>(handle);
    // The pointer is compared and not followed, so a value that was never registered is refused
    // without touching memory. The lock ends on return, so the reference is good until the handle
    // is released.
    require(g_contexts.count(ctx) == 1, VCERT_E_INVALID_CONTEXT);
    return *ctx;
}

TVcertContext Context::adopt(std::unique_ptr<Context> context)
{
    std::lock_guard lock(g_contextsMutex);
    Context* ctx = context.release();
    g_contexts.insert(ctx);
    return ctx;
}

void Context::release(TVcertContext handle)
{
    // The lookup takes and drops the mutex itself. It must be done before the block below locks
    // again, since std::mutex is not recursive.
    Context* ctx = &of(handle);
    {
        std::lock_guard lock(g_contextsMutex);
        g_contexts.erase(ctx);
    }
    delete ctx;
}

// The result refers to an entry of the given store, so the caller keeps that store alive while
// using it.
const PersonalEntry& Context::ownEntry(const PersonalStore& pse, const TCertId* id)
{
    for (const PersonalEntry& entry : pse.entries())
        if (entry.own() && (idEmpty(id) || idMatches(*id, entry.cert.get(), entry.alias)))
            return entry;
    throw VcertFailure(VCERT_E_NO_PRIVATE_KEY, "no such private key");
}

// The pointer is borrowed: a key from the entry lives as long as the entry, one from m_opened as
// long as the session. Certificates are compared by content because each load of the store makes
// new objects.
EVP_PKEY* Context::openKey(const PersonalEntry& entry) const
{
    if (entry.key)
        return entry.key.get();
    std::lock_guard lock(m_mutex);
    for (const auto& [cert, key] : m_opened)
        if (X509_cmp(cert.get(), entry.cert.get()) == 0)
            return key.get();
    return nullptr;
}

EVP_PKEY* Context::privateKey(const PersonalEntry& entry) const
{
    EVP_PKEY* key = openKey(entry);
    require(key != nullptr, VCERT_E_KEY_LOCKED, "the private key of " + entry.alias + " is kept under a password");
    return key;
}

// In a local session the function number is ignored and the password is tried on each locked key
// that the identifier admits. One success is enough: if it opens one of three, the call succeeds
// and the other two stay locked. In a server session the identifier is ignored and one function is
// opened per call.
void Context::authorize(const TCertId* id, uint32_t function, const std::string& password)
{
    if (m_local) {
        const PersonalStore pse = personal();
        bool locked = false;
        bool opened = false;
        for (const PersonalEntry& entry : pse.entries()) {
            if (entry.lockedKey.empty() || !(idEmpty(id) || idMatches(*id, entry.cert.get(), entry.alias)))
                continue;
            locked = true;
            PkeyPtr key = entry.unlock(password);
            if (!key)
                continue;
            opened = true;
            std::lock_guard lock(m_mutex);
            // The added reference keeps the certificate alive after the store loaded above is
            // gone.
            m_opened.emplace_back(upRef(entry.cert.get()), std::move(key));
        }
        require(!locked || opened, VCERT_E_WRONG_KEY_PASSWORD);
        return;
    }
    require(function >= CRSRV_FUNC_ENCRYPT && function <= CRSRV_FUNC_SIGN, VCERT_E_INVALID_PARAMETER);
    require(ServerConfig::passwordMatches(m_passwordHash, password), VCERT_E_WRONG_PASSWORD);
    std::lock_guard lock(m_mutex);
    m_authorized.insert(function);
}

void Context::requireFunction(uint32_t function) const
{
    // Local sessions pass here; their locked keys are held back in privateKey instead.
    if (m_local)
        return;
    std::lock_guard lock(m_mutex);
    require(m_authorized.count(function) == 1, VCERT_E_NOT_AUTHORIZED);
}

} // namespace talvpki

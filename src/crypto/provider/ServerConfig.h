#pragma once

// The provider's own configuration of its crypto servers: each address the
// workstation names ("ncacn_ip_tcp:" and the address) maps to a store folder,
// holding the personal store "personal.pse" and the local store "local.pem",
// and to the password that opens the session's functions. The password is kept
// only as a salted PBKDF2 hash. The file is "$TALVPKI_CONFIG", else
// "talvpki/servers.conf" in the user's configuration folder; an INI section per
// address with "store" and "password".

#include <map>
#include <string>

namespace talvpki {

struct ServerMapping {
    std::string folder;
    std::string passwordHash;

    std::string personalStore() const { return folder + "/personal.pse"; }
    std::string localStore() const { return folder + "/local.pem"; }
};

class ServerConfig
{
public:
    // The configuration file of this user.
    static std::string defaultPath();
    // Reads the file; a missing file is an empty configuration.
    static ServerConfig load(const std::string& path);
    // Writes the file (mode 0600), creating its folder.
    void save(const std::string& path) const;

    // The mapping of an address, or null.
    const ServerMapping* find(const std::string& address) const;
    // Maps an address to a folder and a password (kept hashed).
    void put(const std::string& address, const std::string& folder, const std::string& password);

    // True when the password is the one the hash was made from.
    static bool passwordMatches(const std::string& hash, const std::string& password);
    // A new salted hash of the password.
    static std::string hashPassword(const std::string& password);

private:
    std::map<std::string, ServerMapping> m_servers;
};

} // namespace talvpki

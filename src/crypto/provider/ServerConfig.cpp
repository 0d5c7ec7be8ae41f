/*
 * Maps server addresses to store folders and password hashes, held in an INI file. load parses the
 * file into a map, put changes the map, and save writes it back whole, so a change lasts only once
 * saved. Each hash carries its scheme, iteration count and salt, which lets passwordMatches repeat
 * the derivation with the values used at the time.
 */
#include "ServerConfig.h"

#include "CertInfo.h"
#include "FileIo.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

namespace talvpki {

namespace {

// Applies to new hashes only; raising it leaves stored ones valid, since they name their own
// count.
const int kIterations = 20000;

// Strips the carriage return as well, so files with Windows line ends parse. For "  ab " b is 2
// and e is 3, giving 2 characters; a blank string has no b and gives an empty one.
std::string trimmed(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r");
    const size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

Bytes pbkdf2(const std::string& password, const Bytes& salt, int iterations)
{
    Bytes out(32);
    PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()), iterations, EVP_sha256(),
                      int(out.size()), out.data());
    return out;
}

// Reads two digits per byte, "0a1f" giving 0x0A and 0x1F; a lone last digit is dropped.
Bytes fromHex(const std::string& hex)
{
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

// Creates each parent in turn: "/a/b/c.conf" gives "/a" and "/a/b", never the last part. The
// search starts at 1 to skip the root slash. Results are not checked, as a folder often exists
// already; one that is really missing shows when the file cannot be written.
void makeFolders(const std::string& path)
{
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
        ::mkdir(path.substr(0, pos).c_str(), 0700);
}

} // namespace

std::string ServerConfig::defaultPath()
{
    // A variable set to nothing counts as unset, as with XDG_CONFIG_HOME below.
    if (const char* explicitPath = std::getenv("TALVPKI_CONFIG"); explicitPath != nullptr && *explicitPath)
        return explicitPath;
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr)
        base = std::string(home) + "/.config";
    return base + "/talvpki/servers.conf";
}

ServerConfig ServerConfig::load(const std::string& path)
{
    ServerConfig config;
    if (!fileExists(path))
        return config;
    const Bytes bytes = readFile(path);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    ServerMapping* current = nullptr;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            // Creates the mapping even if no keys follow, and a repeated section continues the
            // earlier one. The pointer stays good while sections are added because std::map does
            // not move its elements.
            current = &config.m_servers[line.substr(1, line.size() - 2)];
            continue;
        }
        // Splits at the first "=", so a value may itself contain that sign. Lines before any
        // section or without "=" are skipped.
        const size_t eq = line.find('=');
        if (current == nullptr || eq == std::string::npos)
            continue;
        const std::string key = trimmed(line.substr(0, eq));
        const std::string value = trimmed(line.substr(eq + 1));
        if (key == "store")
            current->folder = value;
        else if (key == "password")
            current->passwordHash = value;
    }
    return config;
}

// Built from the map alone, so sections come out sorted by address, and comments or unknown keys
// of the old file are not kept.
void ServerConfig::save(const std::string& path) const
{
    std::ostringstream out;
    out << "# talvpki crypto servers: address, store folder, password hash\n";
    for (const auto& [address, mapping] : m_servers)
        out << "[" << address << "]\nstore=" << mapping.folder << "\npassword=" << mapping.passwordHash << "\n";
    makeFolders(path);
    const std::string text = out.str();
    writeFileReplacing(path, Bytes(text.begin(), text.end()), 0600, true);
}

const ServerMapping* ServerConfig::find(const std::string& address) const
{
    const auto it = m_servers.find(address);
    return it == m_servers.end() ? nullptr : &it->second;
}

// Replaces the folder and the password together; neither can be left as it was.
void ServerConfig::put(const std::string& address, const std::string& folder, const std::string& password)
{
    m_servers[address] = ServerMapping{folder, hashPassword(password)};
}

std::string ServerConfig::hashPassword(const std::string& password)
{
    Bytes salt(16);
    RAND_bytes(salt.data(), int(salt.size()));
    const Bytes hash = pbkdf2(password, salt, kIterations);
    // The fields are joined by "$", in the order passwordMatches splits them.
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + hexText(salt.data(), salt.size()) + "$" +
           hexText(hash.data(), hash.size());
}

bool ServerConfig::passwordMatches(const std::string& hash, const std::string& password)
{
    std::istringstream in(hash);
    std::string scheme, iterations, salt, expected;
    // An empty hash, as from a section with no password line, fails at the first getline, so no
    // password matches it.
    if (!std::getline(in, scheme, '$') || !std::getline(in, iterations, '$') || !std::getline(in, salt, '$') ||
        !std::getline(in, expected) || scheme != "pbkdf2-sha256")
        return false;
    const int n = std::atoi(iterations.c_str());
    if (n <= 0)
        return false;
    const Bytes actual = pbkdf2(password, fromHex(salt), n);
    const Bytes wanted = fromHex(expected);
    // Sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both. Its
    // running time does not depend on where the bytes differ, unlike memcmp.
    return actual.size() == wanted.size() && CRYPTO_memcmp(actual.data(), wanted.data(), actual.size()) == 0;
}

} // namespace talvpki

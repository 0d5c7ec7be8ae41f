/*
 * Supplies data from a file or from memory it does not own, an empty path being what selects
 * memory. The digest runs on the same chunk loop, so hashing a large file does not load it whole.
 */
#include "Content.h"

#include "FileIo.h"
#include "crypto/VcertAbi.h"

#include <cstdio>

namespace talvpki {

void Content::forEachChunk(const std::function<void(const uint8_t*, size_t)>& sink) const
{
    if (m_path.empty()) {
        sink(m_data, m_size);
        return;
    }
    FILE* f = std::fopen(m_path.c_str(), "rb");
    require(f != nullptr, VCERT_E_READ_FILE, "cannot open " + m_path);
    // Kept per thread and reused by later calls, so a sink must finish with its piece before it
    // returns: the next read overwrites it.
    static thread_local std::vector<uint8_t> chunk(1 << 16);
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0)
        sink(chunk.data(), n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    require(!failed, VCERT_E_READ_FILE, "cannot read " + m_path);
}

BioPtr Content::bio() const
{
    if (m_path.empty())
        return BioPtr(BIO_new_mem_buf(m_data, int(m_size)));
    return openForReading(m_path);
}

Bytes Content::digest(const EVP_MD* md) const
{
    MdCtxPtr ctx(EVP_MD_CTX_new());
    require(EVP_DigestInit_ex(ctx.get(), md, nullptr) == 1, VCERT_E_UNSUPPORTED_ALGORITHM);
    forEachChunk([&](const uint8_t* p, size_t n) { EVP_DigestUpdate(ctx.get(), p, n); });
    // Sized for the largest digest, then cut to the length written, 32 bytes for SHA-256.
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx.get(), out.data(), &len);
    out.resize(len);
    return out;
}

} // namespace talvpki

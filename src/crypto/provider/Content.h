#pragma once

// The data a signature covers: a file read in chunks, or bytes in memory.

#include "Ossl.h"

#include <functional>
#include <string>

namespace talvpki {

class Content
{
public:
    static Content ofFile(const std::string& path) { return Content(path, nullptr, 0); }
    static Content ofMemory(const uint8_t* data, size_t size) { return Content(std::string(), data, size); }

    // Hands the data to the sink piece by piece; VCERT_E_READ_FILE when a file cannot be read.
    void forEachChunk(const std::function<void(const uint8_t*, size_t)>& sink) const;
    // A BIO over the data (the file read as it goes).
    BioPtr bio() const;
    // The digest of the data.
    Bytes digest(const EVP_MD* md) const;

private:
    Content(std::string path, const uint8_t* data, size_t size) : m_path(std::move(path)), m_data(data), m_size(size) {}

    std::string m_path;
    const uint8_t* m_data;
    size_t m_size;
};

} // namespace talvpki

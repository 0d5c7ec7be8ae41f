#pragma once

// Files of the provider: whole reads, writes that replace a file in one step,
// and the lock that serialises writers of one store between processes.

#include "Ossl.h"

#include <string>

namespace talvpki {

// The whole file; VCERT_E_READ_FILE when it cannot be read.
Bytes readFile(const std::string& path);
// True when the path names an existing regular file.
bool fileExists(const std::string& path);
// Writes the bytes to a temporary file beside the target and renames it over the
// target, so that a reader never sees half a file; mode sets the permissions
// (0600 for stores that hold keys); durable flushes the file to the disk before
// the rename (the stores). VCERT_E_WRITE_FILE on failure.
void writeFileReplacing(const std::string& path, const Bytes& bytes, unsigned mode = 0644, bool durable = false);

// A piece of a file to write.
struct Span {
    const uint8_t* data;
    size_t size;
};
// The same for a file made of pieces, written one after another.
void writeFileReplacing(const std::string& path, const std::vector<Span>& pieces, unsigned mode = 0644,
                        bool durable = false);
// A file written through a BIO and put in place of the target only on commit;
// dropped when not committed.
class ReplacingFile
{
public:
    explicit ReplacingFile(std::string path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    BIO* bio() const { return m_bio.get(); }
    // Flushes and renames over the target; VCERT_E_WRITE_FILE on failure.
    void commit();

private:
    std::string m_path;
    std::string m_temp;
    BioPtr m_bio;
    bool m_committed = false;
};

// A BIO reading the file; VCERT_E_READ_FILE when it cannot be opened.
BioPtr openForReading(const std::string& path);
// A BIO writing the file (created or truncated); VCERT_E_WRITE_FILE on failure.
BioPtr openForWriting(const std::string& path);
// The bytes of a memory BIO.
Bytes bioBytes(BIO* bio);

// An exclusive lock of a store, held from construction to destruction; taken on
// a companion file "<path>.lock" so that replacing the store keeps it.
class FileLock
{
public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace talvpki

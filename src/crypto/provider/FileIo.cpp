/*
 * Reads files whole and replaces them through a temporary file that is renamed over the target,
 * either from bytes in memory or from a BIO filled step by step. Failures surface as VcertFailure
 * with a read or write code. FileLock keeps processes that change the same store apart; the write
 * functions do not take it themselves, so a read-change-write sequence has to hold it from before
 * the read until after the rename.
 */
#include "FileIo.h"

#include "crypto/VcertAbi.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace talvpki {

Bytes readFile(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    require(f != nullptr, VCERT_E_READ_FILE, "cannot open " + path);
    Bytes bytes;
    uint8_t chunk[65536];
    size_t n;
    // fread answers 0 both at the end and on an error, so ferror has to tell them apart, and
    // before fclose ends the stream.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    require(!failed, VCERT_E_READ_FILE, "cannot read " + path);
    return bytes;
}

bool fileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void writeFileReplacing(const std::string& path, const Bytes& bytes, unsigned mode, bool durable)
{
    writeFileReplacing(path, std::vector<Span>{{bytes.data(), bytes.size()}}, mode, durable);
}

void writeFileReplacing(const std::string& path, const std::vector<Span>& pieces, unsigned mode, bool durable)
{
    // The temporary file lies in the target's folder because rename replaces a file in one step
    // only within one file system. The name is fixed, so two writers of one target would share it.
    const std::string temp = path + ".new";
    // The mode given here is narrowed by the umask and ignored for a leftover file, hence the
    // fchmod that follows.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    require(fd >= 0, VCERT_E_WRITE_FILE, "cannot create " + temp);
    ::fchmod(fd, mode);
    bool ok = true;
    for (const Span& piece : pieces) {
        size_t done = 0;
        // write may take only part: if 4 of 10 bytes go out, the next round sends 6 from offset 4.
        while (ok && done < piece.size) {
            const ssize_t n = ::write(fd, piece.data + done, piece.size - done);
            ok = n > 0;
            if (ok)
                done += size_t(n);
        }
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    ok = ok && (!durable || ::fsync(fd) == 0);
    // close stands first in the condition so that the descriptor is closed even after a failed
    // write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw VcertFailure(VCERT_E_WRITE_FILE, "cannot write " + path);
    }
}

// m_temp is built from m_path, so m_path must stay declared before it.
ReplacingFile::ReplacingFile(std::string path) : m_path(std::move(path)), m_temp(m_path + ".new")
{
    m_bio.reset(BIO_new_file(m_temp.c_str(), "wb"));
    require(m_bio != nullptr, VCERT_E_WRITE_FILE, "cannot create " + m_temp);
}

ReplacingFile::~ReplacingFile()
{
    if (!m_committed) {
        m_bio.reset();
        ::unlink(m_temp.c_str());
    }
}

void ReplacingFile::commit()
{
    // Flushed separately because closing the BIO through its handle reports no error.
    const bool flushed = BIO_flush(m_bio.get()) == 1;
    m_bio.reset();
    // If this throws, m_committed stays false and the destructor removes the temporary file.
    require(flushed && ::rename(m_temp.c_str(), m_path.c_str()) == 0, VCERT_E_WRITE_FILE, "cannot write " + m_path);
    m_committed = true;
}

BioPtr openForReading(const std::string& path)
{
    BioPtr bio(BIO_new_file(path.c_str(), "rb"));
    require(bio != nullptr, VCERT_E_READ_FILE, "cannot open " + path);
    return bio;
}

BioPtr openForWriting(const std::string& path)
{
    BioPtr bio(BIO_new_file(path.c_str(), "wb"));
    require(bio != nullptr, VCERT_E_WRITE_FILE, "cannot create " + path);
    return bio;
}

Bytes bioBytes(BIO* bio)
{
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return Bytes(reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + (n > 0 ? n : 0));
}

FileLock::FileLock(const std::string& path)
{
    const std::string lockPath = path + ".lock";
    m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    require(m_fd >= 0, VCERT_E_WRITE_FILE, "cannot lock " + path);
    // A signal can interrupt the wait, which is then resumed. The lock belongs to this open
    // descriptor, so a second FileLock on the same path blocks even within one process.
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(m_fd);
            throw VcertFailure(VCERT_E_WRITE_FILE, "cannot lock " + path);
        }
    }
}

FileLock::~FileLock()
{
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}

} // namespace talvpki

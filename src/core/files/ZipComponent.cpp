/*
 * Reads, extracts and makes zip archives through libzip, turning its error codes into EZipError.
 * For reading, a component holds a source (a file or bytes), opens it when first needed and keeps
 * a list of entries; the extracting methods find entries there, check names, links and stated
 * sizes, and then inflate through one common routine that stops at a byte limit. Setting another
 * source closes the archive, while a password can be set before or after opening. The
 * archive-making methods use none of that state: they build a new archive in a file or in memory
 * and raise on failure.
 */
#include "core/files/ZipComponent.h"

#include "core/Clock.h"
#include "core/files/ZipExtractPlan.h"
#include "core/text/CodePages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QTemporaryFile>

#include <functional>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

// Sorts libzip's codes by what a caller can conclude: a file cut short, damaged data, or some
// other trouble. startsAsZip matters for ZIP_ER_NOZIP alone, where the code by itself cannot tell
// the first two apart.
EZipError::Kind kindOfZipError(int code, bool startsAsZip)
{
    switch (code) {
    case ZIP_ER_NOZIP:
        // No end record: a file that starts as an archive was cut short; any
        // other file simply is not an archive.
        return startsAsZip ? EZipError::Incomplete : EZipError::Damaged;
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
    case ZIP_ER_MULTIDISK:
        return EZipError::Incomplete;
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return EZipError::Damaged;
    default:
        return EZipError::Other;
    }
}

QString zipErrorText(int code, int systemError)
{
    switch (code) {
    case ZIP_ER_NOZIP: return QStringLiteral("файл не является zip-архивом или архив не полон");
    case ZIP_ER_INCONS: return QStringLiteral("архив повреждён или не полон");
    case ZIP_ER_EOF: return QStringLiteral("архив не полон");
    case ZIP_ER_MULTIDISK: return QStringLiteral("многотомные архивы не поддерживаются");
    case ZIP_ER_CRC: return QStringLiteral("ошибка контрольной суммы");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("сжатые данные повреждены");
    case ZIP_ER_NOENT: return QStringLiteral("файл не найден");
    case ZIP_ER_OPEN: return QStringLiteral("не удалось открыть файл");
    case ZIP_ER_EXISTS: return QStringLiteral("в архиве уже есть файл с таким именем");
    case ZIP_ER_TMPOPEN: return QStringLiteral("не удалось создать временный файл");
    default: break;
    }
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The system's own error number is put in so that libzip's text describes the failure that was
    // recorded, not whatever errno holds by now.
    if (systemError != 0 && zip_error_system_type(&error) == ZIP_ET_SYS)
        error.sys_err = systemError;
    // Copied into a QString before zip_error_fini, because the text belongs to the error object.
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

EZipError makeZipError(const QString& archive, const zip_error_t* error, bool startsAsZip)
{
    const int code = zip_error_code_zip(error);
    // The second number is an errno only for codes of the system type; for others, such as zlib's,
    // it means something else and is passed as 0.
    const int system = zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
    const QString where = archive.isEmpty() ? QStringLiteral("Ошибка zip-архива: ")
                                            : QStringLiteral("Ошибка zip-архива «%1»: ").arg(archive);
    return EZipError(where + zipErrorText(code, system), kindOfZipError(code, startsAsZip), code);
}

// For callers that have a bare code: wraps it in a temporary error object and uses the overload
// above.
EZipError makeZipError(const QString& archive, int code, bool startsAsZip)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    EZipError result = makeZipError(archive, &error, startsAsZip);
    zip_error_fini(&error);
    return result;
}

// The signature of a local file header, with which an archive holding entries normally begins. An
// archive without entries begins with its end record and answers false, as do fewer than four
// bytes.
bool startsWithLocalHeader(const QByteArray& head)
{
    return head.startsWith(QByteArrayLiteral("PK\x03\x04"));
}

// An entry's name as text: UTF-8 when the archive says so or the bytes are valid
// UTF-8, otherwise the OEM code page that Windows archivers write.
QString decodeEntryName(zip_t* zip, zip_uint64_t index)
{
    const char* raw = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
    if (!raw)
        return QString();
    // With the guessing flag libzip returns ASCII and UTF-8 names unchanged and converts others
    // from code page 437. Equal bytes therefore mean the raw name can be read as UTF-8; a
    // difference means the raw bytes go through OemToUnicode instead of taking libzip's
    // conversion.
    const char* guessed = zip_get_name(zip, index, ZIP_FL_ENC_GUESS);
    if (guessed && qstrcmp(raw, guessed) == 0)
        return QString::fromUtf8(raw);
    return OemToUnicode(QByteArray(raw));
}

// Some archivers write "\" between folders; with "/" throughout, the searches for folder ends,
// last parts and ".." need to know one separator.
QString withSlashes(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

QString lastPart(const QString& path)
{
    // Without a "/" the index is -1, so the part starts at 0 and the whole name is returned;
    // "a/b.txt" gives "b.txt".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The longest link target a link entry may hold: longer ones are no path of
// this system (PATH_MAX), and are never read into memory whole.
constexpr qint64 MaxLinkTarget = 4095;

EZipError tooLargeError(const QString& archive, qint64 limit)
{
    const QString which = archive.isEmpty() ? QString() : QStringLiteral(" «%1»").arg(archive);
    return EZipError(QStringLiteral("Zip-архив%1 слишком велик: распакованные файлы заняли бы больше %2 байт")
                         .arg(which)
                         .arg(limit));
}

// Collects an entry's bytes in memory up to a mebibyte and in a temporary file
// beyond, so that a device is written only once the entry was read whole.
class TEntrySpool
{
public:
    // Answers false when the temporary file cannot be made or written. Once the file exists all
    // later bytes go to it, even small pieces, so that the order is kept.
    bool Write(const char* bytes, qint64 size)
    {
        if (!m_file && m_memory.size() + size <= MemoryPart) {
            m_memory.append(bytes, size);
            return true;
        }
        if (!m_file) {
            m_file = std::make_unique<QTemporaryFile>();
            // The bytes gathered so far go first into the file, before the piece that no longer
            // fitted; memory is cleared only after they were written.
            if (!m_file->open() || m_file->write(m_memory) != m_memory.size())
                return false;
            m_memory.clear();
        }
        return m_file->write(bytes, size) == size;
    }
    // Copies what was collected into the device; false when the device refused.
    bool CopyTo(QIODevice& device)
    {
        if (!m_file)
            return device.write(m_memory) == m_memory.size();
        // After the writing the position stands at the end, so without this the copy would find
        // nothing to read.
        if (!m_file->seek(0))
            return false;
        char buffer[64 * 1024];
        for (;;) {
            const qint64 got = m_file->read(buffer, sizeof buffer);
            if (got < 0)
                return false;
            if (got == 0)
                return true;
            if (device.write(buffer, got) != got)
                return false;
        }
    }

private:
    static constexpr qsizetype MemoryPart = 1024 * 1024;
    QByteArray m_memory;
    // Null while everything fits in memory; QTemporaryFile deletes its file when the spool is
    // destroyed.
    std::unique_ptr<QTemporaryFile> m_file;
};

// Removes a link or file that stands where a file is to be written, so that
// writing never follows a link found there.
void removeLinkInTheWay(const QString& path)
{
    const QFileInfo info(path);
    // isSymLink is true for a dangling link as well. An ordinary file stays: QSaveFile replaces it
    // when the new content is complete.
    if (info.isSymLink())
        QFile::remove(path);
}

void setModificationTime(const QString& path, time_t mtime)
{
    // The first element is the access time, the second the modification time; both get the
    // archive's value. The call's result is not looked at, so a file whose time cannot be set
    // still counts as extracted.
    struct timespec times[2];
    times[0].tv_sec = mtime;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace

EZipError::EZipError(QString message, Kind kind, int zipErrorCode)
    : Exception(std::move(message)), m_kind(kind), m_code(zipErrorCode)
{
}

EZipUnsafeEntry::EZipUnsafeEntry(const QString& entryName)
    : EZipError(QStringLiteral("Недопустимое имя файла в архиве: %1").arg(entryName))
{
}

QString SafeZipEntryPath(const QString& entryName)
{
    // The separators are unified first, so that "..\x" is refused just as "../x" is.
    const QString name = withSlashes(entryName);
    // Absolute names, drive names such as "C:x" and names holding a zero character, which would
    // end the path early in system calls, are refused outright.
    if (name.startsWith(QLatin1Char('/')) || name.contains(QChar(0))
        || (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter()))
        throw EZipUnsafeEntry(entryName);
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        // ".." is refused even where it would stay inside, as in "a/../b"; "a/./b//c" on the other
        // hand becomes "a/b/c".
        if (part == QLatin1String(".."))
            throw EZipUnsafeEntry(entryName);
        parts << part;
    }
    // Names such as "./" leave no part at all and would designate the target folder itself.
    if (parts.isEmpty())
        throw EZipUnsafeEntry(entryName);
    return parts.join(QLatin1Char('/'));
}

struct TZipComponent::Impl
{
    struct Entry
    {
        // The position in the archive, by which libzip is asked for the entry; names need not be
        // unique.
        zip_uint64_t index = 0;
        QString fullName;
        bool directory = false;
        bool symlink = false;
        qint64 declaredSize = -1; // the uncompressed size the archive states; -1 when it states none
    };

    // the archive to read
    QString archiveFile;
    // libzip reads straight from this buffer without a copy, so the bytes must not change or go
    // while zip is open. The setters therefore close first.
    QByteArray archiveBytes;
    bool fromBytes = false;
    bool sourceSet = false;
    QByteArray password; // ANSI
    qint64 maxExtractSize = TZipComponent::DefaultMaxExtractSize;

    zip_t* zip = nullptr;
    // Noted at opening and used later too, when errors met while reading an entry are classified.
    bool startsAsZip = false;
    QList<Entry> entries; // every entry, directories included
    // The public indexes count in this list. With the entries "d/" and "d/a.txt" it holds just 1,
    // so index 0 designates "d/a.txt".
    QList<int> files;     // indices into entries of the file entries

    // The body of a destructor runs before the members are destroyed, so the archive is closed
    // while archiveBytes still exists.
    ~Impl() { close(); }

    // Drops the handle and the entry lists but keeps the source and the password, so the same
    // archive can be opened again.
    void close()
    {
        if (zip)
            zip_discard(zip);
        zip = nullptr;
        entries.clear();
        files.clear();
    }

    // Empty for an archive given as bytes; the error texts then leave out the archive's name.
    QString displayName() const { return fromBytes ? QString() : archiveFile; }

    void open()
    {
        close();
        if (!sourceSet)
            throw EZipError(QStringLiteral("Не задан zip-архив"));
        zip_error_t error;
        zip_error_init(&error);
        if (fromBytes) {
            startsAsZip = startsWithLocalHeader(archiveBytes.left(4));
            zip_source_t* source = zip_source_buffer_create(archiveBytes.constData(),
                                                            static_cast<zip_uint64_t>(archiveBytes.size()), 0, &error);
            if (source) {
                // On success the archive owns the source and frees it with itself; on failure it
                // still belongs to the caller, hence the release below.
                zip = zip_open_from_source(source, ZIP_RDONLY, &error);
                if (!zip)
                    zip_source_free(source);
            }
        } else {
            QFile head(archiveFile);
            // A file that cannot be read here leaves the flag false; zip_open below then reports
            // the actual failure.
            startsAsZip = head.open(QIODevice::ReadOnly) && startsWithLocalHeader(head.read(4));
            head.close();
            int code = 0;
            zip = zip_open(QFile::encodeName(archiveFile).constData(), ZIP_RDONLY, &code);
            // zip_open answers a bare code; stored in the error object, it can share the failure
            // path of the bytes case.
            if (!zip)
                zip_error_set(&error, code, 0);
        }
        if (!zip) {
            EZipError failure = makeZipError(displayName(), &error, startsAsZip);
            zip_error_fini(&error);
            throw failure;
        }
        zip_error_fini(&error);
        // A password set before opening takes effect here; SetPassword hands a later one to the
        // open archive itself.
        if (!password.isEmpty())
            zip_set_default_password(zip, password.constData());

        const zip_int64_t count = zip_get_num_entries(zip, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            Entry entry;
            entry.index = static_cast<zip_uint64_t>(i);
            entry.fullName = withSlashes(decodeEntryName(zip, entry.index));
            entry.directory = entry.fullName.endsWith(QLatin1Char('/'));
            zip_uint8_t opsys = 0;
            zip_uint32_t attributes = 0;
            if (zip_file_get_external_attributes(zip, entry.index, 0, &opsys, &attributes) == 0
                && opsys == ZIP_OPSYS_UNIX)
                entry.symlink = S_ISLNK(attributes >> 16);
            zip_stat_t stat;
            zip_stat_init(&stat);
            // A size too large for qint64 is treated like a missing one: declaredSize stays -1 and
            // the extraction limit alone bounds the entry.
            if (zip_stat_index(zip, entry.index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)
                && stat.size <= zip_uint64_t(std::numeric_limits<qint64>::max()))
                entry.declaredSize = qint64(stat.size);
            entries << entry;
            if (!entry.directory)
                files << static_cast<int>(entries.size() - 1);
        }
    }

    // The extracting methods call this, so ReadZip need not come first; an archive already open is
    // used as it is.
    void ensureOpen()
    {
        if (!zip)
            open();
    }

    // Reads an entry whole into the sink; 1 when read, 0 when it cannot be
    // decrypted or decompressed with what we have (no or wrong password, an
    // unknown method). Raises on damage, and tooLong() once more than maxBytes
    // came out of it (an entry is never inflated past what may be written).
    int read(const Entry& entry, const std::function<bool(const char*, qint64)>& sink, qint64 maxBytes,
             const std::function<EZipError()>& tooLong)
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_stat_index(zip, entry.index, 0, &stat);
        // Encrypted entries are given up at once without a password. The flag is needed again
        // below, to tell a wrong password from damage.
        const bool encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
        if (encrypted && password.isEmpty())
            return 0;
        // An entry whose method libzip cannot undo is not opened at all: libzip
        // (1.7) loses the reader it built for it when it refuses, some 500 bytes
        // an entry.
        if (((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && !zip_encryption_method_supported(stat.encryption_method, 0))
            || ((stat.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(stat.comp_method, 0)))
            return 0;
        // Clears an older error so that the code examined after the opening belongs to this entry.
        zip_error_clear(zip);
        zip_file_t* file = zip_fopen_index(zip, entry.index, 0);
        if (!file) {
            const int code = zip_error_code_zip(zip_get_error(zip));
            if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD || code == ZIP_ER_ENCRNOTSUPP
                || code == ZIP_ER_COMPNOTSUPP)
                return 0;
            throw makeZipError(displayName(), zip_get_error(zip), startsAsZip);
        }
        char buffer[64 * 1024];
        qint64 total = 0;
        for (;;) {
            const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
            if (got == 0)
                break;
            // The count is tested before the sink gets the piece, so the sink receives at most
            // maxBytes. With a limit of 100, a piece that brings the total to 101 raises and is
            // not passed on.
            if (got > 0 && (total += got) > maxBytes) {
                zip_fclose(file);
                throw tooLong();
            }
            // libzip compares the checksum at the end of an entry, so damage can show after the
            // sink has taken data. Callers must hold their output back until 1 is returned.
            if (got < 0) {
                const int code = zip_error_code_zip(zip_file_get_error(file));
                if (encrypted && code == ZIP_ER_CRC) { // the password passed the check byte by chance
                    zip_fclose(file);
                    return 0;
                }
                // The error belongs to the open entry, so the exception is built before zip_fclose
                // frees it.
                EZipError failure = makeZipError(displayName(), zip_file_get_error(file), startsAsZip);
                zip_fclose(file);
                throw failure;
            }
            if (!sink(buffer, got)) {
                zip_fclose(file);
                throw EZipError(QStringLiteral("Не удалось записать файл «%1» из zip-архива").arg(entry.fullName));
            }
        }
        zip_fclose(file);
        return 1;
    }

    // The most that one entry may bring out: what it states, and never more than
    // is left of what one extraction may write.
    qint64 entryLimit(const Entry& entry, qint64 left) const
    {
        // With 200 bytes left, an entry stating 100 may bring out 100 and one stating 500 may
        // bring out 200; one that states nothing gets all 200.
        return entry.declaredSize >= 0 ? std::min(entry.declaredSize, left) : left;
    }

    // The error for an entry that brought out more than entryLimit allowed.
    std::function<EZipError()> overflowOf(const Entry& entry, qint64 left) const
    {
        // left is captured by value because it must be the amount that set the limit. The entry is
        // captured by reference and has to outlive the function; the list it lies in is not
        // changed while reading.
        return [this, &entry, left] {
            // A stated size within what was left means that size was the limit, so the archive
            // contradicts itself; otherwise the extraction limit was reached.
            if (entry.declaredSize >= 0 && entry.declaredSize <= left)
                return EZipError(QStringLiteral("Ошибка zip-архива%1: файл «%2» длиннее, чем записано в архиве")
                                     .arg(displayName().isEmpty() ? QString() : QStringLiteral(" «%1»").arg(displayName()),
                                          entry.fullName),
                                 EZipError::Damaged, ZIP_ER_INCONS);
            return tooLargeError(displayName(), maxExtractSize);
        };
    }

    time_t modificationTime(const Entry& entry)
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip, entry.index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_MTIME))
            return stat.mtime;
        // Zero stands for no recorded time; writeEntry then leaves the file with the time of its
        // writing.
        return 0;
    }

    // The one file entry that a name designates, or -1.
    int match(const QString& name) const
    {
        const QString wanted = withSlashes(name);
        QList<int> found;
        for (int i : files)
            if (entries[i].fullName.compare(wanted, Qt::CaseInsensitive) == 0)
                found << i;
        // The last part of the names is tried only for a name without a folder that matched no
        // full name. So "x.txt" prefers a top-level x.txt to "a/x.txt".
        if (found.isEmpty() && !wanted.contains(QLatin1Char('/')))
            for (int i : files)
                if (lastPart(entries[i].fullName).compare(wanted, Qt::CaseInsensitive) == 0)
                    found << i;
        // Several matches count as none: with "a/x.txt" and "b/x.txt", asking for "x.txt" gives
        // -1. The number returned is an index into entries, not into files.
        return found.size() == 1 ? found.first() : -1;
    }

    // Creates the folders of a relative path below the root one by one; a link
    // found on the way (one made since the archive was checked) stops it.
    QString makeFolders(const QString& root, const QString& relative, const QString& entryName)
    {
        // An empty relative path runs no step and gives the root itself, which must exist already.
        QString path = root;
        for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            path += QLatin1Char('/') + part;
            const QFileInfo info(path);
            // Tested before exists(), which follows links and would take a link to a folder for
            // the folder, or a dangling one for a free name.
            if (info.isSymLink())
                throw EZipUnsafeEntry(entryName);
            if (info.exists()) {
                if (!info.isDir())
                    throw EZipError(QStringLiteral("Не удалось создать папку «%1»").arg(path));
            } else if (!QDir().mkdir(path)) {
                throw EZipError(QStringLiteral("Не удалось создать папку «%1»").arg(path));
            }
        }
        return path;
    }

    // The text of a link entry; ok false when it cannot be decrypted. A target
    // longer than a path can be is refused before it is read whole.
    QString linkTarget(const Entry& entry, bool* ok)
    {
        const auto unsafe = [&entry] { return EZipUnsafeEntry(entry.fullName); };
        // A stated size is refused without reading; the same limit is given to read for entries
        // that state none or state too little.
        if (entry.declaredSize > MaxLinkTarget)
            throw unsafe();
        QByteArray bytes;
        *ok = read(entry, [&bytes](const char* data, qint64 size) {
            bytes.append(data, size);
            return true;
        }, MaxLinkTarget, unsafe) == 1;
        return QString::fromUtf8(bytes);
    }

    // Writes one entry as the file (or link) path, bringing out at most left
    // bytes; 1 when written, with left lessened by what was written.
    int writeEntry(const Entry& entry, const QString& path, const QString& linkTo, qint64& left)
    {
        // Also needed before QSaveFile, which would otherwise follow a link of that name and
        // replace the file it leads to.
        removeLinkInTheWay(path);
        if (entry.symlink) {
            // symlink() fails when the name is taken, so an ordinary file standing there is
            // removed as well.
            QFile::remove(path);
            if (::symlink(linkTo.toUtf8().constData(), QFile::encodeName(path).constData()) != 0)
                throw EZipError(QStringLiteral("Не удалось создать ссылку «%1»").arg(path));
            return 1;
        }
        // The content goes to a temporary file that takes the name at commit(). If read raises or
        // gives up, a file already standing there keeps its content.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            throw EZipError(QStringLiteral("Не удалось создать файл «%1»: %2").arg(path, out.errorString()));
        qint64 written = 0;
        const int done = read(entry, [&out, &written](const char* bytes, qint64 size) {
            written += size;
            return out.write(bytes, size) == size;
        }, entryLimit(entry, left), overflowOf(entry, left));
        // Bytes brought out count against the limit even when the entry is given up afterwards, as
        // with a wrong password noticed at the checksum.
        left -= written;
        if (done != 1) {
            out.cancelWriting();
            return 0;
        }
        if (!out.commit())
            throw EZipError(QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, out.errorString()));
        // Set after commit(), since writing the content would change the time again.
        if (const time_t mtime = modificationTime(entry))
            setModificationTime(path, mtime);
        return 1;
    }

    // An absolute, cleaned path, so that the checks and the writing work from the same text for
    // the folder.
    static QString rootOf(const QString& folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

    static void makeRoot(const QString& root)
    {
        if (!QDir().mkpath(root))
            throw EZipError(QStringLiteral("Не удалось создать папку «%1»").arg(root));
    }

    // Refuses, before anything is written, entries that together state more than
    // one extraction may write.
    void checkTotal(const QList<const Entry*>& written) const
    {
        qint64 total = 0;
        for (const Entry* entry : written)
            if (entry->declaredSize > 0 && (total += entry->declaredSize) > maxExtractSize)
                throw tooLargeError(displayName(), maxExtractSize);
    }
};

TZipComponent::TZipComponent() : d(std::make_unique<Impl>()) {}

// Defined here because destroying the pointer needs the complete Impl.
TZipComponent::~TZipComponent() = default;

void TZipComponent::SetArchiveFile(const QString& fileName)
{
    // Closing comes first, as an open archive may still be reading from the bytes cleared below.
    // The new source is opened by the next call that needs it.
    d->close();
    // Made absolute at once, so that a later change of the working directory does not lead to
    // another file.
    d->archiveFile = QFileInfo(fileName).absoluteFilePath();
    d->archiveBytes.clear();
    d->fromBytes = false;
    d->sourceSet = true;
}

void TZipComponent::SetArchiveBytes(const QByteArray& bytes)
{
    d->close();
    d->archiveFile.clear();
    d->archiveBytes = bytes;
    d->fromBytes = true;
    d->sourceSet = true;
}

void TZipComponent::SetArchiveStream(QIODevice& device)
{
    // Takes what the device holds from its current position on; the device is not needed
    // afterwards.
    SetArchiveBytes(device.readAll());
}

void TZipComponent::SetPassword(const QString& password)
{
    d->password = UnicodeToAnsi(password);
    // Null takes the password away from an archive already open. Both copies must agree, because
    // read looks at the stored one to decide whether to try encrypted entries.
    if (d->zip)
        zip_set_default_password(d->zip, d->password.isEmpty() ? nullptr : d->password.constData());
}

int TZipComponent::ReadZip()
{
    // Opens anew even when the archive is open already, so the list reflects the source as it is
    // now.
    d->open();
    return Count();
}

int TZipComponent::Count() const
{
    // Counts files, not folders, and is 0 until the archive has been opened; it does not open it.
    return static_cast<int>(d->files.size());
}

QString TZipComponent::FullName(int index) const
{
    // The index must lie between 0 and Count() - 1; QList::at does not accept others.
    return d->entries.at(d->files.at(index)).fullName;
}

QString TZipComponent::FileName(int index) const
{
    return lastPart(FullName(index));
}

// Answers 0 when the name matches no entry or more than one, or when the entry cannot be decrypted
// or decompressed; nothing has reached the device then. The device must already be open for
// writing.
int TZipComponent::UnZipToStream(QIODevice& device, const QString& entryName)
{
    d->ensureOpen();
    const int i = d->match(entryName);
    if (i < 0)
        return 0;
    const Impl::Entry& entry = d->entries[i];
    d->checkTotal({&entry});
    TEntrySpool spool;
    const qint64 left = d->maxExtractSize;
    const int done = d->read(entry, [&spool](const char* bytes, qint64 size) { return spool.Write(bytes, size); },
                             d->entryLimit(entry, left), d->overflowOf(entry, left));
    if (done != 1)
        return 0;
    if (!spool.CopyTo(device))
        throw EZipError(QStringLiteral("Не удалось записать файл «%1» из zip-архива: %2")
                            .arg(entry.fullName, device.errorString()));
    return 1;
}

int TZipComponent::UnZipToFolder(const QString& folder)
{
    d->ensureOpen();
    // The whole archive is checked before anything is written: names, links, sizes.
    struct Planned { int entry; QString relative; QString linkTo; bool skip = false; };
    QList<Planned> plan;
    QList<const Impl::Entry*> written;
    const QString root = Impl::rootOf(folder);
    TZipExtractPlan check(root);
    for (int i = 0; i < d->entries.size(); ++i) {
        const Impl::Entry& entry = d->entries[i];
        // Raises for an unacceptable name, which ends the whole extraction, not just this entry.
        Planned step{i, SafeZipEntryPath(entry.fullName), QString()};
        TZipExtractPlan::Kind kind = TZipExtractPlan::Kind::Folder;
        if (!entry.directory) {
            kind = entry.symlink ? TZipExtractPlan::Kind::Link : TZipExtractPlan::Kind::File;
            written << &entry;
        }
        if (kind == TZipExtractPlan::Kind::Link) {
            bool ok = false;
            // Link targets are read already in this pass because the check needs them; the text is
            // kept for the writing.
            step.linkTo = d->linkTarget(entry, &ok);
            step.skip = !ok;
        }
        // A link that cannot be decrypted is not made, and needs no check.
        if (!step.skip)
            check.Add(step.relative, kind, step.linkTo, entry.fullName);
        plan << step;
    }
    // Runs after the last entry was added and before the root is made, so a refusal here leaves
    // the disk as it was.
    check.Check();
    d->checkTotal(written);
    Impl::makeRoot(root);
    // Shared by all entries and lessened by writeEntry: with a limit of 100, after a file of 60
    // bytes the next may bring out at most 40.
    qint64 left = d->maxExtractSize;
    int extracted = 0;
    for (const Planned& step : plan) {
        const Impl::Entry& entry = d->entries[step.entry];
        if (entry.directory) {
            // Folder entries are made even when nothing lies in them, but are not counted in the
            // result.
            d->makeFolders(root, step.relative, entry.fullName);
            continue;
        }
        if (step.skip)
            continue;
        const qsizetype slash = step.relative.lastIndexOf(QLatin1Char('/'));
        // For "a/b/c.txt" slash is 3, the folders are "a/b" and the name "c.txt"; for "c.txt" it
        // is -1 and the parent is the root. The folders are made here too, since an archive need
        // not have entries for them.
        const QString parent = d->makeFolders(root, slash < 0 ? QString() : step.relative.left(slash), entry.fullName);
        // Adds 0 for an entry that could not be decrypted or decompressed, so the result can be
        // smaller than Count().
        extracted += d->writeEntry(entry, parent + QLatin1Char('/') + step.relative.mid(slash + 1), step.linkTo, left);
    }
    return extracted;
}

int TZipComponent::UnZipOneToFolder(const QString& entryName, const QString& folder)
{
    d->ensureOpen();
    const int i = d->match(entryName);
    if (i < 0)
        return 0;
    const Impl::Entry& entry = d->entries[i];
    // The folder part is dropped: "a/b.txt" lands directly in the folder as "b.txt". The full name
    // is checked first, so an unacceptable one is refused although only its end is used.
    const QString name = lastPart(SafeZipEntryPath(entry.fullName));
    const QString root = Impl::rootOf(folder);
    QString linkTo;
    if (entry.symlink) {
        bool ok = false;
        linkTo = d->linkTarget(entry, &ok);
        if (!ok)
            return 0;
    }
    TZipExtractPlan check(root);
    // The check gets the shortened name, because a relative link target is followed from where the
    // link will actually stand.
    check.Add(name, entry.symlink ? TZipExtractPlan::Kind::Link : TZipExtractPlan::Kind::File, linkTo, entry.fullName);
    check.Check();
    d->checkTotal({&entry});
    Impl::makeRoot(root);
    qint64 left = d->maxExtractSize;
    return d->writeEntry(entry, root + QLatin1Char('/') + name, linkTo, left);
}

void TZipComponent::SetMaxExtractSize(qint64 bytes)
{
    // Holds from the next extraction on; an open archive stays open.
    d->maxExtractSize = bytes;
}

qint64 TZipComponent::MaxExtractSize() const
{
    return d->maxExtractSize;
}

void TZipComponent::ClearZip()
{
    // Closed before the bytes are cleared. The extraction limit survives; after this, a new source
    // must be set before anything can be read.
    d->close();
    d->archiveFile.clear();
    d->archiveBytes.clear();
    d->fromBytes = false;
    d->sourceSet = false;
    d->password.clear();
}

void TZipComponent::ZipFiles(const QList<TZipSourceFile>& files, const QString& archiveName, const QString& password)
{
    const QString archive = QFileInfo(archiveName).absoluteFilePath();
    if (files.isEmpty())
        throw EZipError(QStringLiteral("Нет файлов для zip-архива «%1»").arg(archive));
    // All sources are looked at before the archive is begun, so a missing one is reported by name
    // and an old archive stays as it is.
    for (const TZipSourceFile& file : files) {
        const QFileInfo info(file.fileName);
        if (!info.isFile())
            throw EZipError(QStringLiteral("Не найден файл «%1» для zip-архива").arg(file.fileName), EZipError::Other,
                            ZIP_ER_NOENT);
    }
    const QByteArray ansiPassword = UnicodeToAnsi(password);
    // The archive is made anew; libzip writes it to a temporary file beside the
    // archive and renames it over the old one only when it is complete.
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        throw makeZipError(archive, code, false);
    // The error lies inside the archive object, so the exception is built before zip_discard.
    // Discarding drops the pending changes without writing.
    auto fail = [&](const zip_error_t* error) {
        EZipError failure = makeZipError(archive, error, false);
        zip_discard(zip);
        return failure;
    };
    for (const TZipSourceFile& file : files) {
        // Just describes the file; its content is read by zip_close, so the file must stay until
        // then. The two zeros mean from the start to the end.
        zip_source_t* source = zip_source_file_create(QFile::encodeName(file.fileName).constData(), 0, 0, zip_get_error(zip));
        if (!source)
            throw fail(zip_get_error(zip));
        // On success the source belongs to the archive, on failure it must be freed here. A name
        // that is already in the archive makes the call fail, as overwriting is not asked for.
        const zip_int64_t index = zip_file_add(zip, withSlashes(file.entryName).toUtf8().constData(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(source);
            throw fail(zip_get_error(zip));
        }
        if (!ansiPassword.isEmpty()
            && zip_file_set_encryption(zip, static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE, ansiPassword.constData()) != 0)
            throw fail(zip_get_error(zip));
    }
    // Here the files are read, compressed and written. After a failure the archive object still
    // exists, so fail has to discard it.
    if (zip_close(zip) != 0)
        throw fail(zip_get_error(zip));
}

namespace {

// A new archive made in memory: addEntry adds its entries to the open archive
// (answering false after a failure the archive records); the archive's bytes.
// With cancelled, the writing stops as soon as it answers true (EZipError).
QByteArray zipInMemory(const std::function<bool(zip_t*)>& addEntry, const std::function<bool()>& cancelled)
{
    zip_error_t error;
    zip_error_init(&error);
    // Starts without data and grows as the archive is written into it.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    if (!zip) {
        if (buffer)
            zip_source_free(buffer);
        EZipError failure = makeZipError(QString(), &error, false);
        zip_error_fini(&error);
        throw failure;
    }
    zip_error_fini(&error);
    zip_source_keep(buffer); // the written archive is read back from it after closing
    // Two references are held by now, the archive's and the one kept above; discarding releases
    // the first and zip_source_free the second.
    auto fail = [&](const zip_error_t* failed) {
        EZipError failure = makeZipError(QString(), failed, false);
        zip_discard(zip);
        zip_source_free(buffer);
        return failure;
    };
    if (!addEntry(zip))
        throw fail(zip_get_error(zip));
    // Registered before zip_close, which does the compressing and asks in between. The callback
    // gets a pointer to cancelled, which stays valid because zip_close returns before this
    // function does. An answer of true makes zip_close fail.
    if (cancelled)
        zip_register_cancel_callback_with_state(
            zip, [](zip_t*, void* state) { return (*static_cast<const std::function<bool()>*>(state))() ? 1 : 0; },
            nullptr, const_cast<std::function<bool()>*>(&cancelled));
    if (zip_close(zip) != 0)
        throw fail(zip_get_error(zip));

    QByteArray result;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Closing has freed the archive, so from here on the buffer alone is left to release, whether
    // or not the reading succeeds.
    bool ok = zip_source_stat(buffer, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && zip_source_open(buffer) == 0;
    if (ok) {
        result.resize(static_cast<qsizetype>(stat.size));
        // A short read counts as a failure, so a truncated archive is not returned.
        ok = zip_source_read(buffer, result.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    if (!ok)
        throw EZipError(QStringLiteral("Не удалось прочитать созданный zip-архив"));
    return result;
}

} // namespace

QByteArray TZipComponent::ZipBytes(const QByteArray& content, const QString& entryName)
{
    const QString name = withSlashes(entryName);
    // A name ending in "/" would make a folder entry, which cannot carry the content.
    if (name.isEmpty() || name.endsWith(QLatin1Char('/')))
        throw EZipError(QStringLiteral("Недопустимое имя файла для zip-архива: %1").arg(entryName));
    return zipInMemory(
        [&](zip_t* zip) {
            // The content is not copied; it stays valid because zipInMemory closes the archive
            // before this call returns.
            zip_source_t* source =
                zip_source_buffer(zip, content.constData(), static_cast<zip_uint64_t>(content.size()), 0);
            if (!source)
                return false;
            const zip_int64_t index = zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_GUESS);
            if (index < 0) {
                // A source that was not added still belongs to this function. The false return
                // makes zipInMemory raise with the error the archive recorded.
                zip_source_free(source);
                return false;
            }
            // Bytes in memory have no file time, so the entry gets the time of the program's
            // clock.
            zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index),
                               static_cast<time_t>(Clock::now().toSecsSinceEpoch()), 0);
            return true;
        },
        {});
}

QByteArray TZipComponent::ZipFileBytes(const QString& fileName, const std::function<bool()>& cancelled)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        throw EZipError(QStringLiteral("Не найден файл «%1» для zip-архива").arg(fileName), EZipError::Other,
                        ZIP_ER_NOENT);
    // Kept outside the lambda as encoded bytes; the file is opened by that path and read when
    // zipInMemory closes the archive, which is also where cancelled is asked.
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    // The entry is made as ZipFiles makes it from a file (its name, time and
    // attributes from the file), so the bytes are those of ZipFile's archive.
    return zipInMemory(
        [&](zip_t* zip) {
            zip_source_t* source = zip_source_file_create(path.constData(), 0, 0, zip_get_error(zip));
            if (!source)
                return false;
            // The entry carries the file's name without its folders.
            if (zip_file_add(zip, withSlashes(info.fileName()).toUtf8().constData(), source, ZIP_FL_ENC_GUESS) < 0) {
                zip_source_free(source);
                return false;
            }
            return true;
        },
        cancelled);
}

void TZipComponent::ZipToStream(QIODevice& source, const QString& entryName, QIODevice& archive)
{
    const QByteArray content = source.readAll();
    // The archive is finished in memory before the first byte goes to the device, so a failure
    // while zipping leaves the device unwritten.
    const QByteArray bytes = ZipBytes(content, entryName);
    if (archive.write(bytes) != bytes.size())
        throw EZipError(QStringLiteral("Не удалось записать zip-архив: %1").arg(archive.errorString()));
}

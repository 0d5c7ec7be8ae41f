#pragma once

#include "core/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;

// A failure of the zip component. The kind tells the two failures that the zip
// helpers turn into results apart from all others.
class EZipError : public Exception
{
public:
    enum Kind {
        Other,      // anything else (a missing file, a write error ...)
        Damaged,    // not a zip archive, or its data are corrupt
        Incomplete, // a zip archive whose end or parts are missing
    };
    EZipError(QString message, Kind kind = Other, int zipErrorCode = 0);
    Kind kind() const noexcept { return m_kind; }
    // The library's error code (ZIP_ER_...), 0 for failures of our own.
    int zipErrorCode() const noexcept { return m_code; }

private:
    Kind m_kind;
    int m_code;
};

// An archive entry whose name or link target would reach outside the folder it
// is extracted into (an absolute path, "..", a link leading out).
class EZipUnsafeEntry : public EZipError
{
public:
    explicit EZipUnsafeEntry(const QString& entryName);
};

// One file (or archived stream) to be zipped: where its data come from and the
// name under which it is stored in the archive.
struct TZipSourceFile
{
    QString fileName;  // absolute path of the file
    QString entryName; // name in the archive, folders separated by "/"
};

// The zip/unzip component of one thread. It reads one archive at a time (a
// file, a byte array or the content of a stream), lists its file entries and
// extracts them into a folder or a stream; and it writes new archives from
// files or from a stream. Directory entries of an archive are not counted or
// listed (they are only created on extraction). Extraction always overwrites
// and never writes outside the destination folder. Not shared between threads.
class TZipComponent
{
public:
    TZipComponent();
    ~TZipComponent();
    TZipComponent(const TZipComponent&) = delete;
    TZipComponent& operator=(const TZipComponent&) = delete;

    // --- the archive to read ---
    // An archive file on disk.
    void SetArchiveFile(const QString& fileName);
    // An archive held in memory.
    void SetArchiveBytes(const QByteArray& bytes);
    // The archive is the content of the device from its current position to its end
    // (read at once).
    void SetArchiveStream(QIODevice& device);
    // The password of encrypted entries (empty: none); kept until ClearZip.
    void SetPassword(const QString& password);

    // Opens the archive and reads its directory; answers the number of file entries.
    // Raises EZipError (kind Damaged or Incomplete where it applies).
    int ReadZip();
    // Number of file entries read by ReadZip (0 before).
    int Count() const;
    // Entry i's full name: its folders and file name, separated by "/".
    QString FullName(int index) const;
    // Entry i's file name without folders.
    QString FileName(int index) const;

    // Extracts the entry of that name into the device at its current position;
    // answers the number of entries extracted (1, or 0 when no single entry
    // matches or it cannot be decrypted). The name matches an entry's full name,
    // or, when it has no folder, the entry's file name; case is ignored.
    // The entry is read piece by piece (in memory up to a mebibyte, in a
    // temporary file beyond), and nothing is written to the device when it
    // cannot be read whole.
    int UnZipToStream(QIODevice& device, const QString& entryName);
    // Extracts every entry below the folder (created with its parents), recreating
    // the entries' folders; answers the number of file entries extracted (entries
    // that cannot be decrypted are skipped). The whole archive is checked first,
    // and nothing is written when an entry would reach outside the folder
    // (EZipUnsafeEntry: a name, a write through a link, a link that leads out,
    // followed through the links the archive makes and those already there) or
    // when the archive states more than MaxExtractSize (EZipError "Zip-архив ...
    // слишком велик ..."). An entry that brings out more than it states raises a
    // Damaged error.
    int UnZipToFolder(const QString& folder);
    // Extracts the one entry of that name (matched as by UnZipToStream) into the
    // folder under its file name alone; answers the number of entries extracted.
    int UnZipOneToFolder(const QString& entryName, const QString& folder);
    // The most that one extraction (of all entries, of one entry or into a
    // stream) may write, in bytes: DefaultMaxExtractSize unless set. Kept by ClearZip.
    void SetMaxExtractSize(qint64 bytes);
    qint64 MaxExtractSize() const;
    static constexpr qint64 DefaultMaxExtractSize = qint64(2) << 30;
    // Closes the archive and forgets it, its entries and the password.
    void ClearZip();

    // --- writing ---
    // Writes a new archive of these files (the archive made anew; an archive that
    // exists is replaced only once the new one is complete). An empty password
    // means no encryption. Raises EZipError.
    void ZipFiles(const QList<TZipSourceFile>& files, const QString& archiveName, const QString& password);
    // Writes a new archive holding one entry, the rest of the source device, into
    // the archive device at its current position.
    void ZipToStream(QIODevice& source, const QString& entryName, QIODevice& archive);
    // A new archive holding one entry with these bytes.
    QByteArray ZipBytes(const QByteArray& content, const QString& entryName);
    // The archive ZipFiles makes of the one file under its name alone (byte for
    // byte), made in memory. With cancelled, the compressing stops as soon as it
    // answers true, raising EZipError. Safe on any thread with its own component.
    QByteArray ZipFileBytes(const QString& fileName, const std::function<bool()>& cancelled = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The entry name made safe to extract below a folder: "\" taken as "/", "." and
// empty parts dropped; raises EZipUnsafeEntry for an absolute path, a drive, ".."
// or a name that is left empty.
QString SafeZipEntryPath(const QString& entryName);

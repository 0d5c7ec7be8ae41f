#pragma once

#include "core/Singleton.h"

#include <QString>

#include <array>
#include <map>
#include <mutex>

// The XSD schemas of the document formats as files. A schema is stored in the
// database; the first time it is asked for it is written into the process's
// cache folder and its file is handed out from then on. A cache folder is
// "<base>/<thread id>_<process id>/" in hexadecimal (with "-1", "-2" ... when
// that name is taken), made on the first write and removed with the cache; a
// schema lies in a folder of its own named by its key.
//
// The cache is process-wide and guarded: any thread may ask, a key is written
// by one thread at a time and enters the cache once. A schema that cannot be
// written raises and is not cached.
class TXSDFileContainer : public TSingleton
{
public:
    ~TXSDFileContainer() override;

    // Writes the schema of the key (unless it is cached and its file is there)
    // and answers its file name.
    QString Add(qint64 key);
    // The cached file of the key; an uncached key is added when asked, else
    // raises "XSD-схема не найдена в кэше".
    QString Get(qint64 key, bool addIfNotExists);
    // True and the file of a cached key, written again at the same path when it
    // has vanished; False for a key not cached.
    bool TryGet(qint64 key, QString& value);
    // Get, then the file copied to fileName (an existing file is replaced).
    void Copy(qint64 key, const QString& fileName, bool addIfNotExists);
    // The cache folder with a trailing "/", chosen on first use.
    QString ContainerPath();

protected:
    TXSDFileContainer() = default;
    // The folder in which the cache folder is made, with a trailing "/".
    virtual QString GetBaseFolder() const = 0;
    // Writes the schema of the key to the named file, which it may change (and
    // answers in fileName); raises when it cannot, leaving no file behind.
    virtual void WriteSchemaFile(QString& fileName, qint64 key) = 0;

private:
    QString ContainerPathLocked();
    bool TryGetLocked(qint64 key, QString& value);
    QString AddLocked(qint64 key);
    // The name a key's file is first given: "<folder>~<key>.xsd".
    QString InitialFileName(qint64 key);

    std::mutex FMutex;
    QString FXSDContainerPath;
    bool FFolderMade = false;
    std::map<qint64, QString> FList;
};

// The cache fed from the database: the schema of a key is the row of
// xml_schemas of that xml_schema_id. Keys 30 and 32 to 42 hold ZIP archives of
// several files, unpacked into the key's folder; the archive's merged schema
// "kvb-ext-merged-schema.xsd" stands for them. The base folder is the setting
// "TempDir" (the system's temporary folder when it is not set).
class TXSDContainerZelt : public TXSDFileContainer
{
public:
    TXSDContainerZelt() = default;

    // The schema key of a document format: xml_schema_id of its document version
    // (useDocVersion) or of its order descriptor; -1 when there is none.
    static qint64 SchemaKeyOfFormat(bool useDocVersion, int formatId);
    // Get and Copy of the format's schema key.
    QString GetByFormat(bool useDocVersion, int formatId, bool addIfNotExists);
    void CopyByFormat(bool useDocVersion, int formatId, const QString& fileName, bool addIfNotExists);

protected:
    QString GetBaseFolder() const override;
    // Raises "Не определена xsd-схема." when the key has no row or no schema.
    void WriteSchemaFile(QString& fileName, qint64 key) override;
};

// TSingleton::Instance<TXSDContainerZelt>(): the program's cache.
TXSDContainerZelt& GetXSDContainer();

// True when the file name's extension (with its dot) is ext, in any letter case.
bool HasFileExt(const QString& fileName, const QString& ext);

// The extensions of the files that the receivers and importers tell apart.
inline constexpr std::array<const char*, 17> FileExtensions = {
    ".DBF", ".DB", ".DOC", ".RPT", ".SGN", ".~SGN", ".CRY", ".ZIP", ".TMP",
    ".JPG", ".JPEG", ".RTF", ".HTM", ".HTML", ".XML", ".PDF", ".XLS"};
// The stored texts of False and True.
inline constexpr std::array<const char*, 2> BoolTexts = {"N", "Y"};

/*
 * Keeps schemas from the database as files in a private folder and hands out their paths by key. A
 * lookup goes to TryGetLocked, and a miss to AddLocked, which has the derived container's
 * WriteSchemaFile fetch and store the body. The methods ending in Locked expect FMutex to be held
 * already. The list of paths and the folder are shared by all callers, and the folder is deleted
 * with the container.
 */
#include "xml/XSDContainer.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/files/FileUtils.h"
#include "core/files/ZipUtils.h"
#include "core/settings/ParamStores.h"
#include "core/text/FormatText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

const QString MergedSchemaName = QStringLiteral("kvb-ext-merged-schema.xsd");

// Keys whose schema is a ZIP archive of several files (31 is a plain schema).
bool IsArchiveKey(qint64 key)
{
    return key == 30 || (key >= 32 && key <= 42);
}

void MakeFolder(const QString& folder)
{
    // mkpath also succeeds for a folder that already exists, so calling this again before each
    // write is harmless.
    if (!QDir().mkpath(folder))
        throw Exception(FormatText(QStringLiteral("Не удалось создать папку «%s»"), {folder}));
}

} // namespace

TXSDFileContainer::~TXSDFileContainer()
{
    // Asking for the path only picks a name, so without this flag the destructor could delete a
    // folder the container did not make.
    if (FFolderMade)
        DeleteFileQuiet(FXSDContainerPath);
}

QString TXSDFileContainer::ContainerPath()
{
    const std::lock_guard<std::mutex> lock(FMutex);
    return ContainerPathLocked();
}

QString TXSDFileContainer::ContainerPathLocked()
{
    // The name is chosen once, from the thread that asks first: thread 1A2B in process 1A20 gives
    // "1A2B_1A20", then "1A2B_1A20-1" if that is taken. An existing folder is therefore not taken
    // over.
    if (FXSDContainerPath.isEmpty()) {
        const QString stem = AddPathDelimiter(GetBaseFolder())
                             + QStringLiteral("%1_%2")
                                   .arg(QString::number(quint64(::gettid()), 16).toUpper(),
                                        QString::number(quint64(::getpid()), 16).toUpper());
        QString name = stem;
        for (int n = 1; QFileInfo::exists(name); ++n)
            name = stem + QStringLiteral("-%1").arg(n);
        FXSDContainerPath = AddPathDelimiter(name);
    }
    return FXSDContainerPath;
}

QString TXSDFileContainer::InitialFileName(qint64 key)
{
    return ContainerPathLocked() + QStringLiteral("~%1.xsd").arg(key);
}

QString TXSDFileContainer::Add(qint64 key)
{
    const std::lock_guard<std::mutex> lock(FMutex);
    return AddLocked(key);
}

QString TXSDFileContainer::AddLocked(qint64 key)
{
    QString fileName;
    if (TryGetLocked(key, fileName))
        return fileName;
    // Must come before MakeFolder, because it is what fills FXSDContainerPath on first use.
    fileName = InitialFileName(key);
    MakeFolder(FXSDContainerPath);
    // Set before the write, so the folder is cleaned up even when the schema cannot be stored.
    FFolderMade = true;
    WriteSchemaFile(fileName, key);
    // WriteSchemaFile may have changed fileName, and the changed path is the one to keep. A failed
    // write throws first, so its key is not listed.
    FList.emplace(key, fileName);
    return fileName;
}

bool TXSDFileContainer::TryGet(qint64 key, QString& value)
{
    const std::lock_guard<std::mutex> lock(FMutex);
    return TryGetLocked(key, value);
}

bool TXSDFileContainer::TryGetLocked(qint64 key, QString& value)
{
    const auto found = FList.find(key);
    if (found == FList.end())
        return false;
    value = found->second;
    // A listed file can disappear from disk while the container lives, so its presence is checked
    // at each lookup.
    if (!QFileInfo::exists(value)) {
        // Written again where it was: the key's folder holds nothing else of note.
        QString fileName = InitialFileName(key);
        MakeFolder(FXSDContainerPath);
        WriteSchemaFile(fileName, key);
        value = found->second = fileName;
    }
    return true;
}

QString TXSDFileContainer::Get(qint64 key, bool addIfNotExists)
{
    const std::lock_guard<std::mutex> lock(FMutex);
    QString fileName;
    if (TryGetLocked(key, fileName))
        return fileName;
    if (!addIfNotExists)
        throw Exception(QStringLiteral("XSD-схема не найдена в кэше"));
    // Calling Add here would lock FMutex a second time, which std::mutex does not allow.
    return AddLocked(key);
}

void TXSDFileContainer::Copy(qint64 key, const QString& fileName, bool addIfNotExists)
{
    // Fetched first, so a failed lookup leaves an existing target alone. The target is then
    // removed because QFile::copy does not overwrite.
    const QString source = Get(key, addIfNotExists);
    if (QFileInfo::exists(fileName))
        QFile::remove(fileName);
    if (!QFile::copy(source, fileName))
        throw Exception(FormatText(QStringLiteral("Не удалось скопировать файл «%s» в «%s»"), {source, fileName}));
}

qint64 TXSDContainerZelt::SchemaKeyOfFormat(bool useDocVersion, int formatId)
{
    const QVariant key =
        useDocVersion
            ? GetParamValue(QStringLiteral("select dv.xml_schema_id from doc_versions dv where dv.doc_version_id = :P0"),
                            {formatId})
            : GetParamValue(
                  QStringLiteral("select od.xml_schema_id from order_descriptors od where od.order_desc_id = :P0"),
                  {formatId});
    // A format without a schema becomes key -1, which Get then treats like any other key.
    return key.isNull() ? -1 : key.toLongLong();
}

QString TXSDContainerZelt::GetByFormat(bool useDocVersion, int formatId, bool addIfNotExists)
{
    return Get(SchemaKeyOfFormat(useDocVersion, formatId), addIfNotExists);
}

void TXSDContainerZelt::CopyByFormat(bool useDocVersion, int formatId, const QString& fileName,
                                     bool addIfNotExists)
{
    Copy(SchemaKeyOfFormat(useDocVersion, formatId), fileName, addIfNotExists);
}

QString TXSDContainerZelt::GetBaseFolder() const
{
    // The TempDir parameter wins; without a parameter store, or with an empty value, the general
    // temporary folder is used.
    const QString tempDir = ParamStore() ? ParamStore()->GetPBNS(QStringLiteral("TempDir")) : QString();
    return AddPathDelimiter(tempDir.isEmpty() ? GetTempFolder() : tempDir);
}

void TXSDContainerZelt::WriteSchemaFile(QString& fileName, qint64 key)
{
    const std::unique_ptr<TKVBQuery> schema = OpenParamQuery(
        QStringLiteral("select xs.xml_schema as vardata from xml_schemas xs where xs.xml_schema_id = :P0"), {key});
    const QByteArray body = schema->IsEmpty() ? QByteArray() : schema->FieldByName(QStringLiteral("vardata")).AsBytes();
    // A missing row and an empty schema field end in the same exception, before anything is
    // written.
    if (body.isEmpty())
        throw Exception(QStringLiteral("Не определена xsd-схема."));

    const QFileInfo initial(fileName);
    // Each key gets its own folder, so files of the same name in different archives do not
    // collide. For key 31, "~31.xsd" becomes "31/~31.xsd"; for key 32, the archive saved as
    // "32/~32.xsd" is unpacked there and the returned path is that of the merged schema.
    const QString folder = initial.path() + QLatin1Char('/') + QString::number(key);
    MakeFolder(folder);
    fileName = folder + QLatin1Char('/') + initial.fileName();
    try {
        SaveAnsiToFile(fileName, body);
        if (IsArchiveKey(key)) {
            if (UnzipToFolder(fileName, folder) != 0)
                throw Exception(FormatText(QStringLiteral("Не удалось распаковать xsd-схему %d в папку «%s»"),
                                           {key, folder}));
            // The archive is no longer needed once unpacked, and from here on fileName names the
            // schema itself.
            QFile::remove(fileName);
            fileName = folder + QLatin1Char('/') + MergedSchemaName;
            if (!QFileInfo::exists(fileName))
                throw Exception(FormatText(QStringLiteral("В архиве xsd-схемы %d нет файла «%s»"),
                                           {key, MergedSchemaName}));
        }
    } catch (...) {
        // Removes the key's whole folder, so a half-unpacked set of files is not left behind.
        DeleteFileQuiet(folder);
        throw;
    }
}

TXSDContainerZelt& GetXSDContainer()
{
    return TSingleton::Instance<TXSDContainerZelt>();
}

bool HasFileExt(const QString& fileName, const QString& ext)
{
    // Only the last path part is searched, so a dot in a folder name does not count. The extension
    // is given with its dot: "A.XSD" matches ".xsd", and a name without a dot matches only an
    // empty one.
    const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? QString() : name.mid(dot)).compare(ext, Qt::CaseInsensitive) == 0;
}

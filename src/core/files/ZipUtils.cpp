/*
 * Zips, lists and extracts archives through one zip component per thread. An operation opens a
 * ComponentSession, which clears the thread's component, then sets the archive and password, does
 * its work and has the component cleared again when the session ends, also when an exception
 * leaves. Because a thread's operations share that component, starting one inside another would
 * clear the outer one's archive. GetZipFileNames and UnzipToFolder turn some failures into
 * negative results through resultOf; the other operations let exceptions pass.
 */
#include "core/files/ZipUtils.h"

#include "core/files/ZipComponent.h"

#include <QFileInfo>

namespace {

thread_local std::unique_ptr<TZipUtil> t_zipUtil;

// Every operation starts from a cleared component and clears it again, so that
// no archive, password or handle of one operation reaches the next.
class ComponentSession
{
public:
    ComponentSession() : m_zip(GetZipComponent()) { m_zip.ClearZip(); }
    ~ComponentSession() { m_zip.ClearZip(); }
    TZipComponent* operator->() { return &m_zip; }

private:
    TZipComponent& m_zip;
};

// Called inside a handler: a damaged or incomplete archive becomes its result,
// anything else goes on to the caller as it was raised.
int resultOf(const EZipError& error)
{
    switch (error.kind()) {
    case EZipError::Damaged: return -1;
    case EZipError::Incomplete: return -2;
    default: throw;
    }
}

} // namespace

TZipUtil::TZipUtil() = default;

// Defined here, where TZipComponent is a complete type: the header only declares it, and
// unique_ptr needs the whole type to delete it.
TZipUtil::~TZipUtil() = default;

TZipComponent& TZipUtil::Component()
{
    if (!m_zip)
        m_zip = std::make_unique<TZipComponent>();
    return *m_zip;
}

TZipUtil& GetZipUtil()
{
    if (!t_zipUtil)
        t_zipUtil = std::make_unique<TZipUtil>();
    return *t_zipUtil;
}

TZipComponent& GetZipComponent()
{
    return GetZipUtil().Component();
}

void FreeZipUtil()
{
    // References from GetZipUtil or GetZipComponent dangle after this, and so would an open
    // ComponentSession; the next call creates a new TZipUtil.
    t_zipUtil.reset();
}

int ZipFile(const QString& fileName, const QString& archiveName, bool storePaths, const QString& password)
{
    return ZipFiles(QStringList{fileName}, archiveName, storePaths, password);
}

int ZipFiles(const QStringList& fileNames, const QString& archiveName, bool storePaths, const QString& password)
{
    QList<TZipSourceFile> files;
    for (const QString& name : fileNames) {
        const QFileInfo info(name);
        const QString path = info.absoluteFilePath();
        // With storePaths "/data/a/b.txt" becomes the entry "data/a/b.txt", otherwise "b.txt".
        files << TZipSourceFile{path, storePaths ? path.mid(1) : info.fileName()};
    }
    ComponentSession zip;
    zip->ZipFiles(files, archiveName, password);
    return 0;
}

void ZipStream(QIODevice& source, const QString& entryName, QIODevice& archive)
{
    ComponentSession zip;
    zip->ZipToStream(source, entryName, archive);
}

int ListZipEntries(const QString& archiveName, QStringList& list)
{
    list.clear();
    ComponentSession zip;
    zip->SetArchiveFile(archiveName);
    const int count = zip->ReadZip();
    for (int i = 0; i < count; ++i)
        list << zip->FullName(i);
    return 0;
}

int GetZipFileNames(const QString& archiveName, QStringList& list)
{
    // Cleared before the archive is read, so a failed read does not leave the names of an earlier
    // call.
    list.clear();
    ComponentSession zip;
    zip->SetArchiveFile(archiveName);
    try {
        const int count = zip->ReadZip();
        for (int i = 0; i < count; ++i)
            list << zip->FileName(i);
        return count;
    } catch (const EZipError& error) {
        return resultOf(error);
    }
}

int ReadZipFileNames(const QString& archiveName, QStringList& list)
{
    return GetZipFileNames(archiveName, list);
}

int UnzipToFolder(const QString& archiveName, const QString& folder, const QString& password)
{
    ComponentSession zip;
    zip->SetArchiveFile(archiveName);
    zip->SetPassword(password);
    try {
        const int count = zip->ReadZip();
        return zip->UnZipToFolder(folder) == count ? 0 : -1;
    } catch (const EZipUnsafeEntry&) {
        // Must stay ahead of the EZipError handler, so that a refused entry reaches the caller as
        // an exception and not as -1 or -2.
        throw;
    } catch (const EZipError& error) {
        return resultOf(error);
    }
}

bool UnzipOneFile(const QString& archiveName, const QString& entryName, const QString& destFolder)
{
    ComponentSession zip;
    zip->SetArchiveFile(archiveName);
    return zip->UnZipOneToFolder(entryName, destFolder) == 1;
}

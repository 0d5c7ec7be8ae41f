#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;
class TZipComponent;

// All zip work of a thread goes through that thread's TZipUtil and its zip
// component. The helpers never change the process's current folder: relative
// names are taken relative to it as it stands.
class TZipUtil
{
public:
    TZipUtil();
    ~TZipUtil();
    TZipUtil(const TZipUtil&) = delete;
    TZipUtil& operator=(const TZipUtil&) = delete;
    // The zip component, created on first use.
    TZipComponent& Component();

private:
    std::unique_ptr<TZipComponent> m_zip;
};

// The calling thread's TZipUtil (created when missing).
TZipUtil& GetZipUtil();
// The zip component of the calling thread's TZipUtil, for callers that drive it themselves.
TZipComponent& GetZipComponent();
// Frees the calling thread's TZipUtil, releasing the archives it held.
void FreeZipUtil();

// Zips one file into a new archive (an archive that exists is replaced); the
// entry is the file name alone, or the file's absolute path without the leading
// "/" when storePaths is set. Answers 0; failures raise EZipError.
int ZipFile(const QString& fileName, const QString& archiveName, bool storePaths = false,
            const QString& password = QString());
// Zips the listed files into a new archive, as ZipFile does one.
int ZipFiles(const QStringList& fileNames, const QString& archiveName, bool storePaths = false,
             const QString& password = QString());
// Writes into the archive device (at its current position) a new archive whose one
// entry, under that name, holds the rest of the source device.
void ZipStream(QIODevice& source, const QString& entryName, QIODevice& archive);
// Fills the cleared list with the full names (folders and file name) of the
// archive's files; answers 0. An unreadable or damaged archive raises EZipError.
int ListZipEntries(const QString& archiveName, QStringList& list);
// Fills the cleared list with the archive's file names without folders and answers
// their number; -1 for a damaged archive (or a file that is not one), -2 for an
// incomplete one; other failures raise EZipError.
int GetZipFileNames(const QString& archiveName, QStringList& list);
// The same as GetZipFileNames.
int ReadZipFileNames(const QString& archiveName, QStringList& list);
// Extracts every file of the archive below the folder (created when missing),
// recreating the archive's folders and overwriting files. Answers 0 when every
// file was extracted, -1 when fewer were or the archive is damaged, -2 when it is
// incomplete; other failures raise EZipError, and EZipUnsafeEntry (before anything
// is written) when an entry would reach outside the folder.
int UnzipToFolder(const QString& archiveName, const QString& folder, const QString& password = QString());
// Extracts the entry of that name into the folder under its file name alone;
// True when exactly one file was extracted (False for a name not in the archive).
bool UnzipOneFile(const QString& archiveName, const QString& entryName, const QString& destFolder);

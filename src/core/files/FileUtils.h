#pragma once

#include "core/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files and folders: paths, temporary and unique names, quiet deletion, moving,
// listing a folder. Paths are POSIX paths ("/" between folders).

// A folder listing that could not start; carries the system's error code (errno).
class EGetFileListInDirError : public Exception
{
public:
    EGetFileListInDirError(QString message, qint32 errorCode);
    qint32 FErrorCode;
};

// Entry kinds for GetFileListInDir. Plain files (read-only or not) are always
// listed; the others only when their flag is given.
enum : int {
    faReadOnly = 0x01,
    faHidden = 0x02,  // names beginning with "."
    faSysFile = 0x04, // devices, pipes, sockets
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F,
};

// The path with a trailing "/" (unchanged when empty or already ending in "/").
QString AddPathDelimiter(const QString& path);
// This process's own folder below the system temporary folder (0700, an
// unforeseeable name, removed when the process ends), without trailing "/".
// Raises Exception when it cannot be made.
QString GetTempFolder();
// Creates and answers a new folder: folder (the temporary folder when empty) +
// "/" + name ("tmp_" and the process id when empty), followed by "_1", "_2" ...
// when that name is taken (by a folder or a file); a missing base folder is
// created first. A failure to create it is not reported.
QString MakeTempFileName(const QString& folder = QString(), const QString& name = QString());
// Deletes a folder with everything in it; anything else is left alone, as are
// the root, the folders directly below it, the home folder and its parents, a
// link, and a folder that is not the caller's. Failures are not reported.
void DeleteFileQuiet(const QString& path);
// Writes the bytes as the whole file (created or replaced; written to a temporary
// file and renamed). Raises Exception when it cannot be written.
void SaveAnsiToFile(const QString& fileName, const QByteArray& text);
// The first of name, stem-1.ext, stem-2.ext ... under which nothing exists yet;
// for an existing folder, the first of folder/, folder-1/, folder-2/ ...
QString MakeUniqueFileName(const QString& name);
// The same as MakeUniqueFileName.
QString GetUniqueFileName(const QString& name);
// Moves the source file to GetUniqueFileName(target) (copying and deleting the
// source when it cannot be renamed there); never overwrites a file.
void CopyFileUnique(const QString& sourceFile, const QString& target);
// Moves the source file to GetUniqueFileName(target): a rename, else a copy
// and the source deleted (made writable first); never overwrites a file.
// Answers where the file went; raises Exception when it could not be moved.
QString MoveFileUnique(const QString& sourceFile, const QString& target);
// Deletes the file, or the link of that name (never what it leads to); folders and
// files that are not the caller's are left alone; failures are silent.
void ForceDeleteFile(const QString& fileName);
// The same as ForceDeleteFile.
void DeleteFileIfExists(const QString& fileName);
// The temporary folder + "/" + the file's name (without folder) with the extension ".ZIP".
QString TempZipFileName(const QString& fileName);
// The entries of the mask's folder matching the mask (wildcards "*" and "?", case
// ignored) and the kinds (fa... flags), as the mask's folder part + name, sorted by
// name; not recursive. When nothing matches or the folder cannot be read: with
// raiseError EGetFileListInDirError "FindFile error: ErrorCode = %d, ErrorText = %s",
// otherwise an empty list.
QStringList GetFileListInDir(const QString& mask, int attributes = faAnyFile, bool raiseError = false);
// The four numbers of the file's version resource; Linux programs carry none, so
// False (numbers untouched).
bool GetFileVersion(const QString& fileName, quint16& major, quint16& minor, quint16& release, quint16& build);
// The computer's name: the host name's first label, upper-case, at most 15 characters.
QString GetComputerNameStr();

// True for a folder that the deleting routines never empty: the root, the
// folders right below it, the home folder and its parents.
bool IsProtectedFolder(const QString& path);
// The home folder that the deleting routines refuse to touch (the user's own
// unless overridden).
QString ProtectedHomeFolder();
// Puts another folder in place of the home folder for those checks (tests; the
// user's own stays protected as well); an empty path restores the user's own.
void OverrideProtectedHomeFolder(const QString& path);

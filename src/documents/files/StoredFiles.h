#pragma once

#include <QString>

class QIODevice;
class TPackedFile;

// The files of documents, one row of table files per file, linked to their
// documents through doc_file. A body is kept as the file itself or, with
// compressed = "Y", as a zip archive holding the file as its one entry; its
// detached signature travels with it. A body is in one of three states:
//  1. in files (archived "N" or NULL);
//  2. archived in the database: archived = "Y", body and signature in
//     files_arh, move_hdd not "Y";
//  3. on disk: files_arh.move_hdd = "Y", files_arh.file_body NULL, the body as
//     stored in the disk archive file of its id (DiskArchive.h), the signature
//     still in files_arh.file_sign.
// Every routine reads whichever state holds the body. They run on the calling
// thread's connection and take part in the caller's transaction; none of them
// shows a message. Files written for the caller are written under a temporary
// name and put in place when complete, so a failure leaves a target as it was.

// The signature file of a file: the same name and folder with the extension ".sgn".
QString SignFileName(const QString& fileName);
// The signature file beside a file as it exists, its extension ".sgn" in any
// letter case; SignFileName when there is none.
QString ExistingSignFileName(const QString& fileName);
// The program's temporary folder (parameter TempDir, else the system's) with a
// trailing "/".
QString StoreTempDir();
// The path of a file named by stored or received data inside the folder.
// Raises Exception "Недопустимое имя файла «<name>»: файл не может быть записан
// вне папки <folder>" for a name that is empty, "." or "..", or holds "/" or "\".
QString StoredFileTarget(const QString& folder, const QString& storedName);

// Stores the file under its name without folder with the type; with isSigned
// also its signature file; with mustZip the body is the zip archive of the
// file. Answers the new file_id. Every step goes to the program log; a failure
// is raised with the call described after its message.
int AddToFiles(const QString& fileName, const QString& fileType, bool isSigned, bool mustZip);
// AddToFiles of the packed file's file, packed and without signature, taking
// the archive it has made.
int AddPackedToFiles(TPackedFile& packed, const QString& fileType);
// The same from the whole content of the stream under the name, without signature.
int AddToFiles(QIODevice& stream, const QString& fileName, const QString& fileType, bool mustZip);
// Replaces the body of a stored file (and with withSign its signature, with
// setName its file_name) from the file; compressed stays as it is, so callers
// pack as the file was added. A body archived in the database is replaced in
// files_arh; a body on disk is replaced by a body in files_arh that readers
// take from then on (the disk copy is no longer read). The name always goes to
// the files row. Raises "Нет записи о сохраненном файле (file_id = <id>)" or
// "(files_arh::file_id = <id>)" for a missing row.
void UpdateStoredFile(int fileId, const QString& fileName, bool withSign, bool mustZip, bool setName);
// Stores the signature file as the file's signature (in files).
void SaveFileSign(int fileId, const QString& signFileName);
// A new row of files with the type, name, body and packing of the file (and
// with withSign its signature), wherever its body is: the copy's body is in
// files. Answers the new file_id; "Не найден files.FileId = <id>" for a missing row.
int CopyStoredFile(int fileId, bool withSign);

// Writes the body to the target: unpacked when it is stored packed and unpack
// is set, as stored otherwise; with withSign and a stored signature, also the
// signature to the target's signature file. A body on disk whose disk file is
// gone raises EDiskArchiveFileMissing.
void SaveStoredFile(int fileId, const QString& targetFile, bool unpack, bool withSign);
// GetDocFileId, then SaveStoredFile.
void SaveDocFile(int docId, const QString& relation, const QString& targetFile, const QString& fileType, bool unpack,
                 bool withSign);
// The file_id of the one file linked to the document by the relation code (and
// of that file type unless it is empty). Raises "Не найдено файлов,
// соответствующих документу" without one and "Слишком много файлов" with several.
int GetDocFileId(int docId, const QString& relation, const QString& fileType = QString());
// True when a file of the type is linked to the document by the relation code.
bool DocFileExists(int docId, const QString& relation, const QString& fileType);
// file_name of the file; "-1" when there is no row.
QString GetStoredFileName(int fileId);
// The temporary folder plus the file's name; with no name, "~file.tmp" there
// made unique. A name that would lead outside the folder raises as StoredFileTarget.
QString GetStoredFileTempName(int fileId);
// True when the body is on disk.
bool IsFileMovedToDisk(int fileId);

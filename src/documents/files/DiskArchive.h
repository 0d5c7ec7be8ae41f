#pragma once

#include "core/Exceptions.h"

#include <QByteArray>
#include <QString>

// The disk archive: stored bodies kept as files, one per body, when the
// database must stay small. A body's file is
//   <root>/<folder number>/<file id>.ufd
// the folder number being file id div 100 in decimals, padded with zeros to 7
// digits (a longer one written in full): id 123456 lives in
// <root>/0001234/123456.ufd. The root is the parameter DBFileFolder, else the
// folder of the parameter DatabaseFile followed by "/Files"; a PostgreSQL
// database has no file of its own, so with both empty there is no root and
// whatever needs it refuses. The switch is the control variable
// "SYS"/"ArhiveHDD": "YES" keeps archived bodies on disk.

// A body on disk whose disk file is missing: "Невозможно открыть документ: был
// осуществлен перенос файлов на жесткий диск. Файл <path> не найден". The main
// thread shows it once as a message for the user, and the operation that asked
// for the body ends without a message of its own. Nothing here shows it: the
// store runs on the exchange worker thread too.
ZELT_DECLARE_EXCEPTION(EDiskArchiveFileMissing, EInfoException);

// 0 when the calling thread has no open database connection, 2 when the switch
// is "YES", 1 otherwise.
int GetArchiveToDiskMode();
// The root folder (without trailing "/"); empty when neither parameter is set.
QString GetDBFileFolder();
// The folder of the database file + "/Files".
QString GetFilesFolder(const QString& databaseFile);
// The folder and the file of the id's body. Raise Exception "Не задана папка
// дискового архива файлов: укажите ее в параметре DBFileFolder" when there is no root.
QString GetDiskArchiveFolder(int fileId);
QString GetDiskArchiveFileName(int fileId);

// The disk file's content; EDiskArchiveFileMissing when it does not exist.
QByteArray ReadDiskArchiveFile(const QString& archiveFile);
// Copies the disk file to the target; EDiskArchiveFileMissing when it does not exist.
void CopyDiskArchiveFile(const QString& archiveFile, const QString& target);
// Writes the one entry of the zip archive in the disk file to the target;
// EDiskArchiveFileMissing when it does not exist. A file that is no zip
// archive raises "Файл дискового архива <path> не является zip-архивом", one
// of several entries "... содержит zip-архив, в котором более одного файла",
// and an entry that cannot be extracted "... содержит zip-архив, в котором то
// ли более одного файла, то ли нет файлов вообще, но раньше мы этого не
// почувствовали. Странно :(".
void UnzipDiskArchiveFile(const QString& archiveFile, const QString& target);

#pragma once

#include "core/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QBuffer;
class QIODevice;
class TDataSet;

// File contents in and out of BLOB fields of any dataset. Some columns keep a
// file as a zip archive of that one file, marked by the column "compressed" = "Y".
//
// Browse-state rule: a browsing dataset is put into edit state before its BLOB
// is touched and posted afterwards (or cancelled where said); a dataset already
// in edit or insert state is left in it. When a routine fails after it put the
// dataset into edit state, the edit is cancelled. Files are never half-written:
// a target file is written under a temporary name in its own folder and renamed
// over the target only when complete, so a failure leaves it as it was.

// Result codes of the routines that answer one.
enum : int {
    ERROR_NOERRORS = 0,
    ERROR_TABLE_NOT_ACTIVE = 1, // the dataset is not open
    ERROR_FIELD_NOT_FOUND = 2,  // no field of that name
};

// A BLOB that does not hold the expected one-file zip archive.
ZELT_DECLARE_EXCEPTION(EZipBLOBException, Exception);
// A BLOB holding a zip archive of more than one file.
ZELT_DECLARE_EXCEPTION(EZipBLOBMoreThanOneFileException, EZipBLOBException);

// The whole file's bytes (an empty file gives empty bytes, not null ones); raises
// Exception naming the file when it cannot be opened or read.
QByteArray ReadFileBytes(const QString& fileName);
// The file's contents into the field (an empty file gives an empty BLOB, not NULL).
// The file is opened first (a missing file raises); 1 when the dataset is not open,
// 2 when the field is missing, else 0.
int FileToBlob(TDataSet& dataSet, const QString& fileName, const QString& fieldName);
// As FileToBlob, from the whole stream (read from its beginning).
int StreamToBlob(TDataSet& dataSet, QIODevice& stream, const QString& fieldName);
// The BLOB's contents as the file (a NULL BLOB gives an empty file). A file that
// cannot be written raises; 1 when the dataset is not open; a browsing dataset is
// put into edit state; 2 when the field is missing (the dataset stays in edit
// state); else the file is written, a browsing dataset cancelled, and 0 answered.
// On 1 and 2 the file is left as it was.
int BlobToFile(TDataSet& dataSet, const QString& fileName, const QString& fieldName);
// As BlobToFile, but a dataset that was browsing is posted instead of cancelled.
int BlobToNewFile(TDataSet& dataSet, const QString& fileName, const QString& fieldName);
// The BLOB's contents in a new memory stream, positioned at 0, put into stream in
// every case; stream must be empty on entry (EAssertionFailed "параметр Stream
// должен быть = nil"). Codes and browse-state handling as BlobToNewFile.
int BlobToStream(TDataSet& dataSet, std::unique_ptr<QBuffer>& stream, const QString& fieldName);
// The source BLOB into the target field: 1 unless both datasets are open, 2 when
// the target or the source field is missing, else 0. The target is posted when it
// was browsing; the source is put into edit state when browsing and left so.
int CopyBlobField(TDataSet& source, const QString& sourceFieldName, TDataSet& target,
                  const QString& targetFieldName);
// The file, zipped alone (the entry is its name without folder), into the field,
// and "Y" into the field "compressed" when the dataset has one, in one post. A
// closed dataset raises "ERROR_TABLE_NOT_ACTIVE", a missing field "ERROR_FIELD_NOT_FOUND".
void ZipFileToBlob(TDataSet& dataSet, const QString& fileName, const QString& fieldName);
// The unzipped BLOB (BlobToStreamUnzipped) as the file; the name stored in the
// archive is never used as a path.
void SaveBlobToFile(TDataSet& dataSet, const QString& fileName, const QString& fieldName);
// The one file of the zip archive in the BLOB, written into the stream at its
// current position. Opens a closed dataset; a browsing dataset is put into edit
// state and posted. Raises Exception "Не найдено поле «name»", EZipBLOBException
// for a NULL BLOB, a BLOB that is not a zip archive or a damaged one, and
// EZipBLOBMoreThanOneFileException for an archive of several files.
void BlobToStreamUnzipped(TDataSet& dataSet, QIODevice& stream, const QString& fieldName);

// "ERROR_NOERRORS", "ERROR_TABLE_NOT_ACTIVE", "ERROR_FIELD_NOT_FOUND"; empty for other codes.
QString BlobErrorCodeName(int code);
// The user text of a code ("неизвестный код ошибки: N" for an unknown one).
QString BlobErrorText(int code);
// Raises Exception "BLOB error: " + BlobErrorText(code) when the code is not 0.
void CheckBlobResult(int code);

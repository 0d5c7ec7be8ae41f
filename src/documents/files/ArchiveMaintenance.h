#pragma once

#include <QString>

#include <functional>

// Moving stored bodies to the disk archive (DiskArchive.h) and the clean-up
// that runs beside it.

// Progress of a long move: files done, files in total, a flag the callee may
// set to stop the move after the current batch, and the caption of the step.
using TArchiveProgress = std::function<void(int done, int total, bool& cancel, const QString& caption)>;

// Moves every body still held in the database to the disk archive, in batches
// of 100 ids, each file in a transaction of its own: an error ends the move
// with every earlier file moved and the failing one unchanged. After each
// batch the progress callback (when given) is called with the caption
// "Перенос файлов в файловый архив" (bodies in files) or " Перенос архива
// файлов в файловый архив" (bodies in files_arh); a cancel stops the move.
// Then, also after a cancel, the switch "SYS"/"ARHIVEHDD" is set to "YES".
// Without a root folder it refuses before anything is moved (GetDiskArchiveFolder).
void MoveArchiveToDisk(const TArchiveProgress& progress = {});

// Under the lock ltZeltUpdate: the accounts clean-up in one transaction, then,
// when the switch keeps archived bodies on disk, MoveArchiveToDisk. False,
// doing nothing, when another workstation holds the lock.
bool RunArchiveMaintenance(const TArchiveProgress& progress = {});

// Removes the accounts of no participant with their sections, sections
// without account or participant, and sections whose account is not their
// participant's.
void DeleteOrphanAccounts();

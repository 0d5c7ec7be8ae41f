#pragma once

#include <QString>

// Writes into the folder every file linked to the repository document as its
// attachment ("REPOZIT_FILE"), unpacked, under its stored name, and beside a
// signed one its detached signature under the same name with the extension
// ".sgn". A stored name that would lead outside the folder is refused
// (StoredFileTarget) before any file is written.
void SaveRepozitFiles(int docId, const QString& folder);

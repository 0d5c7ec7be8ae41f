#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

// The folder of one run's temporary work, private to that run: made afresh
// under a name nobody can know beforehand, open to the user alone (0700), below
// the temporary folder given (the TempDir setting; made when missing) or, when
// that is empty, below the user's own runtime folder. Nothing another account
// put in the temporary folder is read, and nothing of the run's can be swapped
// under it. The folder goes, with all it holds, when the object is destroyed.
// Raises Exception "Не удалось создать временную папку в «<folder>»: <reason>"
// when it cannot be made.
std::unique_ptr<QTemporaryDir> MakeRunFolder(const QString& tempDir);

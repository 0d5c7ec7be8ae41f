#pragma once

// What the fuzz targets share. Each target is one file defining
// LLVMFuzzerTestOneInput; it is built twice: with libFuzzer under the fuzz preset,
// and with ReplayMain.cpp in the normal build, where the test run feeds it every
// file of its seed and regression corpora.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The input as bytes (no copy while the bytes live).
QByteArray Bytes(const uint8_t* data, size_t size);

// A folder of this process's own below the system's temporary folder, made on
// first use and removed when the process ends.
QString ProcessFolder();

// Removes everything below the folder and makes it again, empty.
void EmptyFolder(const QString& folder);

// Writes the bytes to the file (created or replaced); aborts when it cannot.
void WriteFile(const QString& path, const QByteArray& bytes);

// Reports a broken promise of the code under test and ends the process the way
// the fuzzing engine and the replay take for a finding.
[[noreturn]] void Fail(const QString& what);

} // namespace fuzz

#pragma once

#include <QString>

// File names the crypto wrapper makes and the moves it does.

// The path with its extension (after the last "." of the name) replaced by ext,
// or ext appended when the name has none.
QString ChangeFileExt(const QString& path, const QString& ext);
// The name of the file without its folder.
QString FileNameOf(const QString& path);
// A free name in the temporary folder made of the calling thread's and the
// process's numbers in hexadecimal, "_" and the suffix.
QString UniqueTempFileName(const QString& suffix);
// Moves source to target (which must not exist); EVCertError naming both when it cannot.
void ReplaceFile(const QString& source, const QString& target);

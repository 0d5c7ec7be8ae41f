#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Opening files with the desktop's program for their type, without waiting for it.

// Opens the file; false with the reason in error when it cannot.
using TShellOpener = std::function<bool(const QString& fileName, QString& error)>;
// Installs the opener (nullptr: the desktop's, QDesktopServices) and returns the one replaced.
TShellOpener SetShellOpener(TShellOpener opener);
// Opens the file through the installed opener.
bool ShellOpen(const QString& fileName, QString& error);

// How the waiting of ShellOpenDocument pauses between its looks at the file
// (nullptr: really sleeping); returns the one replaced.
using TWaitPause = std::function<void(int milliseconds)>;
TWaitPause SetWaitPause(TWaitPause pause);
// True when no other program holds a lock on the file (or it is gone).
bool FileReleased(const QString& fileName);

// Opens a document with its program, showing "Просмотр документа" in the progress
// window meanwhile. Wait: every 3000 ms looks whether the program has released the
// file, until it has. A file that cannot be opened gives the warning "Файл <name>
// невозможно открыть." and the reason on the next line. The progress window is
// hidden in every case.
void ShellOpenDocument(const QString& FileName, bool Wait = false);

// What a new data-link file holds: the header of the format and a connection string
// for the local PostgreSQL server with the operating-system login, ready to edit.
QByteArray DataLinkFileTemplate();
// Hands the data-link file beside the program to the user: creates it when missing
// and opens it for editing without waiting. False, with the reason in error when
// asked for, when it could not be made or the desktop could not open it; the
// caller decides what to tell.
bool OpenDataLinkFile(QString* error = nullptr);

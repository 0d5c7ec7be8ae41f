#pragma once

#include <QString>

// Opening a file with the desktop's program for its type, as the document
// model needs it (help pages, files written for the user). The program
// installs the desktop's opener at start; until then every call fails naming
// what is missing.
class IDesktopOpener
{
public:
    virtual ~IDesktopOpener() = default;
    // Opens the file without waiting for the program; tells the user itself
    // when it cannot.
    virtual void Open(const QString& fileName) = 0;
};

// The installed opener, or the stand-in that fails.
IDesktopOpener& GetDesktopOpener();
// Installs the opener (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IDesktopOpener* SetDesktopOpener(IDesktopOpener* opener);

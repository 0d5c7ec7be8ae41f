#pragma once

#include <QString>
#include <QStringList>

// The fixed names of the updater: what the release carries and where it goes in
// the installation folder.

// The manuals, in the order they are copied into doc.
QStringList ManualFileNames();
// The workstation's program file.
QString WorkstationFileName();
// The update library, loaded by the workstation from its own folder.
QString UpdateLibraryFileName();
// The workstation's data-link file; an installation without it has no database.
QString DataLinkFileName();
// The sub-folder of the updater's temporary files and the one of the manuals.
QString TmpFolderName();
QString DocFolderName();
// The carried archive's copy in tmp.
QString PayloadFileName();

#pragma once

#include <QString>

class TDataSet;

// The directory windows as the main window's directory commands use them. A
// directory type is the ordinal of the directories subsystem's type, which the
// commands carry as their Tag. The directories subsystem installs them at
// start; until then every call fails naming what is missing.
class IDirectories
{
public:
    virtual ~IDirectories() = default;
    // The type's name without its prefix "dt": the key of its directory right.
    virtual QString DirectoryTypeToStr(int directoryType) = 0;
    // Opens the directory window of the type.
    virtual void ShowDirectory(int directoryType) = 0;
    // Edits the participant row (the current row of `row`, already put into
    // edit by the caller) in the participant item editor: modal, with the code
    // field disabled. True when the user confirmed with OK; the caller then
    // posts, otherwise cancels.
    virtual bool EditParticipantItem(TDataSet& row) = 0;
};

// The installed directories, or the stand-in that fails.
IDirectories& Directories();
// Installs the directories (null: none) and returns the ones installed before.
// The caller keeps ownership and keeps them alive while they are installed.
IDirectories* SetDirectories(IDirectories* directories);

/*
 * Connects the main window's directory port to the free functions that show directories and edit
 * participants.
 */
#include "program/InstallDirectories.h"

#include "directories/editors/DirectoryItemDeponent.h"
#include "directories/window/ShowDirectory.h"
#include "mainwindow/ports/Directories.h"

namespace {

class TDirectoryWindows final : public IDirectories
{
public:
    QString DirectoryTypeToStr(int directoryType) override
    {
        // The leading :: picks the free function; the bare name would find this member.
        return ::DirectoryTypeToStr(TDirectoryType(directoryType));
    }
    void ShowDirectory(int directoryType) override { ::ShowDirectory(TDirectoryType(directoryType)); }
    bool EditParticipantItem(TDataSet& row) override { return ::EditParticipantItem(row, nullptr); }
};

} // namespace

void InstallDirectories()
{
    // Static, because the port is given an address that must outlive this call.
    static TDirectoryWindows directories;
    SetDirectories(&directories);
}

/*
 * Hands out whatever directories object the slot holds. The built-in one throws from each of its
 * three calls, so a caller meets an exception instead of an empty name or a false "cancelled".
 */
#include "mainwindow/ports/Directories.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingDirectories final : public IDirectories
{
public:
    QString DirectoryTypeToStr(int) override { Missing(); }
    void ShowDirectory(int) override { Missing(); }
    bool EditParticipantItem(TDataSet&) override { Missing(); }

private:
    // The noreturn mark lets overrides with a result end without a return statement.
    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Справочники (подсистема справочников) не подключены к программе"));
    }
};

MissingDirectories gMissing_Directories;
TPortSlot<IDirectories> gSlot_Directories(gMissing_Directories);

} // namespace

IDirectories& Directories()
{
    return gSlot_Directories.Get();
}

IDirectories* SetDirectories(IDirectories* directories)
{
    return gSlot_Directories.Set(directories);
}

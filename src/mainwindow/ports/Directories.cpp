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
    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Справочники (подсистема справочников) не подключены к программе"));
    }
};

MissingDirectories gMissing;
TPortSlot<IDirectories> gSlot(gMissing);

} // namespace

IDirectories& Directories()
{
    return gSlot.Get();
}

IDirectories* SetDirectories(IDirectories* directories)
{
    return gSlot.Set(directories);
}

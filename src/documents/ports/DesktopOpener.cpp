#include "documents/ports/DesktopOpener.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingDesktopOpener final : public IDesktopOpener
{
public:
    void Open(const QString&) override
    {
        throw Exception(QStringLiteral("Открытие файлов программой рабочего стола не подключено к программе"));
    }
};

MissingDesktopOpener gMissing_DesktopOpener;
TPortSlot<IDesktopOpener> gSlot_DesktopOpener(gMissing_DesktopOpener);

} // namespace

IDesktopOpener& GetDesktopOpener()
{
    return gSlot_DesktopOpener.Get();
}

IDesktopOpener* SetDesktopOpener(IDesktopOpener* opener)
{
    return gSlot_DesktopOpener.Set(opener);
}

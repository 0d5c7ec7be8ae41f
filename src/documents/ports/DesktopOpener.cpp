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

MissingDesktopOpener gMissing;
TPortSlot<IDesktopOpener> gSlot(gMissing);

} // namespace

IDesktopOpener& GetDesktopOpener()
{
    return gSlot.Get();
}

IDesktopOpener* SetDesktopOpener(IDesktopOpener* opener)
{
    return gSlot.Set(opener);
}

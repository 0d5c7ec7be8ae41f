#include "documents/ports/AppFlasher.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingAppFlasher final : public IAppFlasher
{
public:
    void StartAppFlasher(bool) override { Missing(); }
    void StopAppFlasher() override { Missing(); }

private:
    // Stopping ends here as well, with the same message that names StartAppFlasher.
    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Мигание окна программы (StartAppFlasher) не подключено к программе"));
    }
};

MissingAppFlasher gMissing_AppFlasher;
TPortSlot<IAppFlasher> gSlot_AppFlasher(gMissing_AppFlasher);

} // namespace

IAppFlasher& AppFlasher()
{
    return gSlot_AppFlasher.Get();
}

IAppFlasher* SetAppFlasher(IAppFlasher* flasher)
{
    return gSlot_AppFlasher.Set(flasher);
}

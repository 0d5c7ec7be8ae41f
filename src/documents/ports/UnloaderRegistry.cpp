/*
 * Leads unloader lookups, body copying and counter names to the installed registry. With none
 * installed, a lookup finds nothing and copying throws, but a counter name is still given.
 */
#include "documents/ports/UnloaderRegistry.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingUnloaderRegistry final : public IUnloaderRegistry
{
public:
    // Without the library no unloader is registered; copying a body needs one.
    bool FindByOrderType(int, int) override { return false; }
    bool CopyBody(int, int, int, int) override { Missing(); }
    // The order type is ignored: without a registry each type gets this same counter name, so
    // asking for it does not fail.
    QString GetCounterName(int) override { return QStringLiteral("ORDER_NUM"); }

private:
    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Реестр выгрузчиков документов (TUnloaderCollection) не подключен к программе"));
    }
};

MissingUnloaderRegistry gMissing_UnloaderRegistry;
TPortSlot<IUnloaderRegistry> gSlot_UnloaderRegistry(gMissing_UnloaderRegistry);

} // namespace

IUnloaderRegistry& UnloaderRegistry()
{
    return gSlot_UnloaderRegistry.Get();
}

IUnloaderRegistry* SetUnloaderRegistry(IUnloaderRegistry* registry)
{
    return gSlot_UnloaderRegistry.Set(registry);
}

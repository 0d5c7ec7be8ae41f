#include "pages/orders-accounts/OrderAccountPages.h"

#include "editing/window/OrderEditorFactory.h"

namespace {

template <class T>
[[maybe_unused]] void RegisterOnce(TOrderEditorFactory& registry, const QString& uid)
{
    if (!registry.FindEditor(uid))
        registry.RegisterEditor<T>(uid);
}

} // namespace

void RegisterOrderAccountPages()
{
    [[maybe_unused]] TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
}

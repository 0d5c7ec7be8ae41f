#include "pages/orders-accounts/OrderAccountPages.h"

#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/GF652RegViewFrame.h"
#include "pages/orders-accounts/ISOOrderRegViewFrame.h"
#include "pages/orders-accounts/OrderRegView.h"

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
    RegisterOnce<TfrmOrderRegView>(registry, QStringLiteral("regform"));
    RegisterOnce<TISOOrderRegViewFrame>(registry, QStringLiteral("IsoRegForm"));
    RegisterOnce<TGF652RegViewFrame>(registry, QStringLiteral("GF652RegForm"));
}

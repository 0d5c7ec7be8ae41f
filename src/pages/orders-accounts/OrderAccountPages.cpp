#include "pages/orders-accounts/OrderAccountPages.h"

#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/Order10View.h"
#include "pages/orders-accounts/Order10View2.h"
#include "pages/orders-accounts/Order10View3.h"
#include "pages/orders-accounts/Order10View4.h"
#include "pages/orders-accounts/Order10View5.h"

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
    RegisterOnce<TfrmOrder10View>(registry, QStringLiteral("10_1"));
    RegisterOnce<TfrmOrder10View2>(registry, QStringLiteral("10_2"));
    RegisterOnce<TfrmOrder10View3>(registry, QStringLiteral("10_3"));
    RegisterOnce<TfrmOrder10View4>(registry, QStringLiteral("10_4"));
    RegisterOnce<TfrmOrder10View5>(registry, QStringLiteral("10_5"));
}

#include "pages/orders-accounts/OrderAccountPages.h"

#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/MatchingViewFrame.h"
#include "pages/orders-accounts/OrderHistroryFrame.h"
#include "pages/orders-accounts/ReportFrame.h"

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
    RegisterOnce<TMatchingViewFrame>(registry, QStringLiteral("matching"));
    RegisterOnce<TOrderHistroryFrame>(registry, QStringLiteral("history"));
    RegisterOnce<TReportFrame>(registry, QStringLiteral("reports"));
}

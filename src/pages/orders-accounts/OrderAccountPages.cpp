#include "pages/orders-accounts/OrderAccountPages.h"

#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/GF652RegViewFrame.h"
#include "pages/orders-accounts/ISOOrderRegViewFrame.h"
#include "pages/orders-accounts/MatchingViewFrame.h"
#include "pages/orders-accounts/Order10View.h"
#include "pages/orders-accounts/Order10View2.h"
#include "pages/orders-accounts/Order10View3.h"
#include "pages/orders-accounts/Order10View4.h"
#include "pages/orders-accounts/Order10View5.h"
#include "pages/orders-accounts/OrderHistroryFrame.h"
#include "pages/orders-accounts/OrderRegView.h"
#include "pages/orders-accounts/ReportFrame.h"

namespace {

template <class T>
void RegisterOnce(TOrderEditorFactory& registry, const QString& uid)
{
    if (!registry.FindEditor(uid))
        registry.RegisterEditor<T>(uid);
}

} // namespace

void RegisterOrderAccountPages()
{
    TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
    RegisterOnce<TfrmOrderRegView>(registry, QStringLiteral("regform"));
    RegisterOnce<TISOOrderRegViewFrame>(registry, QStringLiteral("IsoRegForm"));
    RegisterOnce<TGF652RegViewFrame>(registry, QStringLiteral("GF652RegForm"));
    RegisterOnce<TMatchingViewFrame>(registry, QStringLiteral("matching"));
    RegisterOnce<TOrderHistroryFrame>(registry, QStringLiteral("history"));
    RegisterOnce<TReportFrame>(registry, QStringLiteral("reports"));
    RegisterOnce<TfrmOrder10View>(registry, QStringLiteral("10_1"));
    RegisterOnce<TfrmOrder10View2>(registry, QStringLiteral("10_2"));
    RegisterOnce<TfrmOrder10View3>(registry, QStringLiteral("10_3"));
    RegisterOnce<TfrmOrder10View4>(registry, QStringLiteral("10_4"));
    RegisterOnce<TfrmOrder10View5>(registry, QStringLiteral("10_5"));
}

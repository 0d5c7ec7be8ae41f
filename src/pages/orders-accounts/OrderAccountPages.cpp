/*
 * Fills the shared editor registry with the pages of this directory. The common frames are
 * registered here directly, by class and string identifier; the order pages are left to the
 * Register functions of their own headers, which receive the same registry. Nothing is returned
 * and no page is opened.
 */
#include "pages/orders-accounts/OrderAccountPages.h"

#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/AC023RegViewFrame.h"
#include "pages/orders-accounts/AccountOrderPages.h"
#include "pages/orders-accounts/AnkOfDealPage.h"
#include "pages/orders-accounts/GF652RegViewFrame.h"
#include "pages/orders-accounts/ISOOrderRegViewFrame.h"
#include "pages/orders-accounts/MatchingViewFrame.h"
#include "pages/orders-accounts/Order01Pages.h"
#include "pages/orders-accounts/Order03Pages.h"
#include "pages/orders-accounts/Order05Pages.h"
#include "pages/orders-accounts/Order10Pages.h"
#include "pages/orders-accounts/Order11Pages.h"
#include "pages/orders-accounts/Order13Pages.h"
#include "pages/orders-accounts/Order16Pages.h"
#include "pages/orders-accounts/Order170Pages.h"
#include "pages/orders-accounts/Order174Pages.h"
#include "pages/orders-accounts/Order20Pages.h"
#include "pages/orders-accounts/Order26Pages.h"
#include "pages/orders-accounts/Order90Pages.h"
#include "pages/orders-accounts/Order530Pages.h"
#include "pages/orders-accounts/Order93Pages.h"
#include "pages/orders-accounts/Order94Pages.h"
#include "pages/orders-accounts/OrderHistroryFrame.h"
#include "pages/orders-accounts/OrderRegView.h"
#include "pages/orders-accounts/ReportFrame.h"
#include "pages/orders-accounts/payments/Order07Pages.h"
#include "pages/orders-accounts/payments/Order164Pages.h"

void RegisterOrderAccountPages()
{
    // One reference is taken and handed to every call below, so the pages end up in the same
    // registry.
    TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
    // The class is a template argument and the identifier a plain string. Renaming a class
    // therefore leaves its identifier as it was, while the compiler cannot notice a mistyped
    // identifier. A new common frame needs both its header above and a line here.
    registry.RegisterEditorOnce<TfrmOrderRegView>(QStringLiteral("regform"));
    registry.RegisterEditorOnce<TISOOrderRegViewFrame>(QStringLiteral("IsoRegForm"));
    registry.RegisterEditorOnce<TGF652RegViewFrame>(QStringLiteral("GF652RegForm"));
    registry.RegisterEditorOnce<TAC023RegViewFrame>(QStringLiteral("AC023RegForm"));
    registry.RegisterEditorOnce<TMatchingViewFrame>(QStringLiteral("matching"));
    registry.RegisterEditorOnce<TOrderHistroryFrame>(QStringLiteral("history"));
    registry.RegisterEditorOnce<TReportFrame>(QStringLiteral("reports"));
    // From here each group of pages names its own identifiers; order 94, for instance, registers
    // "94_1". A new order page adds its function to this list, since including its header
    // registers nothing by itself.
    RegisterOrder01Pages(registry);
    RegisterOrder03Pages(registry);
    RegisterOrder05Pages(registry);
    RegisterOrder10Pages(registry);
    RegisterOrder16Pages(registry);
    RegisterOrder20Pages(registry);
    RegisterOrder11Pages(registry);
    RegisterOrder13Pages(registry);
    RegisterOrder26Pages(registry);
    RegisterOrder90Pages(registry);
    RegisterOrder530Pages(registry);
    RegisterOrder93Pages(registry);
    RegisterOrder94Pages(registry);
    RegisterOrder170Pages(registry);
    RegisterAnkOfDealPage(registry);
    RegisterOrder174Pages(registry);
    RegisterOrder07Pages(registry);
    RegisterOrder164Pages(registry);
    RegisterAccountOrderPages(registry);
}

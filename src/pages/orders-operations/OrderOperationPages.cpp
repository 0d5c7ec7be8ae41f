/*
 * Fills the one order editor factory with the pages of the order families by handing the same
 * registry, taken by reference, to one registration function after another. A family whose
 * function is not called here gets no entry along this path, so adding one takes both its header
 * above and its call below.
 */
#include "pages/orders-operations/OrderOperationPages.h"

#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/Order19Pages.h"
#include "pages/orders-operations/Order18CollateralPages.h"
#include "pages/orders-operations/Order18Pages.h"
#include "pages/orders-operations/Order35Pages.h"
#include "pages/orders-operations/Order36Pages.h"
#include "pages/orders-operations/crediting/CreditingPages.h"
#include "pages/orders-operations/marking/Order18MarkPages.h"
#include "pages/orders-operations/reports97/Order97Pages.h"
#include "pages/orders-operations/requests/Order40Pages.h"
#include "pages/orders-operations/requests/Order4CView.h"

void RegisterOrderOperationPages()
{
    TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
    RegisterOrder18Pages(registry);
    RegisterOrder18CollateralPages(registry);
    RegisterOrder35Pages(registry);
    RegisterOrder36Pages(registry);
    RegisterCreditingPages(registry);
    RegisterOrder19Pages(registry);
    RegisterOrder40Pages(registry);
    RegisterOrder4CPages(registry);
    RegisterOrder18MarkPages(registry);
    RegisterOrder97Pages(registry);
}

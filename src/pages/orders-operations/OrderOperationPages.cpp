#include "pages/orders-operations/OrderOperationPages.h"

#include "editing/window/OrderEditorFactory.h"

void RegisterOrderOperationPages()
{
    [[maybe_unused]] TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
}

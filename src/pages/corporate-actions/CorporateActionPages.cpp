#include "pages/corporate-actions/CorporateActionPages.h"

#include "editing/window/OrderEditorFactory.h"
#include "pages/corporate-actions/tax/GF652Pages.h"

void RegisterCorporateActionPages()
{
    TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
    RegisterGF652Pages(registry);
}

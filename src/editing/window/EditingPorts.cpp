/*
 * Connects one keeper object to two ports, so both speak of the same window, then installs and
 * fills the page registry.
 */
#include "editing/window/EditingPorts.h"

#include "editing/window/EditOrderRuler.h"
#include "editing/window/EditingPages.h"
#include "editing/window/OrderEditorFactory.h"

void InstallEditingPorts()
{
    SetEditOrderRuler(&EditOrderRulerInstance());
    SetOpenDocParams(&EditOrderRulerInstance());
    SetOrderEditorFactory(&OrderEditorFactoryRegistry());
    RegisterEditingPages();
}

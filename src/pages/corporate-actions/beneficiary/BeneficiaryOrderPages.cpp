/*
 * Fetches the shared editor factory once and hands it to both beneficiary instruction groups, 653
 * and 653N.
 */
#include "pages/corporate-actions/beneficiary/BeneficiaryOrderPages.h"

#include "editing/window/OrderEditorFactory.h"
#include "pages/corporate-actions/beneficiary/Order653NPages.h"
#include "pages/corporate-actions/beneficiary/Order653Pages.h"

void RegisterBeneficiaryOrderPages()
{
    TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
    RegisterOrder653Pages(registry);
    RegisterOrder653NPages(registry);
}

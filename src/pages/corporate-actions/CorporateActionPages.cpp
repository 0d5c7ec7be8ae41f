/*
 * Installs the editor pages of the corporate actions by calling the registration function of each
 * group in turn. Some groups are handed the shared factory, the others are called without it.
 */
#include "pages/corporate-actions/CorporateActionPages.h"

#include "editing/window/OrderEditorFactory.h"
#include "pages/corporate-actions/beneficiary/BeneficiaryOrderPages.h"
#include "pages/corporate-actions/lei/OrderAC023Pages.h"
#include "pages/corporate-actions/meetings/MeetingInstructionPages.h"
#include "pages/corporate-actions/ownerlists/OwnerListAdvicePages.h"
#include "pages/corporate-actions/ownerlists/OwnerListCorpActPages.h"
#include "pages/corporate-actions/ownerlists/OwnerListOrderPages.h"
#include "pages/corporate-actions/tax/GF652Pages.h"

void RegisterCorporateActionPages()
{
    // Must stay a reference: the groups add their pages to the one shared factory.
    TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
    RegisterGF652Pages(registry);
    RegisterBeneficiaryOrderPages();
    RegisterIdentVerifPages();
    RegisterMeetingInstructionPages();
    RegisterOwnerListOrderPages(registry);
    RegisterOwnerListAdvicePages(registry);
    RegisterOwnerListCorpActPages(registry);
}

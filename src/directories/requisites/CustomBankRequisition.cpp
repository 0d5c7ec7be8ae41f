#include "directories/requisites/CustomBankRequisition.h"

TframeCustomBankRequisition::TframeCustomBankRequisition(QWidget* parent) : TFrameBaseTypeF(parent) {}

TframeCustomBankRequisition::~TframeCustomBankRequisition() = default;

void TframeCustomBankRequisition::ResolveBlockChecks()
{
    // Built with the rouble and currency frames.
    TFrameBaseTypeF::ResolveBlockChecks();
}

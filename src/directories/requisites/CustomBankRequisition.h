#pragma once

#include "editing/forms/FrameBaseTypeF.h"

// The family of bank requisites frames (rouble, currency, clearing,
// deregistration ...). Their fields form one block: a field declared
// ctRequiredInBlock is required only while something in the frame is filled,
// by the frame's own IsBlockEmpty.
class TframeCustomBankRequisition : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TframeCustomBankRequisition(QWidget* parent = nullptr);
    ~TframeCustomBankRequisition() override;

    // The fields with a ctRequiredInBlock check lose their ctRequired checks;
    // then, unless the block is empty, each gets a ctRequired check with the
    // caption of its in-block check. Run before every check and marking, so
    // that it follows what the row holds now.
    void ResolveBlockChecks() override;
};

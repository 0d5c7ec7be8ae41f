#pragma once

#include "directories/requisites/BankReqRubleEdits.h"
#include "directories/requisites/CustomBankRequisition.h"

// Rouble bank requisites: the recipient's bank by BIK with its correspondent
// account, the recipient's account, INN and KPP, bound to a row of the
// embedding page's dataset.
class TfrmRubleRequisitions2 : public TframeCustomBankRequisition, public TRubleRequisiteEdits
{
    Q_OBJECT

public:
    explicit TfrmRubleRequisitions2(QWidget* parent = nullptr);

    // Whether the recipient's INN is required.
    bool MustCheckINN = true;

    // Empty when the bank, the recipient, their accounts and INN and the
    // addition are all empty in the row (the KPP does not count).
    bool IsBlockEmpty() override;
    // The bank requisites rule, the block and declared checks, the 810 rule
    // of both accounts and the INN's length; all run, True when all pass.
    bool SyntaxCheck() override;
    // The required set, the INN's digits and the KPP's nine characters.
    void SetChecks(TDataSet* DataSet) override;
};

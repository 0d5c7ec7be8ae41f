#pragma once

#include "documents/codes/BankPropUtil.h"
#include "editing/forms/FrameBaseTypeF.h"

class TDBMemo;
class TfrmCurrencyReq2;
class TfrmRubleRequisitions2;

// The ground for receiving income and the bank requisites an owner-list
// shareholder is paid to: ruble requisites in the shareholder's own row, or
// currency requisites in his requisite rows. Owner lists know no other kind
// of requisites; for those no requisites frame is shown.
class TfrmOlBank : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TfrmOlBank(QWidget* parent = nullptr);

    TDBMemo* mmAuthorizationInfo = nullptr;
    TfrmRubleRequisitions2* frmRubleRequisitions = nullptr;
    TfrmCurrencyReq2* frmCurrencyRequisitions = nullptr;
    // The requisites frame in use; null when none is shown.
    TFrameBaseTypeF* BankPropFrame() const { return FBankPropFrame; }

    void SetDataSet(TDataSet* ShareholderDS, TDataSet* BankPropDS, TBankPropType BankPropType);
    // The requisites frame's check and the frame's own.
    bool SyntaxCheck() override;
    void PrepareToSytaxCheck();
    void FinishSytaxCheck();
    void FixChanges() override {}

private:
    TFrameBaseTypeF* FBankPropFrame = nullptr;
};

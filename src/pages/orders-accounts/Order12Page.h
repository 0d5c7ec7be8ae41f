#pragma once

#include "pages/orders-accounts/Order10Page.h"

// The page of order 12 (from an own account to a sub-depositary's "L"
// account for a beneficiary): a typed sub-depositary code narrows the
// receiving accounts to its "L" accounts and takes the first, under a lock
// that keeps the handler from re-entering itself, released also when a step
// fails. An account chosen through the button while no code is given names
// its owner as the sub-depositary.
class TfrmOrder12Page : public TfrmOrder10Page
{
    Q_OBJECT

public:
    explicit TfrmOrder12Page(TPageDescription description, QWidget* parent = nullptr);

    // The receiving sub-depositary's code changed.
    void TargetCodeChanged();
    // The receiving account's lookup button was pressed (its dialog closed).
    void TargetButtonClicked();
    bool Locked() const { return FLock; }

private:
    bool FLock = false;
};

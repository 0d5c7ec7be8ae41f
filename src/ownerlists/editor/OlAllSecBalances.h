#pragma once

#include "editing/forms/FrameBaseTypeF.h"

class TDBOrder62;
class TfrmOlBlocked;
class TfrmOlFrozen;
class TfrmOlSecBalances;

// A shareholder's balances with, under them, the encumbered parts and the
// parts in delivery of the current balance, as one panel.
class TframeOlAllSecBalancesF : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TframeOlAllSecBalancesF(QWidget* parent = nullptr);

    QWidget* pnQuantity = nullptr;
    TfrmOlSecBalances* frmOlSecBalances = nullptr;
    TfrmOlBlocked* frmOlBlocked = nullptr;
    TfrmOlFrozen* frmOlFrozen = nullptr;

    // Binds the three lists to the balances, blocked and frozen rows of the document.
    void SetDBOrder62(TDBOrder62& doc);
    bool ViewOnly() const { return FViewOnly; }
    void SetViewOnly(bool value);
    // The three lists' checks, all run.
    bool SyntaxCheck() override;
    void FixChanges() override {}

private:
    bool FViewOnly = false;
};

#pragma once

#include "pages/orders-accounts/Order10Page.h"
#include "pages/orders-accounts/Order16Rules.h"

class TDBComboBox;
class TkvbDBEdit;

// The page of the transfer order 16 and of its counter-order 16/1, every
// version made from its description (Order16Pages) over the transfer order
// page. What a table cannot say stays here: the basis block and the deal
// block re-declare their checks as either changes, and on 16/1 a change of
// the debit side that would lose the encumbrances is asked first and, when
// refused, undone.
class TfrmOrder16Page : public TfrmOrder10Page
{
    Q_OBJECT

public:
    explicit TfrmOrder16Page(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder16Page() override;

    TOrder16Stage Stage() const { return FStage; }

    TkvbDBEdit* edLoroAccC = nullptr;
    TkvbDBEdit* edPoolReference = nullptr;
    TDBComboBox* cbPoolType = nullptr;
    TkvbDBEdit* edPoolOrderNum = nullptr;
    TkvbDBEdit* edPoolOrderCount = nullptr;
    TDBComboBox* cbPriority = nullptr;

    // The basis block and the deal block as the page's edits hold them, with
    // the global setting and the debit section's type.
    TOrder16DealInput DealInput() const;
    // A basis or deal edit changed: the checks are declared again (once shown).
    void OnBaseBlockChange();
    // 16/1 from its fourth version: the encumbrance mark only for a debit
    // section of type "05"; unchecked and read-only otherwise.
    void UpdateEncumbranceAvailability();
    // 16/1: a debit code chosen by the user; a change that would drop the
    // encumbrances is asked first, and the former code restored on No.
    void DebitCodeChosen(TDBCodeEdit* edit);
    // The encumbrance list takes its section and account type from the side
    // the family's securities leave or reach.
    void SetEncumbranceSide();

    // --- overridden ---
    // The described checks, then those of the basis and deal blocks.
    void SetChecks() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    // The basis and deal checks, and the basis edits painted.
    void SetDealChecks();
    bool ConfirmEncumbranceLoss();

    TOrder16Stage FStage;
    // 16/1: the debit codes as last accepted.
    QHash<TDBCodeEdit*, QString> FRemembered;
    bool FRestoring = false;
};

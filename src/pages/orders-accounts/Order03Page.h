#pragma once

#include "pages/orders-accounts/AnketChoicePage.h"

class TDBCodeEdit;

// The page of the order naming a section's operator with the operator's
// questionnaire (order 03), every version made from its description
// (Order03Pages); the version's number is the questionnaire's format
// version. What a table cannot say stays here: the account and section
// lookups narrowed to the initiator (the codes bound, never written into the
// statements) and the operator lookup by the receiver.
class TfrmOrder03Page : public TfrmAnketChoicePage
{
    Q_OBJECT

public:
    explicit TfrmOrder03Page(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder03Page() override;

    TDBCodeEdit* CESchet = nullptr;
    TDBCodeEdit* CESchetIn = nullptr;

    // The section lookup follows the initiator and the account in the account edit.
    void CESchetInEnter();

    // --- overridden ---
    void OnPageEnter() override;
};

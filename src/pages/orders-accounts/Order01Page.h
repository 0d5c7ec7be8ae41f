#pragma once

#include "pages/orders-accounts/AnketChoicePage.h"

class TfrmSecList;

// The page of the order opening a depo account with the depositor's
// questionnaire (order 01), every version made from its description
// (Order01Pages); the version's number is the questionnaire's format version.
// Beside what the questionnaire choice pages share: the depositor lookup by
// the receiver (the participant's own code by default for an order to the
// depository), the account's sections as a list saved with the body, the
// transfer mark never sent, and from the third version the questionnaire's
// findings in one line and the investor-code rule.
class TfrmOrder01Page : public TfrmAnketChoicePage
{
    Q_OBJECT

public:
    explicit TfrmOrder01Page(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder01Page() override;

    TfrmSecList* frmSecList1 = nullptr;

    // --- overridden ---
    void OpenBodyOrder(int ADocID) override;
    void OnPageEnter() override;
    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;
    void CloseData() override;
    TErrorType SyntaxCheck(int ADocID) override;
    bool CheckTabular(TListError& ErrorList) override;

protected:
    void PrepareBodyForSave() override;

private:
    // The third version's checks: the questionnaire in its editor and the investor's code.
    bool FChecksInvestor = false;
};

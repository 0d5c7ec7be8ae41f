#pragma once

#include "pages/orders-accounts/Order10View3.h"

class TDBCheckBox;
class TEncumbrancesListFrame;

// The transfer order 10 page, fourth format: the mark that the securities
// are encumbered with obligations and the list of those encumbrances, saved,
// cancelled and checked with the order. Clearing the mark drops the list,
// with the user's consent.
class TfrmOrder10View4 : public TfrmOrder10View3
{
    Q_OBJECT

public:
    explicit TfrmOrder10View4(QWidget* parent = nullptr);
    ~TfrmOrder10View4() override;

    QWidget* pnEncumbrancesFlag = nullptr;
    TDBCheckBox* EncumbrancesFrameEnableCheckBox = nullptr;
    QWidget* pnEncumbrances = nullptr;
    TEncumbrancesListFrame* EncumbrancesListFrame = nullptr;

    // The 10_3 opening, then the document's encumbrances; an order whose mark
    // was never set takes it from whether it has encumbrances.
    void OpenBodyOrder(int ADocID) override;
    // Lines and body, then the encumbrances.
    void UpdateEdit() override;
    void CancelEdit() override;
    // The 10_3 check, then the encumbrances'; a set mark wants one at least.
    TErrorType SyntaxCheck(int ADocID) override;
    bool IsModified() override;
    // The flag and the list follow the main panel.
    int GetFormHeight() override;

    // The list's section and section type from the target section.
    void SetEncumbranceSection();
    // The list's account type: that of the target depositor's target account.
    void SetEncumbranceAccountType();
    void ClearEncumbranceBACOCode();

    // The mark set or cleared by the user.
    void EncumbrancesFrameEnableCheckBoxClick();

private:
    bool FlagSet() const;
};

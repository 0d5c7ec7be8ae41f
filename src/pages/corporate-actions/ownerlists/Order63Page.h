#pragma once

#include "editing/window/DescribedPage.h"

class TDBCodeEdit;

// The page of order 63 ("63_01") made from its description
// (OwnerListOrderPages): the corporate action chosen by its reference fills
// the order, and the lookups of the security, account and sub-account follow
// that corporate action. The check weighs the order against the corporate
// action (Order63Findings).
class TfrmOrder63View : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder63View(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder63View() override;

    TDBCodeEdit* edReferenceKD = nullptr;
    TDBCodeEdit* edTypeKD = nullptr;
    TDBCodeEdit* edSECURITY_C = nullptr;
    TDBCodeEdit* edDepoAcc = nullptr;
    TDBCodeEdit* edDepoSectionCode = nullptr;

    void SetChecks() override;
    TErrorType SyntaxCheck(int ADocID) override;

    // The reference's corporate action fills the order (a present page, an editable body).
    void ReferenceChanged();
    // The securities lookup: those of the corporate action's rests when the
    // reference names a corporate action, else all.
    void SetSecurityLookup();
    void SetAccountLookup();
    void SetSectionLookup();
    // The sub-account is edited only for an account of the group HHHH.
    void SetDepoSectionCodeAvailability();

protected:
    void OpenFrames(int ADocID) override;
};

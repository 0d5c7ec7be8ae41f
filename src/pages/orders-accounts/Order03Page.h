#pragma once

#include "editing/window/OrderAnketBaseView.h"

class QPushButton;
class TDBCodeEdit;
class TDBRadioGroup;

// The page of the order naming a section's operator with the operator's
// questionnaire (order 03), every version made from its description
// (Order03Pages); the version's number is the questionnaire's format
// version. What a table cannot say stays here: the account and section
// lookups narrowed to the initiator (the codes bound, never written into the
// statements), the operator lookup by the receiver, the questionnaire's kind
// kept in its row, and a questionnaire the order no longer sends dropped on save.
class TfrmOrder03Page : public TfrmOrderAnketBaseView
{
    Q_OBJECT

public:
    explicit TfrmOrder03Page(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder03Page() override;

    TDBCodeEdit* CESchet = nullptr;
    TDBCodeEdit* CESchetIn = nullptr;
    TDBCodeEdit* edPersonCode = nullptr;
    TDBRadioGroup* RBChange = nullptr;
    TDBRadioGroup* rbAnketType = nullptr;
    QPushButton* BitBtnAnketa = nullptr;

    // The chosen questionnaire kind.
    TAnketType AnketKind() const;

    void BitBtnAnketaClick();
    // "Существующая" leaves the questionnaire's button and kind unavailable.
    void RBChangeChange();
    // A kind changed by the user: a read-only order, or No, turns it back.
    void rbAnketTypeClick();
    // The section lookup follows the initiator and the account in the account edit.
    void CESchetInEnter();

    // --- overridden ---
    TAnketPersonType GetPersonType() override;
    TAnketType GetAnketType() override;
    void OpenBodyOrder(int ADocID) override;
    void OnPageEnter() override;
    void UpdateEdit() override;

private:
    QString Param(const QString& name) const;
    // The kind's choices show the kind without asking.
    void ShowKind(const QString& letter);

    // Cleared while the page itself sets the kind.
    bool FFlag = true;
    QString FShownKind;
};

#pragma once

#include "editing/window/OrderAnketBaseView.h"

class QPushButton;
class TDBCodeEdit;
class TDBRadioGroup;
class QWidget;

// The controls the pages' descriptions make: the choice "Новая" / "Существующая"
// over CHANGE, the questionnaire's kind (kept in its row, not in the body) and
// the button "Анкета >>".
QWidget* MakeAnketChoiceGroup(QWidget* parent);
QWidget* MakeAnketKindGroup(QWidget* parent);
QWidget* MakeAnketButton(QWidget* parent);

// What the pages of the orders that send a person's questionnaire beside an
// account or a section (orders 01 and 03) share: the choice between a new
// questionnaire and the existing one, the questionnaire's kind kept in its
// row and changed only on the user's word, the editor opened for the code in
// PERSON_C, the page's version as the questionnaire's format version, and on
// save the code in Latin and a questionnaire the order no longer sends dropped.
class TfrmAnketChoicePage : public TfrmOrderAnketBaseView
{
    Q_OBJECT

public:
    explicit TfrmAnketChoicePage(TPageDescription description, QWidget* parent = nullptr);

    TDBCodeEdit* edPersonCode = nullptr;
    TDBRadioGroup* RBChange = nullptr;
    TDBRadioGroup* rbAnketType = nullptr;
    QPushButton* BitBtnAnketa = nullptr;

    // The chosen questionnaire kind.
    TAnketType AnketKind() const;
    // "Новая" is chosen.
    bool SendsNewAnket() const;

    void BitBtnAnketaClick();
    // "Существующая" leaves the questionnaire's button and kind unavailable.
    void RBChangeChange();
    // A kind changed by the user: a read-only order, or No, turns it back.
    void rbAnketTypeClick();

    // --- overridden ---
    TAnketPersonType GetPersonType() override;
    TAnketType GetAnketType() override;
    void OpenBodyOrder(int ADocID) override;
    void OnPageEnter() override;
    void UpdateEdit() override;

protected:
    QString Param(const QString& name) const;
    // The body's own changes before the questionnaires and the body are
    // written (the code in Latin and the dropped questionnaire are done).
    virtual void PrepareBodyForSave() {}

private:
    // The kind's choices show the kind without asking.
    void ShowKind(const QString& letter);
    void ShowKindOfAnket();

    // Cleared while the page itself sets the kind.
    bool FFlag = true;
    QString FShownKind;
};

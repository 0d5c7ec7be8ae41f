#pragma once

#include "editing/window/OrderAnketBaseView.h"
#include "pages/orders-accounts/QuestionnaireOrderRules.h"

class QPushButton;
class TDBCodeEdit;
class TDBRadioGroup;

// The questionnaire order page of a legal entity (order 05) or an individual
// (order 06), every version made from its description (Order05Pages) and the
// version's row of the rules (QuestionnairePageVersions). What a table cannot
// say stays here: the action choices offered by the workstation's parameter,
// the lookup each choice gives, the questionnaire editor opened and checked
// over the order's questionnaire, whose findings are one line of the page's.
class TfrmOrder05Page : public TfrmOrderAnketBaseView
{
    Q_OBJECT

public:
    explicit TfrmOrder05Page(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder05Page() override;

    TDBCodeEdit* edPersonCode = nullptr;
    TDBRadioGroup* rgChange = nullptr;
    QPushButton* BitBtnAnketa = nullptr;

    const TQuestionnairePageVersion& Version() const { return FVersion; }
    // The choices offered (by the workstation's KVB parameter when the page was made).
    const std::vector<TAnketChoice>& Choices() const { return FChoices; }

    // "Анкета >>": the code's warnings, then the questionnaire editor.
    void BitBtnAnketaClick();
    // The code lookup and the questionnaire kind follow the chosen action.
    void rgChangeChange();
    // A clearing member's client with a governing law in the clients' view.
    bool IsClearingClientWithLaw(const QString& code) const;

    // --- overridden ---
    TAnketPersonType GetPersonType() override;
    TAnketType GetAnketType() override;
    // The questionnaire editor's checks over the order's questionnaire; its
    // findings are replaced by one line on "Анкета >>".
    bool CheckAnkets() override;
    bool ValidCheck(QString& ErrorText) override;
    void UpdateEdit() override;
    void OnPageEnter() override;
    TErrorType SyntaxCheck(int ADocID) override;
    void OpenBodyOrder(int ADocID) override;

private:
    QString Choice() const;
    QString Initiator() const;
    QString Receiver() const;

    TQuestionnairePageVersion FVersion;
    std::vector<TAnketChoice> FChoices;
    TAnketType FAnketType = atJuri;
};

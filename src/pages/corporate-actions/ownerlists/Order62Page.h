#pragma once

#include "editing/window/DescribedPage.h"
#include "pages/corporate-actions/ownerlists/OwnerListOrderRules.h"

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class TDBCodeEdit;
class TDBOrder62;
class TfrmO62_OwnerList;
class TfrmOlSummary;

// The page of the owner-list order 62 ("62_01") made from its description
// (OwnerListOrderPages). The order answers a corporate action named by its
// reference; the owner list itself is the current owner-list document, which
// the page makes when none is current, opens in the owner-list editor that
// "Список / изменения" shows, and saves, cancels and frees with the body.
// What the page decides over plain values is OwnerListOrderRules'.
class TfrmOrder62View : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder62View(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder62View() override;

    TDBCodeEdit* edDestination = nullptr;
    TDBCodeEdit* edReferenceKD = nullptr;
    TDBCodeEdit* edTypeKD = nullptr;
    TDBCodeEdit* edListType = nullptr;
    TDBCodeEdit* edDepoAcc1 = nullptr;
    TDBCodeEdit* edDepoSectionCode = nullptr;
    TDBCodeEdit* edAndwNum = nullptr;
    QLineEdit* edEndDate = nullptr;
    QPushButton* btShowRegisterList = nullptr;
    // The rests of the owner list per security and the other orders of the
    // corporate action; its counts of added and deleted owners lock the header.
    TfrmOlSummary* frmOlSummary = nullptr;

    // The editor window a test drives in place of showing it; none: shown.
    static void SetEditorShownHook(std::function<int(TfrmO62_OwnerList&)> hook);

    void OpenBodyOrder(int ADocID) override;
    void SetChecks() override;
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;
    void CloseData() override;
    void OnPageExit() override;

    // The page follows the corporate action of the reference edit (none when
    // the reference is not found).
    void ApplyCorpAction();
    // The body takes the corporate action's values, its newest notification,
    // its only eligible account and that account's rests.
    void FillFromCorpAction();
    // Asked before another reference is accepted; True goes on.
    bool QuestionChangeCorpAction();
    void RefreshTotals();
    void UpdateEditLocks();
    void UpdateSectionCodeAvailability();
    // The refusals before the owner-list editor opens; True opens it.
    bool CanOpenOwnerList();
    void btShowRegisterListClick();

    // The events of the controls, as the rules hand them over.
    void ReferenceEntered();
    void ReferenceChosen(TChangeCircumstances circumstances);
    void ReferenceLeft();
    void DestinationChosen(TChangeCircumstances circumstances);
    void AccountEntered();
    void AccountChosen(TChangeCircumstances circumstances);
    void SectionEntered();
    void SectionLeft();
    void AnswerEntered();
    void AnswerLeft();

    bool GS161Mode() const { return FGS161Mode; }
    int CountAdd() const;
    int CountDel() const;
    // What the page knows of the order for its check and its refusals; with
    // the corporate action's newest notification when asked for.
    TOrder62Facts Facts(bool withNewestAdvice);

protected:
    void OpenFrames(int ADocID) override;

private:
    QString Initiator() const;
    // The security-level reference of the reference edit; empty for a corporate action's own.
    QString SecurityReference();
    void RestoreReference();

    QString FRemembedReference;
    // The account whose rests of the corporate action the page last took:
    // that account chosen again changes nothing.
    QString FRestsAccount;
    bool FRestsTaken = false;
    bool FGS161Mode = false;
    bool FIsSecurityCorpAction = false;
    // The owner list this page made and owns. One of this document found
    // current, made by another (a loader, a list page), is used but left to
    // its maker; one of another document is never freed here.
    std::unique_ptr<TDBOrder62> FMadeOrder;
    // Frees the owner list this page made, taking it off as the current one
    // when it still is.
    void FreeMadeOrder();
};

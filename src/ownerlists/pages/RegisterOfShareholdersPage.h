#pragma once

#include "editing/window/DescribedPage.h"

#include <memory>

class QPushButton;
class TDBCodeEdit;
class TDBOrder62;
class TIndexList;
class TfrmPg_AuthorizationDoc2;
class TfrmO62_OwnerList;

// The events of the registrar's owner-list pages' controls: the issuer and
// fund lookups and the message function that sets the list's destination.
const IPageRules& RegisterOfShareholdersEvents();

// The manual entry of a registrar's owner list ("pg_RegisterOfShareholders"
// and its second version), made from its description
// (RegisterOfShareholdersPages): the header of the list in its body row, the
// registered person whose account the list is about, and the owner list
// itself as the current owner-list document, built in the owner-list editor
// that "Список / изменения" opens. What a table cannot say stays here: the
// owner list is opened, saved, cancelled and closed with the body, and the
// page stands aside (disabled, unchecked) while the transit page holds files.
class TFrameRegisterOfShareholders : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TFrameRegisterOfShareholders(TPageDescription description, QWidget* parent = nullptr);
    ~TFrameRegisterOfShareholders() override;

    TDBCodeEdit* ceIssCode = nullptr;
    TDBCodeEdit* ceMessageFunction = nullptr;
    TDBCodeEdit* ceCorporateActionCode = nullptr;
    TDBCodeEdit* ceInformationIndicator = nullptr;
    TfrmPg_AuthorizationDoc2* frmAccountHolderInfo = nullptr;
    QPushButton* btShowRegisterList = nullptr;

    // No owner list open, or one without shareholders.
    bool RegisterListIsEmpty() const;
    // "Список / изменения": the owner-list editor over the open list.
    void btShowRegisterListClick();
    // The editor window a test drives before it is shown; null otherwise.
    static void SetEditorShownHook(std::function<int(TfrmO62_OwnerList&)> hook);

    QString SetSqlOrder() override;
    void OpenBodyOrder(int ADocID) override;
    void SetDefaultValue() override;
    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;
    void CloseData() override;
    void OnPageEnter() override;
    TErrorType SyntaxCheck(int ADocID) override;

protected:
    void OpenFrames(int ADocID) override;
    // The transit page holds the list as files, or there is none.
    bool StandsAside() const;
    // The checks the second version adds.
    virtual void CheckVersion(TOrderSyntaxChecker& checker);

private:
    int FTranzitDocId = 0;
    std::unique_ptr<TIndexList> FIndexList;
    // The owner list this page made and owns. One of this document found
    // current, made by another window, is used but left to its maker; one of
    // another document is never freed here.
    std::unique_ptr<TDBOrder62> FMadeOrder;
    // Frees the owner list this page made, taking it off as the current one
    // when it still is.
    void FreeMadeOrder();
};

// The second version: the issuer or the management company of a fund by its
// FCSM code or OGRN, and the fund's rules number that every rest must carry.
class TFrameRegisterOfShareholders2 : public TFrameRegisterOfShareholders
{
    Q_OBJECT

public:
    using TFrameRegisterOfShareholders::TFrameRegisterOfShareholders;

protected:
    void CheckVersion(TOrderSyntaxChecker& checker) override;
};

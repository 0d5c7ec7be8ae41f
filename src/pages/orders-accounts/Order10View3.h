#pragma once

#include "pages/orders-accounts/Order10View2.h"

class TCollapsePanel;
class TkvbDBEdit;

// The transfer order 10 page, third format: the final sender and the final
// receiver of the securities (each with its depository) in blocks that fold,
// which a transfer to or from a foreign depository's section requires, and
// additional information. The account, depositor and section requirements
// are declared by the page rather than painted.
class TfrmOrder10View3 : public TfrmOrder10View2
{
    Q_OBJECT

public:
    explicit TfrmOrder10View3(QWidget* parent = nullptr);
    ~TfrmOrder10View3() override;

    TCollapsePanel* pnSellDecu = nullptr;
    TkvbDBEdit* edDecuAcc = nullptr;
    TkvbDBEdit* edDecuBic = nullptr;
    TkvbDBEdit* edDecuName = nullptr;
    TkvbDBEdit* edSellAcc = nullptr;
    TkvbDBEdit* edSellBic = nullptr;
    TkvbDBEdit* edSellName = nullptr;
    TCollapsePanel* pnBuyrRecu = nullptr;
    TkvbDBEdit* edRecuAcc = nullptr;
    TkvbDBEdit* edRecuBic = nullptr;
    TkvbDBEdit* edRecuName = nullptr;
    TkvbDBEdit* edBuyrAcc = nullptr;
    TkvbDBEdit* edBuyrBic = nullptr;
    TkvbDBEdit* edBuyrName = nullptr;
    QWidget* pnAddInfo = nullptr;
    TkvbDBEdit* edAddInfo = nullptr;

    // Both final-party blocks folded; their requirements by the sections.
    void OpenBodyOrder(int ADocID) override;
    void SetChecks() override;
    // The base checks, then each side's final parties.
    TErrorType SyntaxCheck(int ADocID) override;

    // The height the page's panels take.
    virtual int GetFormHeight();
    // The source account and section, the target account and section required.
    virtual void SetSourceAccountChecks();
    virtual void SetTargetAccountChecks();

    // The main panel as high as its shown blocks, the page as its panels.
    void CalcFormHeight();
    // The final parties required by the sections; in each block the BIC and
    // the name exclude each other.
    void SetFinalPartiesChecks();

private:
    // The errors of one side; True when it reported one.
    bool CheckFinalPartySide(TkvbDBEdit* depoAcc, TkvbDBEdit* depoBic, TkvbDBEdit* depoName, TkvbDBEdit* acc,
                             TkvbDBEdit* bic, TkvbDBEdit* name, const QString& blockName);
    QList<TkvbDBEdit*> FinalPartyEdits() const;
};

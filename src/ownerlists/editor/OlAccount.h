#pragma once

#include "editing/controls/PartadCodeEdits.h"
#include "editing/forms/FrameBaseTypeF.h"

#include <QString>

class QComboBox;
class QLineEdit;
class TDBCodeEdit;
class TDBMemo;
class TIndexList;
class TfrmOlTaxExempt;
class TkvbDBEdit;

// The depo account of an owner-list shareholder (type, number, the name of a
// trust-management object), whether his income goes through the
// depository's settlement account, and his tax exemptions with their
// narrative. The payment flag is no bound control: a box of three items
// while editing, a plain text while viewing.
class TfrmOlAccount : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TfrmOlAccount(QWidget* parent = nullptr);

    TDBCodeEdit* edAccountType = nullptr;
    QLineEdit* edAccountTypeName = nullptr;
    TkvbDBEdit* edAccountCode = nullptr;
    TkvbDBEdit* edObjectName = nullptr;
    QComboBox* edPaymentFromNominee = nullptr;
    QLineEdit* edPaymentFromNomineeV = nullptr;
    TfrmOlTaxExempt* frmOlTaxExempt = nullptr;
    TDBMemo* mmTaxNarrative = nullptr;

    bool ViewOnly() const { return FViewOnly; }
    void SetViewOnly(bool value);
    TIndexList* IndexList() const { return FIndexList; }
    void SetIndexList(TIndexList* list);

    // Binds the shareholder rows and their tax exemptions; the account types
    // follow the open document's format.
    void SetDataSet(TDataSet* dsShareholder, TDataSet* dsTaxExcempt);
    // The tax exemptions' check, the declared checks, and the account type a
    // natural person may hold.
    bool SyntaxCheck() override;
    void PrepareToSytaxCheck();
    void FinishSytaxCheck();
    // A foreign check of the payment flag goes to the control shown for it.
    void AssignOwnCheck(TCustomCheckItem* Item) override;
    // The payment flag's controls show the row's value again.
    void RefreshNoDBAwareEdits();
    void FixChanges() override {}

private:
    void dsDataChange();
    void PrepareAccountTypeLookup();
    void PaymentChosen(int index);
    QString RowText(const char* field) const;

    bool FViewOnly = true;
    TIndexList* FIndexList = nullptr;
    QString FDocVersion;
    TPartadCodeType FPartadCodeType = pctBoth;
    bool m_refreshing = false;
};

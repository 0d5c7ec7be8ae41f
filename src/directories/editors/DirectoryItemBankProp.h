#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <QString>

class QLineEdit;
class QObject;
class TCodeEdit;
class TfrmCurrencyReq2;
class TframeCustomBankRequisition;
class TfrmRubleRequisitions2;
class TkvbDBEdit;

// The editor of one set of a settlement participant's payment requisites
// (bank_props rows of person kind "DO"): a rouble or a currency set, edited
// by the requisites frame of its kind, with the participant's code shown and
// the code of the requisites. It also gives the directory window its dataset
// and writes the window's changes into bank_props.
//
// The window calls EditItem with what asked for the edit: a new row becomes a
// rouble set when that object is named "btnAddRoubleRequisitions" (letter case
// ignored) and a currency set otherwise; an existing row keeps its kind.
class TfrmDirectoryItemBankProp : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemBankProp(QWidget* parent = nullptr);
    ~TfrmDirectoryItemBankProp() override;

    // Whether the set being edited is a rouble one.
    bool RubleRequisitions() const { return FRubleRequisitions; }

    // The window's dataset (a query of the window's connection) gets the
    // statement of the participants' requisites, is opened, shows the derived
    // columns by the row's kind and is the edited dataset.
    void ConstructDataSet(TDataSet* DataSet);
    // The key fields, the frame of the current kind bound (the currency frame
    // giving banks by name and address only), then the base binding.
    void SetDataSet(TDataSet* DataSet) override;
    // Decides the kind, makes the row a set of it, shows its frame and the
    // participant's code, and shows the dialog; True when closed with OK.
    bool EditItem(QObject* Sender = nullptr) override;
    // The shown frame's check.
    bool SyntaxCheck() override;
    // An empty requisites code on its own line (else the key's uniqueness),
    // then the shown frame's text.
    QString ValidCheck() override;
    // The window's pending rows written into bank_props, only its columns, in
    // one transaction.
    void UpdateBatch(TDataSet* DataSet) override;
    // The help page of the kind being edited.
    virtual void SetHelpTopic();

    TfrmRubleRequisitions2* frmRubleRequisitions = nullptr;
    TfrmCurrencyReq2* frmCurrencyRequisitions = nullptr;
    QWidget* pnCode = nullptr;
    TCodeEdit* cePersonCode = nullptr;
    QLineEdit* edPersonName = nullptr;
    TkvbDBEdit* edDictProperCode = nullptr;

protected:
    void SetChecks(TDataSet* DataSet) override;
    // The participant's code into the "Код анкеты" edit.
    virtual void ShowPersonCode(TDataSet& row);
    // The frame of the current kind.
    TframeCustomBankRequisition* ShownFrame() const;

    bool FRubleRequisitions = true;

private:
    // The frame of the kind shown, the other hidden, and the dialog fitted to it.
    void ShowFrameOfKind();
};

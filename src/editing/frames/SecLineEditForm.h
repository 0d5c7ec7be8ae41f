#pragma once

#include "editing/frames/SecLineChecks.h"
#include "editing/frames/SecLineEditor.h"
#include "editing/forms/AbstractForm.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TDBBCDStringEdit;
class TDBCodeEdit;
class TDBRadioGroup;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The modal editor of one securities line of an order. The list sets it up
// on its lines (Setup) positioned on the row, shows it and posts or cancels
// the row after it closes; the editor puts a browsing row into edit state
// itself unless it is read-only. Each panel binds its controls to the row only
// when the layout shows it.
class TfrmEditSecLine : public TAbstract_Form
{
    Q_OBJECT

public:
    explicit TfrmEditSecLine(QWidget* parent = nullptr);
    ~TfrmEditSecLine() override;

    // Sets the editor up for the request: the layout's panels and lookups, the
    // row bound, read-only or in edit state, the stored values shown.
    void Setup(const TSecLineEditRequest& request);

    TQuantityRestriction QuantityRestriction() const { return FQuantityRestriction; }
    void SetQuantityRestriction(TQuantityRestriction restriction) { FQuantityRestriction = restriction; }
    const QString& DeponentCode() const { return FDeponentCode; }
    void SetDeponentCode(const QString& code) { FDeponentCode = code; }
    // The "OrderType" parameter of the open document.
    QString OrderType() const;

    // True when no other line has the current line's values in the fields ("a;b").
    bool CheckUniqueKey(const QString& keyFields);
    // The OK button: the checks in their order; the first failure warns,
    // focuses its control and keeps the editor open; else it closes with OK.
    void BitBtn1Click();
    // The control a check points at (null for none).
    QWidget* ControlOf(TSecLineControl control) const;
    // The value editor the parameter uses now.
    TParamValueEditor ParamEditor() const { return FParamEditor; }

    QWidget* pnlSecurityCode = nullptr;
    TDBCodeEdit* edSecCode = nullptr;
    QLineEdit* edSecName = nullptr;
    QWidget* pnDepo = nullptr;
    TDBCodeEdit* edDepoAccCE = nullptr;
    QWidget* pnZalog = nullptr;
    TkvbDBEdit* edDiscount_i = nullptr;
    TkvbDBEdit* edDiscount_o = nullptr;
    TkvbDBEdit* edMax_cost = nullptr;
    QWidget* pnQuantity = nullptr;
    TDBBCDStringEdit* edSecQuantity = nullptr;
    QWidget* pnlSection = nullptr;
    TDBCodeEdit* edSection = nullptr;
    QWidget* pnlCertificate = nullptr;
    TkvbDBEdit* edCertificate = nullptr;
    QWidget* pnlChangeParams = nullptr;
    TDBCodeEdit* ceChangeParam = nullptr;
    QLineEdit* edParamName = nullptr;
    QLineEdit* edNewValueT = nullptr;
    TkvbDBDateEdit* edNewValueD = nullptr;
    QComboBox* cbNewValueL = nullptr;
    TDBCodeEdit* ParamValueEdit = nullptr;
    QLabel* lbUserValue = nullptr;
    QLineEdit* UserValueEdit = nullptr;
    QWidget* pnlColoColi = nullptr;
    TDBRadioGroup* rgColoColi = nullptr;
    QWidget* pnlObligation = nullptr;
    TkvbDBEdit* edObligationRef = nullptr;
    TDBCodeEdit* edObligationType = nullptr;
    TkvbDBEdit* edRegNo = nullptr;
    QLineEdit* Edit2 = nullptr;
    QWidget* pnlSectionIdent = nullptr;
    TDBCodeEdit* SectionIdentCodeEdit = nullptr;
    QWidget* pnDiscount = nullptr;
    TDBBCDStringEdit* edDiscount = nullptr;
    QWidget* pnPriceTypesPriority = nullptr;
    TkvbDBEdit* edPriceTypesPriority = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanels();
    void ShowPanels(const TSecLinePanels& panels);
    void BindShownPanels();
    void SetLookups(const TSecLineEditRequest& request);
    // What the editor shows once set up: the stored parameter value, the
    // direction's rules, the obligation colours.
    void PrepareShow();

    void AccountChanged(int circumstances);
    void SectionChanged(int circumstances);
    void SetParamLookupByObjectType();
    void ParamChanged();
    void ShowParamEditor(TParamValueEditor editor, int length);
    void DirectionChanged();
    void DealGroupChanged();
    void ColourObligation();
    void SecCodeChanged(int circumstances);
    // Undoes a typed text the rule refuses, with the warning.
    void GuardTyping(QLineEdit* edit, bool (*accepted)(const QString&), const QString& warning);

    bool RowEditing() const;
    TSecLineValues Values();
    QString ParamValueToStore() const;
    void StoreParamValue(const QString& value);

    TSecLineEditRequest FRequest;
    TQuantityRestriction FQuantityRestriction = qrPositive;
    QString FDeponentCode;
    QString FParamName;
    bool FIsValueRequired = false;
    int FParamType = 0;
    TParamValueEditor FParamEditor = pveNone;
    QList<QWidget*> m_panels;
};

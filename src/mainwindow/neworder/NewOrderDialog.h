#pragma once

#include "documents/codes/ZeltTypesExt.h"
#include "editing/forms/BaseDialog.h"
#include "mainwindow/neworder/NewOrderRules.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TCodeEdit;
class TkvbTimeEdit;

// The small modal dialog that opens a new order, template, direction,
// consent notice, tax-disclosure order or LEI verification request; on OK it
// writes the new document's rows (NewOrderRules.h decides everything).
class TfrmNewOrder : public TfrmBaseDialog
{
public:
    TfrmNewOrder(QWidget* owner, TDocTypeExt subtype);

    int DocId() const { return FDocId; }
    // Gives the number taken for the dialog back to its counter.
    void RollBackCount();

    TCodeEdit* ed_ORDER_T_ID = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* ed_contr_d_id = nullptr;
    QDateEdit* ed_createdate = nullptr;
    TCodeEdit* ed_deposit_c = nullptr;
    QLabel* ed_deposit_c_name = nullptr;
    TCodeEdit* ed_contrag_c = nullptr;
    QLabel* ed_contrag_c_name = nullptr;
    QDateEdit* ed_execute_dt = nullptr;
    TkvbTimeEdit* ed_execute_tm = nullptr;
    QDateEdit* ed_expirat_dt = nullptr;
    TkvbTimeEdit* ed_expirat_tm = nullptr;
    QLineEdit* ed_pattern_name = nullptr;
    QWidget* pnlNumber = nullptr;
    QWidget* pnlExecuteDate = nullptr;
    QWidget* pnlPattern = nullptr;

protected:
    void InitializeForm() override;
    QString ValidCheck() override;
    void UpdateEdit() override;
    void CancelEdit() override;

private:
    void ed_ORDER_T_IDChange();
    void CorrectExpirateDate();
    void ed_contrag_cEnter();
    void ShowNames();
    // What the user entered.
    TNewOrderValues Values() const;

    TDocTypeExt FSubtype;
    int FDocId = -1;
};

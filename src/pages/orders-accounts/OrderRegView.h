#pragma once

#include "documents/codes/ZeltTypesExt.h"
#include "editing/window/BaseOrderView.h"
#include "pages/orders-accounts/OrderRegRules.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TCodeEdit;
class TDBCodeEdit;
class TDBComboBox;
class TDBMemo;
class TkvbDBDateEdit;
class TkvbDBEdit;
class TkvbDBTimeEdit;

// The tab "Рег. форма" of every depository order and template: the order's
// outgoing number and creation date (or a template's name), its receiver and
// initiator, its operation code and execution period, and what the
// depository sent back. It publishes the number, date, receiver, initiator
// and period into the document's parameters for the other pages, and it is
// the one page that writes the number and date into the document's row.
class TfrmOrderRegView : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    explicit TfrmOrderRegView(QWidget* parent = nullptr);
    ~TfrmOrderRegView() override;

    void OpenBodyOrder(int ADocID) override;
    // A changed number or creation date goes into the documents row too.
    void UpdateEdit() override;
    bool ValidCheck(QString& ErrorText) override;
    TErrorType SyntaxCheck(int ADocID) override;
    // Publishes the number, dates, receiver, initiator and period.
    void OnPageExit() override;

    // The noun of the receiver's and initiator's captions.
    virtual QString GetInitiatorCaption();
    QString GetReceiverLabelText();
    QString GetInitiatorLabelText();
    // The refined kind of the document's kind and order type.
    TDocTypeExt GetOrderKind() const;
    // The receiver's lookup: the depositories; for directions the depository only.
    void SetupReceiverLookup();
    // The end of the period follows the start for the order types whose
    // period is calculated; their end edits are locked then.
    void CorrectExpirateDate();

    // --- handlers ---
    // The receiver was left: the initiators it allows become the initiator's lookup.
    void ed_deposit_cExit();
    // The initiator is entered: its lookup follows the receiver again.
    void ed_contrag_cEnter();
    void ed_execute_dtChange();
    // Asks for the other status through a new order 530 and opens it.
    void ChangeOrderStatusButtonClick();

    // The execution period is shown (and checked).
    bool PeriodShown() const;
    // The order status box (column ord_stat), for the pages whose rules weigh the status.
    QWidget* OrderStatusBox() const;

protected:
    // The period is neither shown nor checked.
    void HidePeriod();
    QString OrderType() const;
    TDocStatus Status() const;
    bool IsOrder() const;
    bool IsPattern() const;
    // Publishes the parameters that follow the row.
    void PublishParams();
    // The control a result of the checks points at.
    QWidget* ControlOf(TRegControl control) const;
    // Reports the results into the program's error list under the page's tab.
    void ReportFindings(const QList<TRegFinding>& findings);
    // A label and a control in a row of a grid.
    QLabel* AddRow(QGridLayout* grid, int row, const QString& caption, QWidget* control, int span = 1);
    // The time edit "Время формирования" on the creation moment, under the date.
    TkvbDBTimeEdit* AddFormationTime();
    // A read-only text with its label in a row of the operation panel.
    QLineEdit* AddOperationText(int row, const QString& caption, const QString& name);
    // A panel of the page with a grid of its own.
    QWidget* AddPanel(const QString& name, QGridLayout*& grid);

    QWidget* pnNums = nullptr;
    QGridLayout* gridNums = nullptr;
    QWidget* pnPattern = nullptr;
    QWidget* pnPersons = nullptr;
    QWidget* pnOperation = nullptr;
    QGridLayout* gridOperation = nullptr;
    QWidget* pnRegNums = nullptr;
    QWidget* pnPeriod = nullptr;
    QWidget* pnRejected = nullptr;
    QWidget* pnConditionOfExecution = nullptr;
    QWidget* pnAbortCause = nullptr;
    QWidget* OrderStatusPanel = nullptr;
    // Descendants put their own panels here, after the page's.
    QWidget* pnExtra = nullptr;

    TkvbDBEdit* ed_contr_d_id = nullptr;
    QLabel* lbContrDId = nullptr;
    TkvbDBDateEdit* ed_createdate = nullptr;
    TkvbDBEdit* ed_description = nullptr;
    QLabel* lbDeposit = nullptr;
    TDBCodeEdit* ed_deposit_c = nullptr;
    QLabel* lbContrag = nullptr;
    TDBCodeEdit* ed_contrag_c = nullptr;
    QLabel* lbOrderType = nullptr;
    TCodeEdit* ceOrderType = nullptr;
    QPlainTextEdit* mmOrderName = nullptr;
    TkvbDBEdit* ed_reg_n = nullptr;
    TkvbDBDateEdit* ed_reg_dt = nullptr;
    TkvbDBDateEdit* ed_operday = nullptr;
    QLabel* lbOperDate = nullptr;
    TkvbDBDateEdit* ed_oper_date = nullptr;
    TkvbDBDateEdit* ed_execute_dt = nullptr;
    TkvbDBTimeEdit* ed_execute_tm = nullptr;
    TkvbDBDateEdit* ed_expirat_dt = nullptr;
    TkvbDBTimeEdit* ed_expirat_tm = nullptr;
    TDBMemo* mmRejected = nullptr;
    QPlainTextEdit* mmConditionOfExecution = nullptr;
    TDBMemo* mmAbortCause = nullptr;
    TDBComboBox* cbOrderStatus = nullptr;
    QPushButton* ChangeOrderStatusButton = nullptr;

private:
    bool FPeriodShown = true;
};

// Points an initiator's lookup at the initiators the receiver allows: the
// principals for the depository itself, the investors and clients otherwise.
void SetInitiatorLookupForReceiver(TCodeEdit& initiator, const QString& receiver);

#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TDataSet;
class TDataSource;
class TDBMemo;
class TFiltereddxDBGrid;
class TkvbDateEdit;
class TPaymentReqSetEdit;

// The payment requisite set of a first-format order 07: the ruble or the
// currency requisites of a row of o07_payment_req, its additional
// information and the securities lines the set applies to. It edits the
// page's datasets in place; the opening (TPaymentReqSetEdit) decides what OK
// and Cancel leave of them.
class TPaymentReqForm : public QDialog
{
    Q_OBJECT

public:
    explicit TPaymentReqForm(QWidget* parent = nullptr);
    ~TPaymentReqForm() override;

    QWidget* frmRubleRequisitions = nullptr;
    QWidget* frmCurrencyRequisitions = nullptr;
    QWidget* frmAddInfo = nullptr;
    QLabel* lbAddInfo = nullptr;
    TDBMemo* mmAddInfo = nullptr;     // add_info
    TkvbDateEdit* edFixingDate = nullptr;
    QLabel* lbKpp = nullptr;
    QLineEdit* edKpp = nullptr;
    TFiltereddxDBGrid* grdPaymentReq = nullptr;
    QPushButton* bt_Add = nullptr;
    QPushButton* bt_Edit = nullptr;
    QPushButton* bt_Del = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    // The names the dialog helpers of the program know the buttons by.
    QPushButton*& btOk = btnOk;
    QPushButton*& btCancel = btnCancel;

    TDataSource* dsPayReq() const { return m_dsPayReq.get(); }
    TDataSource* dsPayReqSec() const { return m_dsPayReqSec.get(); }
    // The edit of a requisite column (null for another name).
    QLineEdit* FieldEdit(const QString& field) const;

    // Binds the set and its lines; the opening keeps what Cancel gives back.
    void Bind(TDataSet& sets, TDataSet& lines, TPaymentReqSetEdit& opening);
    void SetRubleRequisitions(bool ruble);
    bool RubleRequisitions() const { return FRubleRequisitions; }
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return FReadOnly; }
    void SetReqDestination(const QString& destination);
    bool Modified() const { return FModified; }
    // Whether a securities line of the set makes the KPP required.
    bool KppRequired() const { return m_kppRequired; }
    // Looks the set's securities up for the KPP's issuer and paints the KPP.
    void UpdateKppRequired();

    // OK asks to correct what the set lacks; Yes keeps the dialog open.
    void done(int r) override;

private:
    bool FixingDateShown() const;
    void UpdateAddInfo();
    void AddLine();
    void EditLine();
    void DeleteLine();
    void UpdateButtons();

    std::unique_ptr<TDataSource> m_dsPayReq;
    std::unique_ptr<TDataSource> m_dsPayReqSec;
    TPaymentReqSetEdit* m_opening = nullptr;
    bool FRubleRequisitions = true;
    bool FReadOnly = false;
    bool FModified = false;
    bool m_kppRequired = false;
    QString FReqDestionation;
    QString m_caption;
};

// Opens the set (the current row of sets, its lines those of lines with its
// pay_req_id) in the dialog of its kind; OK posts the set and sets modified,
// Cancel gives everything back. The counter of line numbers is handed back
// advanced by the lines the dialog added. True for OK.
bool ShowPaymentReqForm(bool ruble, TDataSet& sets, TDataSet& lines, int docId, bool& modified, int& lineCounter,
                        const QString& destination, bool readOnly, int payReqId, QWidget* parent = nullptr);
bool EditRublePaymentReq(TDataSet& sets, TDataSet& lines, int docId, bool& modified, int& lineCounter,
                         const QString& destination, bool readOnly, int payReqId, QWidget* parent = nullptr);
bool EditCurrencyPaymentReq(TDataSet& sets, TDataSet& lines, int docId, bool& modified, int& lineCounter,
                            const QString& destination, bool readOnly, int payReqId, QWidget* parent = nullptr);

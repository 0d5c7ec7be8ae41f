#pragma once

#include "documents/codes/BankPropUtil.h"
#include "editing/forms/BaseDialog.h"

#include <QString>

class QLineEdit;
class QPushButton;
class TCodeEdit;
class TDataSet;
class TfrmAddInfo2;
class TfrmCliringRequisition;
class TfrmCurrencyReq2;
class TfrmDeregistrationRequisition;
class TfrmPayReqSec2;
class TfrmRubleRequisitions3;
class TParamStore;
class TframeCustomBankRequisition;

// One requisite set of a later-format order 07 (a row of o07_payment_req)
// with the securities lines it applies to: a host of the shared requisite
// frames, which it shows, binds, checks and sizes by the kind of the set,
// under the rules of the payment destination. The page's datasets are
// edited in place; ShowPaymentReqForm2 decides what OK and Cancel leave.
class TPaymentReqForm2 : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TPaymentReqForm2(QWidget* parent = nullptr);
    ~TPaymentReqForm2() override;

    QWidget* pnDestination = nullptr;
    QLineEdit* edDestination = nullptr;
    QLineEdit* edDestinationName = nullptr;
    TfrmPayReqSec2* frmPayReqSec = nullptr;
    QWidget* pnSelectReqFromDir = nullptr;
    QPushButton* btPastFromDict = nullptr;
    TCodeEdit* ceSelectReqFromDir = nullptr;
    TfrmRubleRequisitions3* frmRubleReq = nullptr;
    TfrmCurrencyReq2* FrmCurrencyReq = nullptr;
    TfrmCliringRequisition* frmCliringRequisition = nullptr;
    TfrmDeregistrationRequisition* frmDeregistrationRequisition = nullptr;
    TfrmAddInfo2* frmAddInfo = nullptr;

    // The kind shows its parts, captions the dialog and sizes it.
    void SetRequisitionType(TBankPropType kind);
    TBankPropType RequisitionType() const { return FRequisitionType; }
    // The destination, its name (or the red warning) and the currency lookup.
    void SetDestination(const QString& code);
    const QString& Destination() const { return FDestination; }
    bool DestinationKnown() const { return FDestinationKnown; }
    void SetReadOnly(bool value);
    bool ReadOnly() const { return FReadOnly; }
    void SetPersonCode(const QString& code) { FPersonCode = code; }
    void SetAnketaCode(const QString& code) { FAnketaCode = code; }

    // Binds the set (the current row of sets) and its lines in securities.
    void Bind(TDataSet& sets, TDataSet& securities, int docId, int payReqId, int payReqSecId);
    // The frame of the set's kind.
    TframeCustomBankRequisition* KindFrame() const;

    // The dialog's check, steps 1 to 8; True when they all pass.
    bool SyntaxCheck() override;
    // Offers the directory's requisites and copies a chosen row into the set.
    void TakeFromDirectory();
    // Destination "09": a typed BIK fills the bank from the settlement centres.
    void RubleBikExit();

protected:
    void FormShow() override;
    QString ValidCheck() override;
    void FixChanges() override;

private:
    void PrepareDirectoryLookup();
    void PrepareClearingLookups();
    // The row's same-named columns into the set, but the set's keys and kind and skip.
    void CopyRowIntoSet(const TDataSet& row, const QString& skip = QString());
    bool KindFrameEmpty() const;

    TBankPropType FRequisitionType = bptRuble;
    TDataSet* FDSPayReq = nullptr;
    TDataSet* FDSPayReqSec = nullptr;
    int FDocId = 0;
    int FPayReqId = 0;
    bool FReadOnly = false;
    bool FDestinationKnown = false;
    QString FDestination;
    QString FPersonCode;
    QString FAnketaCode;
    QString FCaption;
};

// Opens the set payReqId (the current row of sets) in the dialog of its
// kind, with the document's parameters (DocId, ReadOnly, Destination,
// Initiator). OK: modified set when anything changed, the line counter
// handed back, the set and its lines posted. Cancel: a new set goes with its
// lines, an existing one gets its values and exactly its lines back. True for OK.
bool ShowPaymentReqForm2(TBankPropType kind, int payReqId, TDataSet& sets, const QString& anketaCode,
                         TParamStore& params, bool& modified, int& payReqSecId, TDataSet& securities,
                         QWidget* parent = nullptr);

// The dialog's check of the set without showing it, its errors in the
// program's checker; True when it passes.
bool CheckPaymentReqForm2(TBankPropType kind, const QString& destination, int docId, TDataSet& securities,
                          TDataSet& sets, int payReqId);

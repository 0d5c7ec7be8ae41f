#pragma once

#include "repository/pages/RpzFrameBase.h"

class QLineEdit;
class TDBCodeEdit;
class TDBComboBox;
class TkvbDBDateEdit;
class TkvbDBEdit;
class TkvbDateEdit;
class TrpzFrameScanCopyFile;

// The frame "Содержание договора" of the contract questionnaires: the
// contract's repository code, the master agreement it belongs to, its dates
// and states, and the scanned copy of the contract. The contract row is read
// by GetContentsSQL (a descendant reads another contract table), the dates
// and states from the document's row of rpz_declaration_dtls.
class TrpzFrameDealContents : public TrpzFrameBase
{
    Q_OBJECT

public:
    explicit TrpzFrameDealContents(QWidget* parent = nullptr);
    ~TrpzFrameDealContents() override;

    TkvbDBEdit* DealUTIEdit = nullptr;
    TDBCodeEdit* MasterAgreementIDEdit = nullptr;
    TkvbDateEdit* RegistryDateEdit = nullptr;
    TkvbDateEdit* MasterAgreementRegistryDateEdit = nullptr;
    TkvbDBDateEdit* RealDateEdit = nullptr;
    TkvbDBDateEdit* DealDateEdit = nullptr;
    TkvbDBDateEdit* TerminationDateEdit = nullptr;
    TDBComboBox* StateComboBox = nullptr;
    TDBComboBox* DealStatusComboBox = nullptr;
    TDBComboBox* ReconciliationTypeComboBox = nullptr;
    TkvbDBDateEdit* EffectiveDateEdit = nullptr;
    TrpzFrameScanCopyFile* ScanCopyFileFrame = nullptr;

    // The document's row of rpz_declaration_dtls.
    TKVBBatchQuery& GeneralInfoQuery() const { return *m_generalInfo; }

    // Fired when the master agreement's number changes.
    TNotifyEvent OnMasterAgreementIDChanged;

    // The statement of the contract row (parameter DocID).
    virtual QString GetContentsSQL() const;

    // Opens the contract row and the dates (a new questionnaire gets its rows),
    // the scan, the lists and the checks, in one marking bracket.
    void OpenBodyOrder() override;
    // The base's answer or a scan added or removed.
    bool IsModified() override;
    // The rows, then the scan.
    void UpdateEdit() override;
    // The base checks, then the effective date against the contract's date.
    bool SyntaxCheck() override;
    void SetChecks(TDataSet* DataSet) override;

    // The registration date of the questionnaire of the new code; the check of the real date renewed.
    void DealUTIEditChange();
    // The registration date of the new master agreement; OnMasterAgreementIDChanged.
    void MasterAgreementIDEditChange();
    // The real date is required only for a change of a registered contract.
    void UpdateRealDateCheck();

private:
    std::unique_ptr<TKVBBatchQuery> m_generalInfo;
    bool m_opening = false;
};

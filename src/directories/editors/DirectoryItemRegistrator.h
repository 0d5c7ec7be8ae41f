#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <memory>

class QLineEdit;
class QPushButton;
class TDBCheckBox;
class TDBCodeEdit;
class TDBComboBox;
class TDBMemo;
class TFiltereddxDBGrid;
class TFltPanel;
class TKVBADOQuery;
class TkvbDBEdit;
class TkvbDBTimeEdit;

// The editor of one registrar: its code, names, the exchange flags and the
// format versions it takes; from it the registrar's questionnaire, the
// securities it keeps and its transfer-agent contract open.
class TfrmDirectoryItemRegistrator : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemRegistrator(QWidget* parent = nullptr);
    ~TfrmDirectoryItemRegistrator() override;

    // The version lists get the active versions of the registrar's
    // questionnaire order in the two formats, then the row is bound.
    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;
    // An empty code is named first; then the key must be unique.
    QString ValidCheck() override;
    QString GetKeyErrorText() override;

    // "Анкета регистратора ...": the current legal-entity questionnaire over
    // the row; Cancel there puts the row's values back.
    void btAnketClick();
    // "Учитываемые выпуски ...": the securities of this registrar.
    void btIssuesClick();
    // "Детали ТА договора": the contract's view over the row.
    void btnTaDetailClick();

    TkvbDBEdit* edPersonCode = nullptr;
    TkvbDBEdit* edShortName = nullptr;
    TDBMemo* mmName = nullptr;
    TDBCheckBox* cbSedParticipant = nullptr;
    TDBComboBox* edVersionPartad = nullptr;
    TDBComboBox* edMFUNVersionPartad = nullptr;
    TDBCheckBox* cbAgrOfSign = nullptr;
    TDBCheckBox* cbViaTa = nullptr;
    TDBCheckBox* cbTaAgreement = nullptr;
    QPushButton* btAnket = nullptr;
    QPushButton* btAnket2 = nullptr;
    QPushButton* btnTaDetail = nullptr;
    QPushButton* btIssues = nullptr;

protected:
    void InitializeForm() override;
    // The agreement flags are the depository's, never the user's; the
    // contract's details open only when there is a contract.
    void FormShow() override;

private:
    QString Code() const;
};

// The transfer-agent contract of a registrar, shown, never changed: its
// working hours, the operations it accepts and the issuers it serves.
class TfrmDirectoryTaDetailDoc : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryTaDetailDoc(QWidget* parent = nullptr);
    ~TfrmDirectoryTaDetailDoc() override;

    // Binds the row; with a current row both lists are read for its code.
    void SetDataSet(TDataSet* DataSet) override;

    TDBCodeEdit* edPersonCode = nullptr;
    QLineEdit* edPersonName = nullptr;
    TkvbDBTimeEdit* edBeginTime = nullptr;
    TkvbDBTimeEdit* edEndTime = nullptr;
    TFiltereddxDBGrid* grdOperations = nullptr;
    TFiltereddxDBGrid* grdIssuers = nullptr;
    TFltPanel* pnIssuersFilter = nullptr;

    TKVBADOQuery& qOperations() const { return *m_operations; }
    TKVBADOQuery& qIssuers() const { return *m_issuers; }

private:
    void ArrangeColumns(TFiltereddxDBGrid* grid, TKVBADOQuery& query, const QStringList& columns);

    std::unique_ptr<TKVBADOQuery> m_operations;
    std::unique_ptr<TKVBADOQuery> m_issuers;
};

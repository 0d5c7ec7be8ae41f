#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <memory>

class QLabel;
class QLineEdit;
class TDBCodeEdit;
class TIdTFormRuler;
class TkvbDBEdit;

// The editor of one pledgee account of a registrar's transit document: the
// pledgee among the counterparties, the account chosen among the pledgee's
// accounts of the document's exchange schema (or of all schemas), which
// brings its type, identifier type, organisation and coding scheme.
class TfrmDirectoryItemPGAccount : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemPGAccount(QWidget* parent = nullptr);
    ~TfrmDirectoryItemPGAccount() override;

    QLabel* lbPersonCode = nullptr;
    TDBCodeEdit* cePersonCode = nullptr;
    QLineEdit* edPersonName = nullptr;
    QLabel* lbAccountCode = nullptr;
    TDBCodeEdit* edAccountCode = nullptr;
    QLineEdit* edAccountName = nullptr;
    QLabel* lbAccountType = nullptr;
    TDBCodeEdit* edAccountType = nullptr;
    QLineEdit* edAccountTypeName = nullptr;
    QLabel* lbIdType = nullptr;
    TDBCodeEdit* edIdType = nullptr;
    QLineEdit* edIdTypeName = nullptr;
    QLabel* lbOrganization = nullptr;
    TkvbDBEdit* edOrganization = nullptr;
    QLabel* lbSchemeName = nullptr;
    TDBCodeEdit* edSchemeName = nullptr;
    QLineEdit* edSchemeNameName = nullptr;

    // The base binding, then the type, identifier-type and scheme edits over
    // their dictionaries.
    void SetDataSet(TDataSet* DataSet) override;
    // The base checks, the account type required and the identifier's rule.
    void SetChecks(TDataSet* DataSet) override;

    // The pledgee's accounts offered; none without a pledgee.
    void cbAccountCodeEnter();
    // A chosen account brings its type, identifier type, organisation and scheme.
    void edAccountCodeCodeChange(QObject* Sender, int circumstances);

protected:
    // Closing with OK puts an unchanged row into editing, so that it is written.
    bool FormCloseQuery(int& result) override;

private:
    std::unique_ptr<TIdTFormRuler> FIdTRuler;
};

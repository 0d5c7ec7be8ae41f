#pragma once

#include "editing/forms/FrameBaseTypeF.h"

#include <QString>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class TDBCodeEdit;
class TIdTFormRuler;
class TkvbDBEdit;

// The account of a person of a registrar's transit document (one row of
// pg_account): its type, number, identifier type, organisation and scheme.
// The number is chosen among the accounts of the counterparty PersonCode.
class TfrmPgAccount : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TfrmPgAccount(QWidget* parent = nullptr);
    ~TfrmPgAccount() override;

    QLabel* lbAccountType = nullptr;
    TDBCodeEdit* edAccountType = nullptr;
    QLineEdit* edAccountTypeName = nullptr;
    QLabel* lbCode = nullptr;
    TDBCodeEdit* edCode = nullptr;
    QLabel* lbCodeType = nullptr;
    TDBCodeEdit* edCodeType = nullptr;
    QLineEdit* edCodeTypeName = nullptr;
    QLabel* lbOrganization = nullptr;
    TkvbDBEdit* edOrganization = nullptr;
    QLabel* lbSchemeName = nullptr;
    TDBCodeEdit* edSchemeName = nullptr;
    QLineEdit* edSchemeNameText = nullptr;

    // The person whose counterparty accounts the number offers; the owning
    // person frame keeps it up to date.
    QString PersonCode;

    // The dictionary edits over the open document's dictionaries, then the binding.
    void SetDataSet(TDataSet* DataSet) override;
    // The base checks, the account type required and the identifier's rule.
    void SetChecks(TDataSet* DataSet) override;
    void FixChanges() override;

    // The accounts of PersonCode offered (of the account type when one is given).
    void edCodeEnter();
    // A chosen account brings its type, identifier type, organisation and scheme.
    void edCodeCodeChange(QObject* Sender, int circumstances);

private:
    std::unique_ptr<TIdTFormRuler> FIdTRuler;
};

// Which checks the address of a person needs: a structured address (index,
// country, address) and a KLADR address exclude each other; the index is
// never required.
struct TPgAddressCheck
{
    const char* field;
    const char* caption;
    bool required; // else disabled
    bool operator==(const TPgAddressCheck& other) const;
};
std::vector<TPgAddressCheck> PgAddressChecks(const QString& index, const QString& country, const QString& address,
                                             const QString& kladr);

// The address of a person of a registrar's transit document (one row of pg_address).
class TfrmPgAddress : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TfrmPgAddress(QWidget* parent = nullptr);
    ~TfrmPgAddress() override;

    QLabel* lbCountry = nullptr;
    TDBCodeEdit* edCountry = nullptr;
    QLineEdit* edCountyName = nullptr;
    QLabel* lbIndex = nullptr;
    TkvbDBEdit* edIndex = nullptr;
    QLabel* lbAddress = nullptr;
    TkvbDBEdit* edAddress = nullptr;
    QLabel* lbAddressKLADR = nullptr;
    TkvbDBEdit* edAddressKLADR = nullptr;

    // The base checks, then the address rule.
    void SetChecks(TDataSet* DataSet) override;
    void FixChanges() override;
    // The checks of the four fields follow what is typed now; the edits are
    // marked again only when a check came or went.
    void UpdateAddressChecks();
};

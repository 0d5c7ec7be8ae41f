#pragma once

#include "directories/items/SecurityRules.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QSqlDatabase>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBCheckBox;
class TDBCodeEdit;
class TkvbDBEdit;

// The editor of one security. A new security is entered in two steps: first
// its registrar, registration number and issuer (an existing one or the name
// of a new one, added at once), then all its attributes with a proposed
// security code.
class TfrmDirectoryItemSecurity : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    // db: the connection the first step writes on; ownCode: the participant's code.
    explicit TfrmDirectoryItemSecurity(QWidget* parent = nullptr, QSqlDatabase db = QSqlDatabase(),
                                       TRandomSource random = {}, QString ownCode = QString());
    ~TfrmDirectoryItemSecurity() override;

    void SetDataSet(TDataSet* DataSet) override;
    // A row being inserted starts at the first step.
    bool EditItem(QObject* Sender = nullptr) override;
    void SetChecks(TDataSet* DataSet) override;
    bool SyntaxCheck() override;
    QString ValidCheck() override;
    // The base cancel, then the issuers this editor inserted are deleted.
    void CancelBatch(TDataSet* DataSet) override;

    // "Далее >>": False (with the warning shown) when the step cannot go on.
    bool btNextClick();
    bool InFirstStep() const { return FFirstStep; }
    // The issue type's rules over the fields.
    void ApplyIssueTypeRule();
    const TSecurityFirstStepRows& FirstStepRows() const { return *FRows; }

    // The first step.
    QGroupBox* pnFirstStep = nullptr;
    TDBCodeEdit* edFirstRegistrar = nullptr;
    TkvbDBEdit* edFirstStateRegi = nullptr;
    TDBCodeEdit* edFirstIssuer = nullptr;
    QLineEdit* edNewIssuer = nullptr;
    QPushButton* btNext = nullptr;
    // The main panel.
    QWidget* pnMain = nullptr;
    TkvbDBEdit* edSecurityCode = nullptr;
    TkvbDBEdit* edShortName = nullptr;
    TDBCheckBox* cbIsActive = nullptr;
    TkvbDBEdit* edStateRegi = nullptr;
    TDBCheckBox* cbBridge = nullptr;
    TDBCodeEdit* edIssueType = nullptr;
    TDBCodeEdit* edIssueCategory = nullptr;
    TDBCodeEdit* edRegistrar = nullptr;
    TDBCodeEdit* edIssuer = nullptr;
    TkvbDBEdit* edPoolName = nullptr;
    TkvbDBEdit* edDepositoryCode = nullptr;
    TkvbDBEdit* edDepositoryName = nullptr;
    TDBCodeEdit* edIntegerPart = nullptr;
    TkvbDBEdit* edDenominator = nullptr;
    TkvbDBEdit* edFaceValue = nullptr;
    TDBCodeEdit* edFaceCurrency = nullptr;
    TDBCodeEdit* edDc = nullptr;
    QLabel* lbIntegerPart = nullptr;
    QLabel* lbDenominator = nullptr;

private:
    void ShowStep(bool firstStep);
    QString FieldText(const char* name) const;
    void SetField(const char* name, const QString& value);

    QSqlDatabase FDb;
    QString FOwnCode;
    TRandomSource FRandom;
    std::unique_ptr<TSecurityFirstStepRows> FRows;
    bool FFirstStep = false;
};

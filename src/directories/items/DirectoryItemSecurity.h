#pragma once

#include "directories/items/SecurityRules.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QSqlDatabase>

#include <functional>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBBCDStringEdit;
class TDBCheckBox;
class TDBCodeEdit;
class TDBComboBox;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The data-distribution attributes of a security, on the editor's fold-out
// panel: the distribution centre, the security type, the issue number, the
// private code, the CFI code and the financial instrument type.
class TFMQSecurityFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TFMQSecurityFrame(QWidget* parent = nullptr);
    ~TFMQSecurityFrame() override;

    TDBCodeEdit* _dc = nullptr;
    TkvbDBEdit* _security_type = nullptr;
    TDBBCDStringEdit* _serial_number = nullptr;
    TkvbDBEdit* _proprietary_security_code = nullptr;
    TkvbDBEdit* _security_classification_CFI = nullptr;
    TDBCodeEdit* _financial_instrument_type = nullptr;
    // Told with the frame as sender when the distribution centre code changes.
    std::function<void(QObject* sender, int circumstances)> OnChangeDC;
};

// The editor of one security. A new security is entered in two steps: first
// its registrar, registration number and issuer (an existing one or the name
// of a new one, added at once), then all its attributes with a proposed
// security code.
class TfrmDirectoryItemSecurity : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    // db: the connection the securities are written on (none: the thread's);
    // ownCode: the participant's code (none: the database's own participant).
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
    // The new issuer and the centre "SLF" are written with the security, in
    // one transaction: a failure writes none of them.
    void UpdateBatch(TDataSet* DataSet) override;
    // "..." folds the rarely used attributes out or in.
    void btMoreClick();
    bool MoreShown() const { return FMoreShown; }
    // Shows the fold-out panel by the button's state and fits the form around it.
    void ApplyLayout();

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
    TkvbDBDateEdit* edStateRegDate = nullptr;
    TDBCodeEdit* edSecType07 = nullptr;
    TkvbDBEdit* edRegulationNum = nullptr;
    TkvbDBEdit* edPifName = nullptr;
    TDBComboBox* cbTypeNd = nullptr;
    TkvbDBDateEdit* edDateBeginNd = nullptr;
    QPushButton* btMore = nullptr;
    // The fold-out panel.
    QWidget* pnExtra = nullptr;
    TFMQSecurityFrame* _fmq_Security = nullptr;
    TkvbDBEdit* edIsin = nullptr;
    TkvbDBEdit* edBrask = nullptr;
    TkvbDBEdit* edDcc = nullptr;
    TkvbDBEdit* edRts = nullptr;
    QLabel* lbIntegerPart = nullptr;
    QLabel* lbDenominator = nullptr;

protected:
    bool IsDataChanged() override;
    // The form fits what it shows once its layout is live.
    void FormShow() override;

private:
    void ShowStep(bool firstStep);
    QString FieldText(const char* name) const;
    void SetField(const char* name, const QString& value);

    QSqlDatabase FDb;
    QString FOwnCode;
    TRandomSource FRandom;
    std::unique_ptr<TSecurityFirstStepRows> FRows;
    bool FFirstStep = false;
    bool FMoreShown = false;
};

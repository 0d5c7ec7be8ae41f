#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <QMap>
#include <QString>

class QLineEdit;
class TDBCheckBox;
class TDBCodeEdit;
class TDBComboBox;
class TDBMemo;
class TfrmCustomList;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The account types a client that is not a legal entity may hold.
bool IsNaturalPersonAccountType(const QString& accountType);
// The condition of the account type lookup for such a client.
extern const QString sNaturalPersonAccountTypes;
extern const QString sAccountKeyError;
extern const QString sAccountCodeMissing;
extern const QString sTaxExemptionDocumentMissing;
extern const QString sTaxExemptionClearQuestion;

// A depo account of a client of the directory of owners with the documents
// that ground its tax exemptions. It works on the current data of the
// directory (CurrentDBOwnerList): the account row, the client it belongs to
// and the account's exemptions.
class TfrmAccountItem : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmAccountItem(QWidget* parent = nullptr);
    ~TfrmAccountItem() override;

    // Sets the type lookup up for the client's kind, binds the row, fills
    // what an editable row lacks (a natural person's type "01", "N" for the
    // flags) and binds the exemptions, enabled as the flag says.
    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;
    bool SyntaxCheck() override;
    QString ValidCheck() override;
    QString GetKeyErrorText() override;
    // The flag "Налоговые льготы" as the user sets it: clearing it with
    // exemptions asks first; No sets it again, Yes deletes them.
    void TaxExemptionClicked(bool checked);
    // The name the exemption list shows for a row: its clarifying name, else
    // the name of its code.
    QString TaxExemptionName(const QString& code, const QString& clarifyingName) const;

    TDBCodeEdit* edAccountType = nullptr;
    QLineEdit* Edit1 = nullptr;
    TkvbDBEdit* edAccount = nullptr;
    TkvbDBEdit* edBaseNum = nullptr;
    TkvbDBDateEdit* edBaseDate = nullptr;
    TkvbDBEdit* DBEdit3 = nullptr;
    TDBComboBox* RxDBComboBox1 = nullptr;
    TDBComboBox* RxDBComboBox2 = nullptr;
    TDBCheckBox* cbTaxExemption = nullptr;
    TfrmCustomList* frmTaxExemption = nullptr;
    TDBMemo* edAddInfo = nullptr;

protected:
    void InitializeForm() override;
    bool IsDataChanged() override;
    void CancelEdit() override;

private:
    QString Field(const char* name) const;
    void SetField(const char* name, const QString& value);
    // Whether the client of the account is a legal entity.
    bool OwnerIsLegal() const;
    void SetupAccountType(bool legal);
    void AccountTypeChanged();
    void FollowTaxFlag();

    // The names of the "TAXD" codes.
    QMap<QString, QString> FDocTypes;
    int m_setupKind = -1;
};

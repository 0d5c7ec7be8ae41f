#pragma once

#include "editing/forms/DirectoryItemBase.h"

class QLineEdit;
class QPushButton;
class TDBCodeEdit;
class TDBRadioGroup;
class TkvbDBEdit;

// The editor of one settlement participant: a participant of the depository
// ("D") known by its depository code, or a client ("C") known besides by its
// INN or another code and its full name. From it the participant's depo
// accounts and its payment requisites open.
//
// OK asks for what the buttons ask for (the code, and a client's INN) and
// takes the participant's name from the depository's directory into
// short_name.
class TfrmDirectoryItemTrztContrF : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemTrztContrF(QWidget* parent = nullptr);
    ~TfrmDirectoryItemTrztContrF() override;

    void SetChecks(TDataSet* DataSet) override;

    // The type's rule: an empty type becomes a participant; the INN and the
    // full name are open for a client only. The radio group's click runs it.
    void rgContragentTypeClick();
    // "Счета депо ...": the depo accounts of the participant's code.
    void btAccountsClick();
    // "Платежные реквизиты ...": a participant not written yet is written
    // first (with the user's consent), then its requisites open.
    void btBankPropsClick();
    // False, with the warning shown on the edit at fault, when the code or a
    // client's INN is missing.
    bool CheckRequiredData();

    TDBRadioGroup* rgContragentType = nullptr;
    TkvbDBEdit* edINN = nullptr;
    TDBCodeEdit* cePersonCode = nullptr;
    QLineEdit* edPersonName = nullptr;
    TkvbDBEdit* edFullName = nullptr;
    TkvbDBEdit* edAddress = nullptr;
    TkvbDBEdit* edLocation = nullptr;
    QPushButton* btAccounts = nullptr;
    QPushButton* btBankProps = nullptr;

protected:
    // The code's name is looked up and the type's rule applied.
    void FormShow() override;
    // OK: the required data, then the looked-up name into short_name.
    bool FormCloseQuery(int& result) override;
    // The name found for the code goes into short_name when it differs.
    void FixChanges() override;

private:
    QString FieldText(const char* name) const;
    void ApplyTypeRule();
};

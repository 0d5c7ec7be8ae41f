#pragma once

#include "directories/requisites/CustomList.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QString>

class QLineEdit;
class TDBCodeEdit;
class TkvbDBEdit;

// The identification codes of a party, as the owner questionnaires and
// owner-list pages embed them: each row an identifier with either the coding
// scheme of the depository's dictionary "SCHM" or the organisation that
// issued it (one of three fixed codes), never both. Every row added or
// changed takes the owner's person code (PersonType) and is posted.
class TfrmShareholderDtls : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TfrmShareholderDtls(QWidget* parent = nullptr);

    // The person code written into the rows; set by the owner before rows are added.
    const QString& PersonType() const { return FPersonType; }
    void SetPersonType(const QString& personType) { FPersonType = personType; }

    // The list's binding with its item editor TfrmShareholderDtlsItem and the key ol_codes_id.
    void SetDataSet(TDataSet* DataSet) override;
    // The row being edited or inserted takes PersonType and is posted.
    void AfterChange() override;

private:
    QString FPersonType;
};

// The editor of one identification code. Filling the issuer disables and
// clears the scheme name, and filling the scheme name the issuer.
class TfrmShareholderDtlsItem : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmShareholderDtlsItem(QWidget* parent = nullptr);

    TkvbDBEdit* edID = nullptr;
    TDBCodeEdit* edSchemeName = nullptr;
    QLineEdit* edSchemeNameName = nullptr;
    TDBCodeEdit* edIssuer = nullptr;
    QLineEdit* edIssuerName = nullptr;

    // The identifier is required; an issuer keeps the scheme name empty, a
    // scheme name must be found in its dictionary and keeps the issuer empty.
    void SetChecks(TDataSet* DataSet) override;
    // In the list's check the checks are declared for each row: which field
    // must stay empty depends on the row.
    bool SyntaxCheck() override;

private:
    // A code typed into one of the two edits: the code goes into its field
    // and the checks are declared again and marked.
    void CodeChanged(TDBCodeEdit* edit);

    // Set while a typed code goes into its field.
    bool m_writing = false;
};

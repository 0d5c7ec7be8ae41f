#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <memory>

class QComboBox;
class TDBCodeEdit;
class TIdTFormRuler;
class TkvbDBEdit;

// The editor of one account of a counterparty: its number, type, the kind of
// documents it is for, the security and the identifier qualifiers.
class TfrmDirectoryItemContrAccounts : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemContrAccounts(QWidget* parent = nullptr);
    ~TfrmDirectoryItemContrAccounts() override;

    // The base binding; the choice shows the stored schema type compared in upper case.
    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;
    // The base checks; then the account type, a filled identifier type and a
    // filled scheme must be in their dictionaries of the chosen schema type.
    bool SyntaxCheck() override;
    // The account type, identifier type and scheme lookups over the
    // dictionaries of the schema type chosen.
    void SchemaTypeChanged();

    TkvbDBEdit* edAccountCode = nullptr;
    TDBCodeEdit* edAccountType = nullptr;
    TkvbDBEdit* edComment = nullptr;
    QComboBox* cbSchemaType = nullptr;
    TDBCodeEdit* edSecurityCode = nullptr;
    TDBCodeEdit* edStateRegi = nullptr;
    TDBCodeEdit* edIdType = nullptr;
    TkvbDBEdit* edOrganization = nullptr;
    TDBCodeEdit* edSchemeName = nullptr;

protected:
    // schema_type is written from the choice as listed, or cleared without one.
    void FixChanges() override;

private:
    std::unique_ptr<TIdTFormRuler> FIdRuler;
};

// The editor of one party identifier of a counterparty.
class TfrmDirectoryItemContragentId : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemContragentId(QWidget* parent = nullptr);
    ~TfrmDirectoryItemContragentId() override;

    // The base binding; the type and scheme lookups over the dictionaries of
    // the open document's schema type and version.
    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;

    TkvbDBEdit* edCode = nullptr;
    TDBCodeEdit* edCodeType = nullptr;
    TkvbDBEdit* edOrganization = nullptr;
    TDBCodeEdit* edSchemeName = nullptr;

private:
    std::unique_ptr<TIdTFormRuler> FIdRuler;
};

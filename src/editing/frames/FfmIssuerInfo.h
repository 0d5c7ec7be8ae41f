#pragma once

#include "editing/forms/DirectoryItemBase.h"
#include "editing/frames/FfmListBase.h"

class TDBCodeEdit;
class TkvbDBEdit;

// The editor of one issuer a free-format message concerns: the issuer chosen
// from the directory fills its name (read-only here) and, when empty, its
// code; the organisation that assigned the code and the coding scheme
// exclude each other.
class TFreeFormatMessageIssuerInfoForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TFreeFormatMessageIssuerInfoForm(QWidget* parent = nullptr);
    ~TFreeFormatMessageIssuerInfoForm() override;

    TDBCodeEdit* IssuerCodeEdit = nullptr;
    TkvbDBEdit* IssuerIdEdit = nullptr;
    TkvbDBEdit* IssuerCodeOrganizationEdit = nullptr;
    TkvbDBEdit* SchemeNameEdit = nullptr;
    TkvbDBEdit* IssuerNameEdit = nullptr;

    // The name read-only and required, the code required, then the coding rule.
    void SetChecks(TDataSet* DataSet) override;
    // The key's uniqueness, then an issuer code longer than its column.
    QString ValidCheck() override;
    // The coding rule for the row being checked, then the declared checks.
    bool SyntaxCheck() override;

    // The organisation and the scheme lose their checks; the filled one
    // closes the other (a value there fails the check), and the edits are marked.
    void UpdateCodingChecks();
    // An issuer chosen in an editable dialog gives the row its name and, when
    // it has none, its code.
    void IssuerCodeEditCodeChange();
};

// The issuers of a free-format message (pg_ffm_issuer).
class TFrameFreeFormatMessageIssuerInfoList : public TFreeFormatMessageList
{
    Q_OBJECT

public:
    explicit TFrameFreeFormatMessageIssuerInfoList(QWidget* parent = nullptr);
    ~TFrameFreeFormatMessageIssuerInfoList() override;
};

#pragma once

#include "editing/forms/DirectoryItemBase.h"

class TDBCheckBox;
class TkvbDBEdit;

// The editor of one client of the trade repository: its codes, names in
// Russian and in a foreign language, registration codes and the three marks
// (central counterparty, clearing organisation, refusal to report); no checks
// beyond the base editor's.
class TfrmDirectoryItemRpzClients : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemRpzClients(QWidget* parent = nullptr);
    ~TfrmDirectoryItemRpzClients() override;

    void SetDataSet(TDataSet* DataSet) override;

    TkvbDBEdit* edRpztrCode = nullptr;
    TkvbDBEdit* edKvbCode = nullptr;
    TkvbDBEdit* edShortName = nullptr;
    TkvbDBEdit* edFullName = nullptr;
    TkvbDBEdit* edShortNameEng = nullptr;
    TkvbDBEdit* edFullNameEng = nullptr;
    TkvbDBEdit* edInn = nullptr;
    TkvbDBEdit* edSwift = nullptr;
    TkvbDBEdit* edBic = nullptr;
    TkvbDBEdit* edOgrn = nullptr;
    TkvbDBEdit* edRpztrCodeAction = nullptr;
    TkvbDBEdit* edLeiCode = nullptr;
    TkvbDBEdit* edSnilsCode = nullptr;
    TDBCheckBox* cbIsCcp = nullptr;
    TDBCheckBox* cbIsClearingOrg = nullptr;
    TDBCheckBox* cbNotReporting = nullptr;
};

#pragma once

#include "editing/forms/DirectoryItemBase.h"

class QPushButton;
class TDBMemo;
class TkvbDBEdit;

// The editor of one issuer: its code, names, location, registration data and
// the codes the regulator and the state register gave it; from it the
// securities of the issuer open.
class TfrmDirectoryItemIssuers : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemIssuers(QWidget* parent = nullptr);
    ~TfrmDirectoryItemIssuers() override;

    // The code is required; the regulator's code only once there is a code.
    void SetChecks(TDataSet* DataSet) override;
    // The checks as the row stands now: True when the code and the
    // regulator's code are both filled.
    bool SyntaxCheck() override;

    // "Учитываемые выпуски ...": the securities of this issuer.
    void btIssuesClick();

    TkvbDBEdit* edPersonCode = nullptr;
    TkvbDBEdit* edShortName = nullptr;
    TDBMemo* mmName = nullptr;
    TkvbDBEdit* edLocation = nullptr;
    TkvbDBEdit* edStateRegInfo = nullptr;
    TkvbDBEdit* edFCSMCode = nullptr;
    TkvbDBEdit* edOgrn = nullptr;
    QPushButton* btIssues = nullptr;

private:
    // The row's code, or the one being typed, is there.
    bool CodeFilled() const;

    bool m_fcsmRequired = false;
};

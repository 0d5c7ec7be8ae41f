#pragma once

#include "editing/forms/DirectoryItemBase.h"

class TkvbDBEdit;

// One personal account of a registrar's register.
class TfrmFacialAccounts : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmFacialAccounts(QWidget* parent = nullptr);
    ~TfrmFacialAccounts() override;

    // Only the account is required; no declared check is run.
    bool SyntaxCheck() override;

    TkvbDBEdit* edAccountCode = nullptr;
    TkvbDBEdit* edReestrCode = nullptr;
};

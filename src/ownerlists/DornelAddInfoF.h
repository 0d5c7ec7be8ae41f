#pragma once

#include "editing/forms/FrameBaseTypeF.h"

class TkvbDBEdit;

// The issuer's additional information of an owner row: the tax type, the
// payment type, the account type and the owner status, as codes of at most
// four characters, bound to the owners table.
class TFrameDornelAddInfoF : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TFrameDornelAddInfoF(QWidget* parent = nullptr);

    TkvbDBEdit* edTaxType = nullptr;
    TkvbDBEdit* edPayType = nullptr;
    TkvbDBEdit* edAccType = nullptr;
    TkvbDBEdit* edOwnStatus = nullptr;

    // The edits write their fields as they are left.
    void FixChanges() override {}
};

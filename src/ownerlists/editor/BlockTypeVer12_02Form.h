#pragma once

#include "ownerlists/editor/BlockTypeForm.h"

class TfrmCustomList;
class TfrmPhones;

// The encumbrance of the FCDR_12_02 format: the pledgee described in free
// text with lists of identity codes, phones and e-mails. "COLO" and "COLI"
// carry a pledgee.
class TBlockTypeVer12_02Form : public TBlockTypeForm
{
    Q_OBJECT

public:
    explicit TBlockTypeVer12_02Form(QWidget* parent = nullptr);

    TfrmCustomList* IdentDocsFrame = nullptr;
    TfrmPhones* PhonesFrame = nullptr;
    TfrmCustomList* EmailsFrame = nullptr;

    TBlockTypeDialogKind DialogKind() const override { return btdVer12_02; }
    // The row bound, then the three lists to the detail datasets.
    void SetDataSet(TDataSet* DataSet) override;
    // The dialog's fields, the phone and identity-code lists, then pledgee
    // data without an identity code fail on the identity-code grid.
    bool SyntaxCheck() override;
};

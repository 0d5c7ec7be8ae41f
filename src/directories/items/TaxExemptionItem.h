#pragma once

#include "editing/forms/DirectoryItemBase.h"

class QLineEdit;
class TDBCodeEdit;
class TkvbDBEdit;

// Set by the owner-list document's list of tax exemptions for the length of
// its check (cleared when the check ends, also on an exception): the editor
// then works on the document's fields.
bool OwnerListTaxExemptCheckRunning();
void SetOwnerListTaxExemptCheckRunning(bool running);

// The document that grounds a tax exemption of a depo account: its "TAXD"
// code, the clarifying name the code may need, and a comment.
class TfrmTaxExemptionItem : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmTaxExemptionItem(QWidget* parent = nullptr);
    ~TfrmTaxExemptionItem() override;

    // Binds the edits to an owner-list document's row: the code to
    // tax_document_type_code, the clarifying name to narrative (60
    // characters), the comment to comment (120).
    void InitializeForOrder62();
    void SetChecks(TDataSet* DataSet) override;

    TDBCodeEdit* edTaxExemption = nullptr;
    QLineEdit* lbTaxExemption = nullptr;
    TkvbDBEdit* edTaxExemptionName = nullptr;
    TkvbDBEdit* edComment = nullptr;

private:
    // The clarifying name required or disabled for the code.
    void ApplyNameRule();
};

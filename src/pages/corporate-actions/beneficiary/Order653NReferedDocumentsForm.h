#pragma once

#include "editing/forms/DirectoryItemBase.h"

class TkvbDBDateEdit;
class TkvbDBEdit;

// The editor of one document a tax deduction change rests on: its name,
// number and date. "MARKET CLAIM" is the depository's own basis and is
// refused here.
class TOrder653NReferedDocumentsForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TOrder653NReferedDocumentsForm(QWidget* parent = nullptr);
    ~TOrder653NReferedDocumentsForm() override;

    TkvbDBEdit* DocNameEdit = nullptr;
    TkvbDBEdit* DocNumberEdit = nullptr;
    TkvbDBDateEdit* DocDateEdit = nullptr;

    // Name, number and date required.
    void SetChecks(TDataSet* DataSet) override;
    // The declared checks, then the name's "MARKET CLAIM".
    bool SyntaxCheck() override;
};

#pragma once

#include "editing/forms/DirectoryItemBase.h"

class TkvbDBEdit;

// The editor of one e-mail address of an encumbrance's pledgee; it checks nothing.
class TfrmEmailEdit : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmEmailEdit(QWidget* parent = nullptr);

    TkvbDBEdit* edEmail = nullptr;

    void SetDataSet(TDataSet* DataSet) override;
    bool CanDisableControlInSyntaxCheck() override { return true; }
};

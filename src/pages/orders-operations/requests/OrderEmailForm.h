#pragma once

#include "editing/forms/DirectoryItemBase.h"

class TkvbDBEdit;

// The editor of one report address ("Адреса отправки"): the address in one
// edit, checked against the depository's address rule.
class TOrderEmailForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TOrderEmailForm(QWidget* parent = nullptr);
    ~TOrderEmailForm() override;

    TkvbDBEdit* EmailEdit = nullptr;

    int EMailMaxLen() const;
    void SetEMailMaxLen(int length);
    bool EMailIsRequired() const { return FEMailIsRequired; }
    void SetEMailIsRequired(bool required) { FEMailIsRequired = required; }

    // The address required when the frame asks for it.
    void SetChecks(TDataSet* DataSet) override;
    // The declared checks, then the address rule; True when no error was listed.
    bool SyntaxCheck() override;

private:
    bool FEMailIsRequired = false;
};

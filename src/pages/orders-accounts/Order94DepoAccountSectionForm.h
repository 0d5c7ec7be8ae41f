#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <QString>

class QLineEdit;
class TDBCodeEdit;

// The editor of one section type of an account row of order 94 ("Тип
// раздела"): the type, looked up among the sections of the depositor (and
// of the account, when one is given without the all-accounts flag).
class TOrder94DepoAccountSectionForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TOrder94DepoAccountSectionForm(QWidget* parent = nullptr);
    ~TOrder94DepoAccountSectionForm() override;

    TDBCodeEdit* SectionCodeEdit = nullptr;
    QLineEdit* SectionNameEdit = nullptr;

    // What the lookup is narrowed to, given by the list before the editor is shown.
    QString Account;
    bool AllAccounts = false;
    QString Depositor;

    // The base binding, then the lookup narrowed.
    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;
    // The declared checks, then a type the account's other rows hold already.
    bool SyntaxCheck() override;
};

#pragma once

#include "directories/requisites/CustomList.h"

class TDBCodeEdit;

// The deal groups ("Группы сделок") of one resource distribution: the codes
// of the collateral-management system's active groups, edited one at a time
// in TOrder18MARKAgreementForm. A distribution needs at least one group, and
// no group twice.
class TOrder18MARKAgreementsFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TOrder18MARKAgreementsFrame(QWidget* parent = nullptr);
    ~TOrder18MARKAgreementsFrame() override;

    void SetDataSet(TDataSet* DataSet) override;
    // The editor opens on a read-only list too, read-only.
    bool IsEditDisabled() override { return false; }
    // The rows, then an empty list is an error.
    bool SyntaxCheck() override;
};

// The editor of one deal group of a distribution.
class TOrder18MARKAgreementForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TOrder18MARKAgreementForm(QWidget* parent = nullptr);
    ~TOrder18MARKAgreementForm() override;

    TDBCodeEdit* CodeEd = nullptr;

    // The code required and found among the active groups.
    void SetChecks(TDataSet* DataSet) override;
    // The base, then the code once per distribution.
    bool SyntaxCheck() override;
};

#pragma once

#include "directories/requisites/CustomList.h"

#include <QString>

// The section types of one account row of order 94 ("Типы разделов"),
// edited in TOrder94DepoAccountSectionForm. The account editor gives it the
// section rows filtered to its account, the keys of new rows, and what the
// section editor's lookup is narrowed to.
class TOrder94DepoAccountSectionListFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TOrder94DepoAccountSectionListFrame(QWidget* parent = nullptr);
    ~TOrder94DepoAccountSectionListFrame() override;

    // The editor opens on a read-only list too, read-only.
    bool IsEditDisabled() override { return false; }
    // The section editor learns the account, its all-accounts flag and the depositor.
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;

    QString Account;
    bool AllAccounts = false;
    QString Depositor;
};

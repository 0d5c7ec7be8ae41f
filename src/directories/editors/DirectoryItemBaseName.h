#pragma once

#include "editing/forms/DirectoryItemBase.h"

class TDBMemo;

// The editor of one name of the bases' directory. A base name is one line:
// the memo that holds it swallows the Enter key.
class TfrmDirectoryItemBaseName : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemBaseName(QWidget* parent = nullptr);
    ~TfrmDirectoryItemBaseName() override;

    void SetDataSet(TDataSet* DataSet) override;

    TDBMemo* meBaseName = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

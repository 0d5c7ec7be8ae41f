#pragma once

#include "directories/requisites/CustomList.h"

class TKVBBatchQuery;

// The depo accounts of order 94 ("Счета депо"), each edited with its
// section types in TOrder94DepoAccountForm. The page gives it the section
// rows and the body whose depositor narrows the editor's lookups; a row
// deleted takes its section rows with it.
class TOrder94DepoAccountListFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TOrder94DepoAccountListFrame(QWidget* parent = nullptr);
    ~TOrder94DepoAccountListFrame() override;

    // Not owned; set by the page before the list is shown.
    TKVBBatchQuery* SectionRows = nullptr;
    TDataSet* Body = nullptr;

    // The base binding; the flags shown as a mark.
    void SetDataSet(TDataSet* DataSet) override;
    // The editor opens on a read-only list too, read-only.
    bool IsEditDisabled() override { return false; }
    // A new row: neither flag set.
    void FillOtherFields() override;
    // The row's section rows first, then the row.
    void DeleteRecord() override;
    // The editor learns the section rows and the body's depositor.
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;
    void PrepareToSytaxCheck() override;

private:
    void Inform(TfrmDirectoryItemBase* editor) const;
};

#pragma once

#include "editing/forms/DirectoryItemBase.h"

class TDataSetContainer;

// The editor of a row together with its detail rows, both held in memory by
// a dataset container: it edits the container's master row and reaches the
// details through the container.
class TfrmDirectoryItemBaseSomeDS : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemBaseSomeDS(QWidget* parent = nullptr);
    ~TfrmDirectoryItemBaseSomeDS() override;

    using TfrmDirectoryItemBase::SetDataSet;
    // Keeps the container (not owned) and binds the editor to its master.
    virtual void SetDataSet(TDataSetContainer* DataSetContainer);

    TDataSetContainer* DataSetContainer() const { return FDataSetContainer; }

protected:
    TDataSetContainer* FDataSetContainer = nullptr;
};

/*
 * Binds the row editor to the master dataset of a container, or to none when the container is
 * null.
 */
#include "editing/forms/DirectoryItemBaseSomeDS.h"

#include "core/data/DataSetContainer.h"
#include "core/data/KVBBatchQuery.h"

TfrmDirectoryItemBaseSomeDS::TfrmDirectoryItemBaseSomeDS(QWidget* parent) : TfrmDirectoryItemBase(parent) {}

TfrmDirectoryItemBaseSomeDS::~TfrmDirectoryItemBaseSomeDS() = default;

void TfrmDirectoryItemBaseSomeDS::SetDataSet(TDataSetContainer* DataSetContainer)
{
    // Stored before the base call, since SetChecks overrides run inside it and may need the
    // details.
    FDataSetContainer = DataSetContainer;
    TfrmDirectoryItemBase::SetDataSet(DataSetContainer ? DataSetContainer->qMaster() : nullptr);
}

/*
 * Runs a page on a dataset supplied from outside: the constructor detaches the data source, and
 * OpenFrames later adopts whatever dataset it then holds.
 */
#include "editing/window/BaseTranzitView.h"

#include "core/data/DataSet.h"
#include "editing/controls/DataSource.h"

TfrmBaseTranzitView::TfrmBaseTranzitView(QWidget* parent) : TfrmBaseOrderView(parent)
{
    ds().SetDataSet(nullptr);
}

void TfrmBaseTranzitView::OpenBodyOrder(int ADocID)
{
    DocID = ADocID;
}

void TfrmBaseTranzitView::OpenFrames(int, bool)
{
    FOrderDataSet = ds().DataSet();
}

void TfrmBaseTranzitView::PreShowHistory(TDataSet* dataSet)
{
    // Must precede OpenFrames, which reads the dataset back from the data source.
    ds().SetDataSet(dataSet);
    OpenFrames(dataSet->FieldByName(QStringLiteral("Tranzit_doc_id")).AsInteger(), true);
}

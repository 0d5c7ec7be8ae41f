#pragma once

#include "editing/window/BaseOrderView.h"

class TDataSet;

// The base of the transit document pages: they open no body query of their
// own but work on the dataset their data source is given from outside, and can
// show a historical version of a transit document read-only.
class TfrmBaseTranzitView : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    // The body query of the base page is left aside: the data source shows no dataset until given one.
    explicit TfrmBaseTranzitView(QWidget* parent = nullptr);

    // The dataset the page works on (set by OpenFrames); null before.
    TDataSet* OrderDataSet() const { return FOrderDataSet; }

    // No body is read: the page only takes the document id.
    void OpenBodyOrder(int ADocID) override;
    // The data source's dataset becomes the page's body; descendants open
    // their frames for the transit document here.
    virtual void OpenFrames(int TranzitDocID, bool ReadOnly);
    // Shows a historical row of a transit document: the data source takes the
    // dataset and the frames open read-only for the row's "Tranzit_doc_id".
    virtual void PreShowHistory(TDataSet* dataSet);

private:
    TDataSet* FOrderDataSet = nullptr;
};

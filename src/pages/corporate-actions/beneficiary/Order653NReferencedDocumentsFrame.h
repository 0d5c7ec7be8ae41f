#pragma once

#include "directories/requisites/CustomList.h"

// The documents a tax deduction change rests on ("Документы-основания"):
// name, number and date of each, edited in TOrder653NReferedDocumentsForm.
// A read-only list opens no editor.
class TOrder653NReferencedDocumentsFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TOrder653NReferencedDocumentsFrame(QWidget* parent = nullptr);
    ~TOrder653NReferencedDocumentsFrame() override;

    // The base binding, then the item editor, the key field and its counter.
    void SetDataSet(TDataSet* DataSet) override;
};

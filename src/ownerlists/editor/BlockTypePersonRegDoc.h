#pragma once

#include "directories/requisites/PersonRegDoc.h"

// The identity document of an encumbrance's registered pledgee: the person
// document editor over the columns of the encumbrance's identity codes
// (type in id_type, its name in narrative, number in doc_id).
class TfrmBlockTypePersonRegDoc : public TfrmPersonRegDoc
{
    Q_OBJECT

public:
    explicit TfrmBlockTypePersonRegDoc(QWidget* parent = nullptr);
};

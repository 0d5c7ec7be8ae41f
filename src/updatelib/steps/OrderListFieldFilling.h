#pragma once

#include "core/Exceptions.h"

#include <QString>

// The summary columns of the order list (orders.depo_acc_code ... detalisation)
// are filled from each order's body by the workstation's per-type fillers. The
// update library carries only the part that finds a document's order type; the
// fillers of the order types are the workstation's, and an order whose type has
// no filler here keeps its columns as they are.

ZELT_DECLARE_EXCEPTION(EFillFieldsException, Exception);

class TFillFieldsForOrderList
{
public:
    // Fills the list columns of the document. Raises EFillFieldsException
    // "В базе не найдено поручение с номером %d" when the document is neither
    // an order nor an owner-list advice.
    void FillFields(int docId);
};

// The process-wide filler, created on first use.
TFillFieldsForOrderList& OrderListFieldFiller();
// Frees the process-wide filler and clears its reference.
void FreeOrderListFieldFiller();

// Adds the summary columns to orders and fills them for every order; a
// database whose orders already have them is left alone (run by version 36).
void AddOrderListColumns();

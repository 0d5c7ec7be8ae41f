#pragma once

#include "documents/orderlist/FillOrdersFields.h"

// The summary columns of the order list (orders.depo_acc_code ... detalisation)
// are filled from each order's body by the shared per-type fillers; within the
// update library they run on the update connection.

// Nothing to free: the filler list lives as long as the process (kept for the steps that called it).
void FreeOrderListFieldFiller();

// Adds the summary columns to orders and fills them for every order; a
// database whose orders already have them is left alone (run by version 36).
void AddOrderListColumns();

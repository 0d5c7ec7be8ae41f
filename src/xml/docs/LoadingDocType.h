#pragma once

#include <QString>

// How a stored document or a received file is written and loaded.
enum TLoadingDocType {
    ldtOrder,       // a depository order in the batch format (root "Batch")
    ldtTranzit,     // a transit document
    ldtPARTADOrder, // an owner-list order in the registrars' format (order type "62")
    ldtRepozit,     // a trade-repository document of format 1.0
    ldtRepozit2,    // a trade-repository document of the current FpML format
    ldtISOOrder,    // an ISO 20022 order
    ldtISOTranzit   // an ISO 20022 document carried as a transit document
};

// The loading kind of a stored document: orders by their order type ("62"
// the owner-list kind; "65/2", "65/3" and the ISO notification manager's
// types the ISO order kind), transit documents by whether the manager knows
// their type as a transit kind, the repository kinds by document kind, and
// every other kind as an order.
TLoadingDocType GetLoadingDocType(int DocId);

#pragma once

#include <QString>

// The orders an entrustor sends through this workstation's participant as its
// attorney, as the document manager takes them in. The exchange installs it
// at start; until then sending through an attorney is off (no attorney's
// code) and taking orders in fails naming what is missing.
class IAttorneyOrders
{
public:
    virtual ~IAttorneyOrders() = default;
    // Sending through an attorney is switched on.
    virtual bool Active() = 0;
    // The attorney's participant code.
    virtual QString PostmanCode() = 0;
    // Takes the orders of the received transit document's package into the
    // database; raises on failure.
    virtual void ProcessTrztDoc(int DocId) = 0;
};

// The installed processor, or the stand-in that fails.
IAttorneyOrders& AttorneyOrders();
// Installs the processor (null: none) and returns the one installed before.
// The caller keeps ownership and keeps it alive while it is installed.
IAttorneyOrders* SetAttorneyOrders(IAttorneyOrders* orders);

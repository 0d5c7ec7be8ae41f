#pragma once

#include "exchange/receivers/DocReceivers.h"

// Runs a channel's call, turning its transport failure (the class given) into
// EOrderReceiverError with the same message, which the receive run tries again.
template <class TransportFailure, class F>
auto RetriedAs(F&& call)
{
    try {
        return call();
    } catch (const TransportFailure& e) {
        throw EOrderReceiverError(e.message());
    }
}

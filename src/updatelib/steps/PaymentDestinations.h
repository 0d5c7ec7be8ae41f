#pragma once

// The payment destinations of bank requisites: the kinds of securities and the
// currencies allowed per destination and the destinations themselves, set to
// the depository's fixed list whatever the tables held before.
void RebuildPaymentDestinations();

#pragma once

#include <QString>

// Relates the event model of that code to every descriptor of the order type
// (rpz2_ref_events_model); a pair that is related already is kept, and
// nothing happens when the model is missing.
void RelateEventModelToOrderType(const QString& eventModelCode, const QString& orderTypeId);

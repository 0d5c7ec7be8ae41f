#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// What deponent_clients says of the last request of the deponent's W8TX
// clients: whether it was made today, when it was made, and whether a client
// is there with a W8TX form.

// A row was requested today (the server's date).
bool DeponentClientsRequestedToday();
// The request time of the rows; none when no request is on record.
std::optional<QDateTime> LastDeponentClientsRequestDate();
// The client is among the rows with a W8TX registration date.
bool DeponentClientHasW8TX(const QString& code);

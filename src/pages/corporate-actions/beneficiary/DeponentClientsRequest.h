#pragma once

// The deponent's W8TX clients asked of the depository's web service.

// Replaces deponent_clients with what the service lists now, "1" stored as
// LEGL and any other person kind as INDV. A failing page (the service, its
// XML, the database) leaves the previous list whole; its error is logged and
// shown as a warning, never raised.
void RequestDeponentClients();

#pragma once

// The types of the journal of system messages, stored as "E", "W", "M" and "L".
// Kept here so that the runs that report into the journal through a port and
// the journal itself name them alike.
enum TSystemMessageType { smtError, smtWarning, smtMessage, smtListMismatch };

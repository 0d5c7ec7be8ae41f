#pragma once

#include <QString>

// The stored packages that carried working orders still waiting for the
// depository's confirmation (WCONF, DELIVEREDKVB) and REPOZIT2 documents in
// SENT: file_file links each package to the document files it carried.
QString UnconfirmedPackagesSQL();

// Sends those packages again as they are: each package is written once,
// unpacked and with its signature, to the senders' working folder; after the
// user's Yes the sender of the configured channel sends the files (files
// only, under the sender lock, documents unlocked); the written files are
// removed afterwards whatever happened. Nothing to send, or no sender for
// the channel, is a warning.
void RepeatedSendingPackages();

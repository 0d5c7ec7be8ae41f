#pragma once

#include <QString>

// The correction of a corporate action's rests from one of its
// notifications, for when the automatic update on receiving it went wrong:
// the main rests (type 1) are replaced by the notification's own and a list
// not required becomes new when the notification asks for owners. Everything
// happens in one transaction: a failure leaves the rests and the status as
// they were.

// From the notification's unpacked tables in the folder ("crprests.dbf",
// "loadreg.dbf").
void ReplaceMainRestsFromFolder(int corpActionId, int corpActionDocId, const QString& folder);

// From the notification's stored report archive, unpacked into a temporary
// folder of its own that is removed afterwards; an archive entry that would
// reach outside that folder refuses the whole archive.
void CorrectRestsFromAdvice(int corpActionId, int corpActionDocId, int adviceDocId);

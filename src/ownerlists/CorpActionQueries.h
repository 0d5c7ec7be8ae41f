#pragma once

#include <QString>

// Lookups of a corporate action on the calling thread's connection.

// The one depo account among the corporate action's rests of type '1' whose
// second character is L or D; empty when there is none or more than one.
QString GetCorpActionSingleAccount(int corpActionId);
// The security of the corporate action's newest notification when that
// notification names exactly one security and it is not a share (issue type
// SHAR, or unknown among the depository's securities); empty otherwise, also
// without a notification.
QString GetCorpActionSecurityCode(int corpActionId);

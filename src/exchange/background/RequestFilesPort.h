#pragma once

#include "documents/ports/DepositoryRequests.h"

// Installs the exchange's requests to the depository as the document model's
// port (documents/ports/DepositoryRequests.h). The program does it once at start-up.
void InstallDepositoryRequestsPort();

// Makes the request of the kind (the repeat list with its packages), sends it
// and frees it, also on failure (RequestFiles.h, for callers that need no more).
void SendDepositoryRequest(TZeltRequestType kind, const TMissedHashes* info = nullptr);

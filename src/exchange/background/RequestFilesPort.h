#pragma once

// Installs the exchange's requests to the depository as the document model's
// port (documents/ports/DepositoryRequests.h). The program does it once at start-up.
void InstallDepositoryRequestsPort();

#pragma once

// Installs the sender registry as the document model's port of the send run
// (documents/ports/OrderSenders.h). The program does it once at start-up.
void InstallOrderSendersPort();

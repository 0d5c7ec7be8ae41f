#pragma once

// Installs the attorney's order processor as the document model's port
// (documents/ports/AttorneyOrders.h). The program does it once at start-up.
void InstallAttorneyOrdersPort();

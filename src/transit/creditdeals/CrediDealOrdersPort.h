#pragma once

// Installs the credit deals' order making behind the document model's port
// (documents/ports/CrediDealOrders.h). The program does it once at start-up.
void InstallCrediDealOrdersPort();

#pragma once

// Installs the single-file receiver as the document model's port
// (documents/ports/FileReceiver.h): a file the user chose is received like a
// message from the depository. The program does it once at start-up.
void InstallFileReceiverPort();

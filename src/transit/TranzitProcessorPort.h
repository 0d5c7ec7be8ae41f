#pragma once

// Installs the transit document processor behind the document model's port
// (documents/ports/TranzitProcessor.h): each call makes a processor for its
// document. The program does it once at start-up.
void InstallTranzitProcessorPort();

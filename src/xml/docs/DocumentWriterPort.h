#pragma once

// Installs DocToXMLFile behind the document model's port of the document
// writer (documents/ports/DocumentWriter.h) for the rest of the process; the
// program calls it at start.
void InstallDocumentWriterPort();

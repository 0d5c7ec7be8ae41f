#pragma once

// Installs the import subsystem's services as the document model's port
// (documents/ports/DocImportServices.h): loading orders from a DBF file and
// the transformation dialog a document is saved through. The program does
// it once at start-up.
void InstallDocImportServices();

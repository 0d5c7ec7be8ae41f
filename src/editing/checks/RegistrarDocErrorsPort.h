#pragma once

// Installs the check results of registrar documents as the document model's
// port (documents/ports/RegistrarDocErrors.h). The program does it once at start-up.
void InstallRegistrarDocErrorsPort();

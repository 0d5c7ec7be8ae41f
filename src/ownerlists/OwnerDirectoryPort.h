#pragma once

// Installs the owner lists' services of the owner questionnaires behind the
// editing framework's port.
void InstallOwnerDirectory();

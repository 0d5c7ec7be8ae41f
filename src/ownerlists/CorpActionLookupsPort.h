#pragma once

// Installs the corporate-action lookups behind the document model's port.
void InstallCorpActionLookups();

#pragma once

// Installs the owner-list model behind the document model's port: erasing,
// moving and copying the owner lists of documents.
void InstallOwnerLists();

#pragma once

// What this library and the XML library serve to the document model through
// its ports: the unloader registry (copying a document's body, the counter of
// an ISO document's number) and the XSD schema cache. The program installs
// them at start.

#include <memory>

class IUnloaderRegistry;
class TUnloaderCollection;

// Installs both for the rest of the process.
void InstallDocumentModelPorts();
// The registry port over another registry than the program's (kept alive by
// the caller), for a caller that installs it itself.
std::unique_ptr<IUnloaderRegistry> MakeUnloaderRegistryPort(const TUnloaderCollection& unloaders);

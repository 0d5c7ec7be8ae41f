#pragma once

#include <QString>

// The registry of format unloaders as the document model uses it when it
// copies a document's body into a new document or numbers an ISO document.
// The unloaders' library installs the registry at start; until then no
// unloader is registered, and copying a body fails naming what is missing.
class IUnloaderRegistry
{
public:
    virtual ~IUnloaderRegistry() = default;
    // True when an unloader is registered for the order descriptor.
    virtual bool FindByOrderType(int orderDescId) = 0;
    // Copies the body rows of one document (or transit version) to another
    // through the unloader registered for the order descriptor (the last
    // registration wins); False, copying nothing, when none is.
    virtual bool CopyBody(int orderDescId, int sourceId, int destinationId) = 0;
    // The counter that numbers documents of the order descriptor's unloader;
    // "ORDER_NUM" when none is registered.
    virtual QString GetCounterName(int orderDescId) = 0;
};

// The installed registry, or the stand-in that fails.
IUnloaderRegistry& UnloaderRegistry();
// Installs the registry (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IUnloaderRegistry* SetUnloaderRegistry(IUnloaderRegistry* registry);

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
    // True when an unloader copies the body of the source document of the
    // descriptor (the one CopyBody would use).
    virtual bool FindByOrderType(int orderDescId, int sourceDocId) = 0;
    // Copies the body rows of one document (or transit version) to another
    // through the unloader of the source document: the one its file is written
    // by (for a descriptor whose template names an unloader as its writer, the
    // template's name with the document's format version, else the
    // template's), so that a document of an earlier format version is copied
    // by that version's class; only where no unloader takes that key, the one
    // registered for the order descriptor (the last registration wins). False,
    // copying nothing, when there is none.
    virtual bool CopyBody(int orderDescId, int sourceDocId, int sourceId, int destinationId) = 0;
    // The counter that numbers documents of the order descriptor's unloader;
    // "ORDER_NUM" when none is registered.
    virtual QString GetCounterName(int orderDescId) = 0;
};

// The installed registry, or the stand-in that fails.
IUnloaderRegistry& UnloaderRegistry();
// Installs the registry (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IUnloaderRegistry* SetUnloaderRegistry(IUnloaderRegistry* registry);

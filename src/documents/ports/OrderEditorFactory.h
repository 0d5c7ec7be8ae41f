#pragma once

class QObject;

// The registry of order pages of the editing subsystem as the document model
// uses it. The editing subsystem installs its registry at start; until then
// showing a document's pages fails naming what is missing. The active
// descriptor of an order type is the document model's own lookup
// (GetActiveOrderDescId, documents/lookups/OrderTypeLookups.h).
class IOrderEditorFactory
{
public:
    virtual ~IOrderEditorFactory() = default;
    // Shows the document's pages read-only inside the host window.
    virtual void ShowPreview(int docId, QObject* host) = 0;
};

// The installed registry, or the stand-in that fails.
IOrderEditorFactory& OrderEditorFactory();
// Installs the registry (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IOrderEditorFactory* SetOrderEditorFactory(IOrderEditorFactory* factory);

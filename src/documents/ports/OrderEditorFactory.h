#pragma once

#include <QString>

class QObject;

// The registry of order pages of the editing subsystem as the document model
// uses it. The editing subsystem installs its registry at start; until then
// every call fails naming what is missing.
class IOrderEditorFactory
{
public:
    virtual ~IOrderEditorFactory() = default;
    // order_desc_id of the type's active descriptor; raises "Тип поручения
    // \"<type>\" в базе данных не зарегистрирован либо не активен." when none.
    virtual int GetOrderDescrID(const QString& orderType) = 0;
    // Shows the document's pages read-only inside the host window.
    virtual void ShowPreview(int docId, QObject* host) = 0;
};

// The installed registry, or the stand-in that fails.
IOrderEditorFactory& OrderEditorFactory();
// Installs the registry (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IOrderEditorFactory* SetOrderEditorFactory(IOrderEditorFactory* factory);

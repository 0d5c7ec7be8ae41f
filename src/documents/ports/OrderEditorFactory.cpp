/*
 * Connects the document model to the registry that shows order pages, falling back to an object
 * that throws while no registry is installed.
 */
#include "documents/ports/OrderEditorFactory.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingOrderEditorFactory final : public IOrderEditorFactory
{
public:
    void ShowPreview(int, QObject*) override { Missing(); }

private:
    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Реестр страниц поручений (TOrderEditorFactory) не подключен к программе"));
    }
};

MissingOrderEditorFactory gMissing_OrderEditorFactory;
TPortSlot<IOrderEditorFactory> gSlot_OrderEditorFactory(gMissing_OrderEditorFactory);

} // namespace

IOrderEditorFactory& OrderEditorFactory()
{
    // The slot is read at each call, so a reference kept by a caller does not follow a later
    // SetOrderEditorFactory.
    return gSlot_OrderEditorFactory.Get();
}

IOrderEditorFactory* SetOrderEditorFactory(IOrderEditorFactory* factory)
{
    return gSlot_OrderEditorFactory.Set(factory);
}

#include "editing/window/EditingPages.h"

#include "editing/frames/TrztInfoClientsND.h"
#include "editing/frames/TrztPgInstToDeliverRCI.h"
#include "editing/window/FileFrame.h"
#include "editing/window/OrderEditorFactory.h"

namespace {

template <class T>
void RegisterOnce(TOrderEditorFactory& registry, const QString& uid)
{
    if (!registry.FindEditor(uid))
        registry.RegisterEditor<T>(uid);
}

} // namespace

void RegisterEditingPages()
{
    TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
    RegisterOnce<TFileFrame>(registry, QStringLiteral("files"));
    RegisterOnce<TfrmTrzt_PgInstToDeliverRCI>(registry, QStringLiteral("pg_InstToDeliverRCI"));
    RegisterOnce<TfrmTrztInfoClientsND>(registry, QStringLiteral("trz_InfoClientsND"));
}

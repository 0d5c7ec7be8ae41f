/*
 * Ties three page classes to the text identifiers under which the shared page registry knows them;
 * the class is given as a template argument and the identifier must match exactly.
 */
#include "editing/window/EditingPages.h"

#include "editing/frames/TrztInfoClientsND.h"
#include "editing/frames/TrztPgInstToDeliverRCI.h"
#include "editing/window/FileFrame.h"
#include "editing/window/OrderEditorFactory.h"

void RegisterEditingPages()
{
    TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
    registry.RegisterEditorOnce<TFileFrame>(QStringLiteral("files"));
    registry.RegisterEditorOnce<TfrmTrzt_PgInstToDeliverRCI>(QStringLiteral("pg_InstToDeliverRCI"));
    registry.RegisterEditorOnce<TfrmTrztInfoClientsND>(QStringLiteral("trz_InfoClientsND"));
}

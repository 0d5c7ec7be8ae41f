/*
 * Ties each page class to the string key under which the editor factory creates it, so a changed
 * key must also change wherever that page is requested.
 */
#include "pages/transit/FileDocPages.h"

#include "editing/window/OrderEditorFactory.h"
#include "pages/transit/FileDocView.h"
#include "pages/transit/FileFilesFrame.h"
#include "pages/transit/FileTranzitPage.h"

void RegisterFileDocPages()
{
    TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
    registry.RegisterEditorOnce<TfrmFileTranzit>(QStringLiteral("trzfiles"));
    registry.RegisterEditorOnce<TfrmFileDocView>(QStringLiteral("file_doc"));
    registry.RegisterEditorOnce<TFileFilesFrame>(QStringLiteral("filefiles"));
}

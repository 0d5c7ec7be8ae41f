#pragma once

#include <QString>

// The exporters of the exchange subsystem, as the document model uses them:
// the exchange file name a document is sent under. The exchange subsystem
// installs them at start; until then every call fails naming what is missing.
class IDocExporters
{
public:
    virtual ~IDocExporters() = default;
    // The exchange file name that the exporter of the document's kind gives it.
    virtual QString GetEDFFileName(int docId) = 0;
};

// The installed exporters, or the stand-in that fails.
IDocExporters& GetDocExporters();
// Installs the exporters (null: none) and returns the ones installed before.
// The caller keeps ownership and keeps them alive while they are installed.
IDocExporters* SetDocExporters(IDocExporters* exporters);

// The automatic export and import window of the exchange subsystem sets this
// while it is open (and runs the import on its worker thread); the format
// check of stored documents stays out of its way then. False until set.
bool AutoExportImportRunning();
void SetAutoExportImportRunning(bool running);

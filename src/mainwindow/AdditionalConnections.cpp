/*
 * Finds the connection collection in use; the pointer is atomic, so threads may read it while
 * another collection is installed, and the collection is not owned.
 */
#include "mainwindow/AdditionalConnections.h"

#include "core/startup/Dm.h"

#include <QAtomicPointer>

namespace {

QAtomicPointer<TConnectionCollection> gInstalled;

} // namespace

TConnectionCollection* AdditionalConnections()
{
    if (TConnectionCollection* installed = gInstalled.loadAcquire())
        return installed;
    return Dm ? Dm->AdditionalConnection() : nullptr;
}

TConnectionCollection* SetAdditionalConnections(TConnectionCollection* connections)
{
    return gInstalled.fetchAndStoreOrdered(connections);
}
